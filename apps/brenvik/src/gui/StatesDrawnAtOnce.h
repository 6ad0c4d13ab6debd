#pragma once
// The toolkit's theme fades a widget from one state to the next over a
// fraction of a second, one step per turn of the event loop. A window shown
// over work that holds the GUI thread gets no turns: a button disabled there
// goes on looking live for as long as the work lasts. A window marked here
// draws each new state at its next paint.

class wxWindow;

void DrawStatesAtOnce(wxWindow* window);
