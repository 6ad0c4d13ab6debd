#pragma once
// The path picking a contour or pocket dialog hands over to: the 3-D view's
// polyline picker in the program, a script in the tests. The picking tells its
// owner once that it ended (true for OK) and then hands over its selection.

#include <functional>
#include <memory>
#include <vector>

#include "camlib/OpContour.h"

class ContourPicking {
public:
    virtual ~ContourPicking() = default;
    // The picked paths in the picker's order.
    virtual void GetSelection(std::vector<OpContour>& out) = 0;
};

using ContourPickingDone = std::function<void(bool ok)>;
// current: the paths selected at the start, by uuid and flip; radius: the offset shown, mm.
using ContourPickingMaker = std::function<std::unique_ptr<ContourPicking>(
    const std::vector<OpContour>& current, ContourPickingDone done, double radius)>;

// Tests install a script here; empty: the 3-D view's picker over the main window.
void SetContourPickingMaker(ContourPickingMaker maker);
std::unique_ptr<ContourPicking> StartContourPicking(const std::vector<OpContour>& current, ContourPickingDone done,
                                                    double radius);
