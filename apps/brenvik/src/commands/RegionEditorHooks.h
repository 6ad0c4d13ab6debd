#pragma once
// What the machining region editor asks of the windows around it: the region
// kind dialog, and the main window's 3-D view (the hook, picking on a plane,
// the top view). The program uses the real ones; tests put in their own so the
// editor can be driven by synthetic mouse records without a view.

#include <functional>

#include "dlgSelectRegionType.h"

class UICallback;
struct Plane;
struct Point;

struct RegionEditorHooks {
    std::function<int(RegionTypeActions&)> chooseKind;
    std::function<void(UICallback*)> setCallback;
    // False when the pixel's ray misses the plane.
    std::function<bool(int x, int y, const Plane& plane, Point& hit)> pointOnPlane;
    // The view from above, fitted to the model and the stock.
    std::function<void()> showTopView;
    std::function<void()> redraw;
};

// Empty members fall back to the real windows.
void SetRegionEditorHooks(RegionEditorHooks hooks);
const RegionEditorHooks& GetRegionEditorHooks();
