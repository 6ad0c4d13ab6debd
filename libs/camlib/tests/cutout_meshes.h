#pragma once
// Parts for the cutout: extruded outlines, standing on nothing, with the stock
// 10 mm wider on every side and level with the part's top.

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

}  // namespace cltest
