#pragma once
// Where SVG lays out what a viewport holds, by the SVG standard's own steps
// ("the equivalent transform of an SVG viewport"), and affine transforms
// composed by hand: the tests' reckoning, apart from the reader's.

#include <algorithm>
#include <cmath>
#include <string>

#include "bv/Point.h"

namespace svgtest {

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point Apply(const Point& p) const { return Point(a * p.x + c * p.y + e, b * p.x + d * p.y + f, 0.0); }
};

// The transform that applies `inner` first, then `outer`.
inline Affine Then(const Affine& outer, const Affine& inner)
{
    return {outer.a * inner.a + outer.c * inner.b, outer.b * inner.a + outer.d * inner.b,
            outer.a * inner.c + outer.c * inner.d, outer.b * inner.c + outer.d * inner.d,
            outer.a * inner.e + outer.c * inner.f + outer.e, outer.b * inner.e + outer.d * inner.f + outer.f};
}

inline Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
inline Affine Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
inline Affine Rotation(double degrees)
{
    const double r = degrees * 3.14159265358979323846 / 180;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

struct Box {
    double x, y, w, h;
};

// The SVG standard's steps, word for word: `align` is "none" or e.g.
// "xMinYMax"; an absent attribute is xMidYMid meet.
inline Affine ViewportTransform(const Box& vb, const Box& element, const std::string& align,
                                const std::string& meetOrSlice)
{
    double scaleX = element.w / vb.w;
    double scaleY = element.h / vb.h;
    if (align != "none" && meetOrSlice == "meet")
        scaleX = scaleY = std::min(scaleX, scaleY);
    else if (align != "none" && meetOrSlice == "slice")
        scaleX = scaleY = std::max(scaleX, scaleY);
    double translateX = element.x - vb.x * scaleX;
    double translateY = element.y - vb.y * scaleY;
    if (align.find("xMid") != std::string::npos)
        translateX += (element.w - vb.w * scaleX) / 2;
    if (align.find("xMax") != std::string::npos)
        translateX += element.w - vb.w * scaleX;
    if (align.find("YMid") != std::string::npos)
        translateY += (element.h - vb.h * scaleY) / 2;
    if (align.find("YMax") != std::string::npos)
        translateY += element.h - vb.h * scaleY;
    return Then(Translation(translateX, translateY), Scaling(scaleX, scaleY));
}

}  // namespace svgtest
