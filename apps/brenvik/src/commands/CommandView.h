#pragma once
// The 3-D view as commands reach it: its engine, once the view's canvas has
// installed it. Until then, and in headless runs, a redraw request goes nowhere
// and the display objects simply wait in the scenes for the next frame.

class CGLEngine;

CGLEngine* GetCommandViewEngine();
// GUI thread only; null removes it.
void SetCommandViewEngine(CGLEngine* engine);
// Asks the installed view, if any, to redraw.
void RedrawCommandView();
