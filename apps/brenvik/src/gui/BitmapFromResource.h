#pragma once
// Pictures of dialogs, from the application's images folder.

class wxStaticBitmap;

// Shows the picture at 1/divisor of its size in device-independent pixels,
// with half- and third-size copies for the toolkit to choose from. A missing
// or unreadable picture leaves the control as it was (the loader logs it).
void SetBitmapFromResource(const char* name, wxStaticBitmap* control, double divisor);
