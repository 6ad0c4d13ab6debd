#pragma once
// The main window for the tests that drive it for real.

class CMainFrame;

// Creates the main window at the given size, shows it and handles everything
// pending once it is on the screen; null when it never showed.
CMainFrame* ShowMainFrame(int width, int height);
// Destroys the main window, if there is one, and handles what that leaves pending.
void DestroyMainFrame();
