#pragma once
// The closed outlines of an SVG drawing measured in the drawing's own frame:
// millimetres with Y down from the page's top, as the figures of the SVG
// standard are worked out by hand.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brenvik/SvgImport.h"

namespace svgtest {

struct Ring {
    double area = 0;  // unsigned
    double cx = 0, cy = 0;
    std::vector<Point> corners;  // in the page's frame, mm, Y down
};

struct Reading {
    bool ok = false;
    std::vector<Ring> rings;  // ordered by centroid, x then y
    std::size_t open = 0;
    SvgLeftOut leftOut;
};

// `pageHeightMm`: the page's height (the reader turns Y over about it).
inline Reading ReadInPageFrame(const std::string& text, double pageHeightMm)
{
    Reading r;
    std::vector<CPolyline> closed, open;
    r.ok = ReadSvgText(text, closed, open, nullptr, &r.leftOut);
    r.open = open.size();
    for (const CPolyline& inches : closed) {
        Ring ring;
        double twice = 0, sx = 0, sy = 0;
        for (const Point& p : inches)
            ring.corners.emplace_back(p.x * 25.4, pageHeightMm - p.y * 25.4, 0.0);
        const std::size_t n = ring.corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring.corners[i];
            const Point& b = ring.corners[(i + 1) % n];
            const double cross = a.x * b.y - b.x * a.y;
            twice += cross;
            sx += (a.x + b.x) * cross;
            sy += (a.y + b.y) * cross;
        }
        ring.area = std::fabs(twice) / 2;
        if (twice != 0) {
            ring.cx = sx / (3 * twice);
            ring.cy = sy / (3 * twice);
        }
        r.rings.push_back(std::move(ring));
    }
    std::sort(r.rings.begin(), r.rings.end(),
              [](const Ring& a, const Ring& b) { return a.cx != b.cx ? a.cx < b.cx : a.cy < b.cy; });
    return r;
}

}  // namespace svgtest
