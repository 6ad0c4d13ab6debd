#pragma once
// The hook through which an interactive command takes the view's mouse, wheel
// and keys before the view navigates with them, and hears of view changes.
// At most one is installed (CGLEngine::SetUICallback).

#include "view/ViewVectors.h"

class wxMouseEvent;
class wxKeyEvent;

// x and y are the canvas's stored mouse position, pixels from the client
// area's top left. The Down fields mean this event is a press; the IsDown
// fields that the button is held.
struct ViewMouseEvent {
    double x = 0.0;
    double y = 0.0;
    bool leftDown = false;
    bool rightDown = false;
    bool leftIsDown = false;
    bool rightIsDown = false;
};

class UICallback {
public:
    virtual ~UICallback() = default;
    // True consumes the event.
    virtual bool OnMouse(ViewMouseEvent event)
    {
        (void)event;
        return false;
    }
    virtual bool OnMouseWheel(wxMouseEvent& event)
    {
        (void)event;
        return false;
    }
    // down: a press, else a release.
    virtual bool OnKey(wxKeyEvent& event, bool down)
    {
        (void)event;
        (void)down;
        return false;
    }
    // The view turned, panned or zoomed since the last notice.
    virtual void OnViewChanged(const ViewVectors& view) { (void)view; }
};
