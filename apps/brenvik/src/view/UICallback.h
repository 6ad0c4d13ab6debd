#pragma once
// The hook through which an interactive command hears of the view. Only the
// view-change notice lives here yet; mouse and key input join it with the canvas.

#include "view/ViewVectors.h"

class UICallback {
public:
    virtual ~UICallback() = default;
    // The view turned, panned or zoomed since the last notice.
    virtual void OnViewChanged(const ViewVectors& view) { (void)view; }
};
