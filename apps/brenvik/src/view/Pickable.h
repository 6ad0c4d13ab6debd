#pragma once
// Objects that react to clicks and hovering in the 3-D view. Every live one
// sits in a process-wide list in construction order; the view's mouse handler
// asks them in turn through PickAll and HoverAll. GUI thread only, and
// OnPick and OnHover must not create or destroy pickables, since the dispatch
// walks the list by index.

#include "bv/Point.h"

class CGLEngine;
class CPolyline;
class CPolylinef;

class Pickable {
public:
    Pickable();
    virtual ~Pickable();
    Pickable(const Pickable&) = delete;
    Pickable& operator=(const Pickable&) = delete;

    // The left button went down at the pick point.
    virtual bool OnPick() = 0;
    // Any other mouse event at the pick point.
    virtual bool OnHover() = 0;

    // x, y in window pixels from the top left. True when a path lay within reach.
    static bool PickAll(CGLEngine* engine, double x, double y);
    static bool HoverAll(CGLEngine* engine, double x, double y);

    // Whether the path, projected into the window, passes within 10 * scale
    // pixels of the pick point; marks the dispatch as picked when it does.
    static bool IsNear(const CPolylinef& path, double scale);
    static bool IsNear(const CPolyline& path, double scale);

    // The same test for a path already projected into window pixels (y up).
    static bool IsNearProjected(const CPolyline& windowPath, double scale);

    static int GetCount();
    static Pickable* GetAt(int i);

protected:
    static CGLEngine* pickEngine_;
    // Window pixels with y pointing up, as the engine projects.
    static Point pickPoint_;
    static bool picked_;

private:
    static bool Dispatch(CGLEngine* engine, double x, double y, bool pick);
};
