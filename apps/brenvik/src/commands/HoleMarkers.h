#pragma once
// The markers that show the listed holes in the 3-D view while a hole list is
// open: a white line through each drawn hole's centre over the whole height of
// stock and model, and a translucent cylinder in the hole, the selected row's
// in its own colour. A hole is drawn when it is ticked or its row selected.

#include <cstdint>
#include <vector>

#include "camlib/Holes.h"
#include "view/GLColor.h"

struct HoleMarkerStyle {
    double radiusFactor = 0.95;  // of the hole's radius
    int segments = 100;
    double extension = 20.0;  // mm above the hole's top
    GLColor marker{0.9f, 0.9f, 0.9f, 0.35f};
    GLColor selected{1.0f, 0.2f, 0.2f, 0.8f};
    GLColor line{1.0f, 1.0f, 1.0f, 1.0f};
};

class HoleMarkers {
public:
    HoleMarkers(HoleMarkerStyle style, double topZ, double bottomZ);
    ~HoleMarkers();
    HoleMarkers(const HoleMarkers&) = delete;
    HoleMarkers& operator=(const HoleMarkers&) = delete;

    // Replaces the markers shown so far.
    void Draw(const std::vector<hole>& holes, int selectedIndex);
    // Removes every marker from the view's object table.
    void Clear();
    const std::vector<std::uint32_t>& Ids() const { return ids; }

private:
    HoleMarkerStyle style;
    double topZ;
    double bottomZ;
    std::vector<std::uint32_t> ids;
};
