#pragma once
// The hook through which an interactive command hears of the view. Only the
// view-change notice lives here yet; mouse and key input join it with the canvas.

#include "view/ViewVectors.h"

class wxKeyEvent;

class UICallback {
public:
    virtual ~UICallback() = default;
    // The view turned, panned or zoomed since the last notice.
    virtual void OnViewChanged(const ViewVectors& view) { (void)view; }
    // A key pressed (down) or released over the view; true when the hook used it.
    virtual bool OnKey(wxKeyEvent& event, bool down)
    {
        (void)event;
        (void)down;
        return false;
    }
};
