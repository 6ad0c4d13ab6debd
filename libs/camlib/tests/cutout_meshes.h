#pragma once
// Parts for the cutout: extruded outlines, standing on nothing, with the stock
// 10 mm wider on every side and level with the part's top.

#include <cmath>
#include <string>
#include <vector>

#include "bv/ExtrudePolygons.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "safety_kit.h"

namespace cltest {

inline CPolyline Rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    CPolyline p;
    p.Add(Point(x0, y0, 0));
    p.Add(Point(x1, y0, 0));
    p.Add(Point(x1, y1, 0));
    p.Add(Point(x0, y1, 0));
    if (clockwise)
        p.Reverse();
    p.Add(p.First());
    return p;
}

inline void AddExtrusion(std::vector<Tri>& tris, const std::vector<CPolyline>& outlines, double top, double bottom)
{
    for (const CFace2& f : BuildExtrusionFaces(outlines, static_cast<float>(top), static_cast<float>(bottom)))
        tris.push_back({Point(f.v[0]), Point(f.v[1]), Point(f.v[2])});
}

inline KitFixture CutoutFixture(std::string name, std::vector<Tri> tris, double x1, double y1, double top)
{
    return {std::move(name), std::move(tris), BoundingBox(Point(-10, -10, 0), Point(x1 + 10, y1 + 10, top))};
}

// A 40 x 30 x 10 block with its corner at the origin.
inline KitFixture CutoutBlock()
{
    std::vector<Tri> t;
    AddExtrusion(t, {Rectangle(0, 0, 40, 30)}, 10, 0);
    return CutoutFixture("block", t, 40, 30, 10);
}

// The block with a 10 x 10 hole through it at (15, 10).
inline KitFixture CutoutThroughHole()
{
    std::vector<Tri> t;
    AddExtrusion(t, {Rectangle(0, 0, 40, 30), Rectangle(15, 10, 25, 20, true)}, 10, 0);
    return CutoutFixture("through hole", t, 40, 30, 10);
}

// The block with a 10 x 10 pocket 5 deep in its top at (15, 10).
inline KitFixture CutoutBlindPocket()
{
    std::vector<Tri> t;
    AddExtrusion(t, {Rectangle(0, 0, 40, 30), Rectangle(15, 10, 25, 20, true)}, 10, 5);
    AddExtrusion(t, {Rectangle(0, 0, 40, 30)}, 5, 0);
    return CutoutFixture("blind pocket", t, 40, 30, 10);
}

// An L of two 40 x 15 arms, 10 high.
inline CPolyline LOutline()
{
    CPolyline p;
    for (const Point& q : {Point(0, 0, 0), Point(40, 0, 0), Point(40, 15, 0), Point(15, 15, 0), Point(15, 40, 0),
                           Point(0, 40, 0), Point(0, 0, 0)})
        p.Add(q);
    return p;
}

inline KitFixture CutoutLBlock()
{
    std::vector<Tri> t;
    AddExtrusion(t, {LOutline()}, 10, 0);
    return CutoutFixture("L block", t, 40, 40, 10);
}

// A square block of the given side and height at the origin.
inline KitFixture CutoutSquare(double side, double height)
{
    std::vector<Tri> t;
    AddExtrusion(t, {Rectangle(0, 0, side, side)}, height, 0);
    return CutoutFixture("square", t, side, side, height);
}


// A closed polygon of n sides around a circle, counter-clockwise unless asked.
inline CPolyline Circle(double cx, double cy, double r, int n, bool clockwise = false)
{
    CPolyline p;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        p.Add(Point(cx + r * std::cos(a), cy + r * std::sin(a), 0));
    }
    if (clockwise)
        p.Reverse();
    p.Add(p.First());
    return p;
}

// A slot of the given width between two centres on a line along x, its ends
// round, counter-clockwise unless asked.
inline CPolyline Slot(double x0, double x1, double y, double width, int perEnd, bool clockwise = false)
{
    CPolyline p;
    const double r = width / 2;
    for (int i = 0; i <= perEnd; ++i) {
        const double a = -M_PI / 2 + M_PI * i / perEnd;
        p.Add(Point(x1 + r * std::cos(a), y + r * std::sin(a), 0));
    }
    for (int i = 0; i <= perEnd; ++i) {
        const double a = M_PI / 2 + M_PI * i / perEnd;
        p.Add(Point(x0 + r * std::cos(a), y + r * std::sin(a), 0));
    }
    if (clockwise)
        p.Reverse();
    p.Add(p.First());
    return p;
}

