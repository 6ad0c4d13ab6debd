#pragma once
// Connects the relief code's user-interface hooks to the application: its
// message box, the composite progress dialog, and focus and redraw of the main
// window (nothing happens while there is none).

void InstallReliefHooks();