// A support bar as the model builds it: a tube of elliptic cross-section
// (width across, height up) from start to end, forty sides, capped at start.
inline std::vector<Tri> SupportBar(const Point& start, const Point& end, double width, double height)
{
    constexpr int kSides = 40;
    Point u = start - end;
    u.Normalize();
    const Point side = Point(0, 0, 1).Cross(u);
    std::vector<Point> s(kSides), e(kSides);
    for (int i = 0; i < kSides; ++i) {
        const double a = i * 2.0 * M_PI / kSides;
        const Point c = side * (std::cos(a) * width / 2) + Point(0, 0, std::sin(a) * height / 2);
        s[i] = start + c;
        e[i] = end + c;
    }
    std::vector<Tri> tris;
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        tris.push_back({s[i], e[i], e[j]});
        tris.push_back({e[j], s[j], s[i]});
        tris.push_back({start, s[i], s[j]});
    }
    return tris;
}

// One tab: its bar runs from `inner`, inside the part, out past the stock's
// side.
struct PartTab {
    Point inner, outer;
};

// A part standing on tabs 3 high centred on its bottom, the stock reaching 1
// below it so that the cutout cuts through; its outlines as drawn.
struct TabbedPart {
    KitFixture fixture;
    std::vector<CPolyline> outlines;
    std::vector<PartTab> tabs;
    double tabWidth;
};

inline TabbedPart OnTabs(std::string name, std::vector<CPolyline> outlines, std::vector<PartTab> tabs,
                         double tabWidth, const BoundingBox& stock)
{
    std::vector<Tri> t;
    AddExtrusion(t, outlines, 10, 0);
    TabbedPart part{{std::move(name), t, stock}, std::move(outlines), std::move(tabs), tabWidth};
    for (const PartTab& tab : part.tabs)
        for (const Tri& tri : SupportBar(tab.inner, tab.outer, tabWidth, 3.0))
            part.fixture.supports.push_back(tri);
    return part;
}

// A 100 x 60 x 10 plate with a 10 mm hole at (20, 30) and a 10 mm wide slot
// from (55, 30) to (75, 30), on four tabs 6 wide across its edges.
inline TabbedPart PlateOnTabs()
{
    return OnTabs("plate on tabs",
                  {Rectangle(0, 0, 100, 60), Circle(20, 30, 5, 72, true), Slot(55, 75, 30, 10, 36, true)},
                  {{Point(30, 3, 0), Point(30, -10, 0)},
                   {Point(70, 3, 0), Point(70, -10, 0)},
                   {Point(97, 30, 0), Point(110, 30, 0)},
                   {Point(50, 57, 0), Point(50, 70, 0)}},
                  6.0, BoundingBox(Point(-10, -10, -1), Point(110, 70, 10)));
}

// A sharp five-pointed star, 30 to its tips and 12 to its inner corners
// about (35, 35), 10 high, on two tabs 5 wide that meet its arms' sides at a
// slant.
inline TabbedPart StarOnTabs()
{
    CPolyline star;
    for (int i = 0; i < 10; ++i) {
        const double a = M_PI / 2 + M_PI * i / 5, r = i % 2 == 0 ? 30.0 : 12.0;
        star.Add(Point(35 + r * std::cos(a), 35 + r * std::sin(a), 0));
    }
    star.Add(star.First());
    // Points on the sides of the arms to the right and below, and where the
    // bars along x and along y leave them.
    const Point right = star.points[7] + (star.points[8] - star.points[7]) * 0.6;
    const Point below = star.points[5] + (star.points[6] - star.points[5]) * 0.5;
    return OnTabs("star on tabs", {star},
                  {{Point(right.x - 2.5, right.y, 0), Point(80, right.y, 0)},
                   {Point(below.x, below.y + 2.5, 0), Point(below.x, -5, 0)}},
                  5.0, BoundingBox(Point(-5, -5, -1), Point(80, 80, 10)));
}

}  // namespace cltest
