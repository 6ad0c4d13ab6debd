#pragma once
// A plate with round features cut into it and standing on it, made in code:
// blind holes, through holes and round bosses. Every rim is a sharp edge the
// edge finder turns into a loop; faces carry outward normals.
#include <cmath>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/Tessellator.h"

struct PlateFeature {
    // A counterbore is a blind bore of the diameter over a through hole of the
    // inner diameter; a square pocket is a blind pocket of that width.
    enum Kind { Blind, Through, Boss, Counterbore, SquarePocket };
    Kind kind = Blind;
    double x = 0, y = 0, diameter = 1;
    double depth = 0;  // blind, counterbore, pocket: below the top; boss: height above the top
    double inner = 0;  // counterbore: the through hole's diameter
};

struct PlateLayout {
    double x0 = 0, y0 = 0, x1 = 100, y1 = 60;
    double bottom = 0, top = 10;
    int segments = 48;
    std::vector<PlateFeature> features;
};

namespace hole_plate_detail {

inline std::vector<Point> Ring(const PlateFeature& f, double z, int segments, double diameter = 0)
{
    const double r = (diameter > 0 ? diameter : f.diameter) / 2;
    std::vector<Point> ring;
    for (int i = 0; i < segments; ++i) {
        if (f.kind == PlateFeature::SquarePocket) {
            // The square's outline, the same number of points along each side.
            const int side = i * 4 / segments, step = i - side * segments / 4;
            const double t = -r + 2 * r * step / (segments / 4);
            const double corners[4][4] = {{-r, -r, 1, 0}, {r, -r, 0, 1}, {r, r, -1, 0}, {-r, r, 0, -1}};
            const double* c = corners[side];
            ring.emplace_back(f.x + c[0] + c[2] * (t + r), f.y + c[1] + c[3] * (t + r), z);
            continue;
        }
        const double a = 2 * M_PI * i / segments;
        ring.emplace_back(f.x + r * std::cos(a), f.y + r * std::sin(a), z);
    }
    return ring;
}

inline void AddOriented(std::vector<CFace2>& faces, const Point& a, const Point& b, const Point& c, const Point& out)
{
    Point n = (b - a).Cross(c - a);
    const double length = n.Length();
    if (length <= 0)
        return;
    n = n * (1.0 / length);
    if (n.Dot(out) < 0)
        faces.emplace_back(a, c, b, n * -1.0);
    else
        faces.emplace_back(a, b, c, n);
}

// A flat face at z: the outline less the holes, facing up or down.
inline void AddFlatFace(std::vector<CFace2>& faces, const std::vector<std::vector<Point>>& contours, bool up)
{
    Tessellator& tess = Tessellator::Get();
    tess.triangles.clear();
    tess.SetWindingRule(BV_TESS_WINDING_ODD);
    tess.BeginPolygon();
    for (const auto& contour : contours) {
        CPolyline line;
        for (const Point& p : contour)
            line.Add(p);
        line.Add(contour.front());
        tess.AddContour(line);
    }
    tess.EndPolygon();
    const Point normal(0, 0, up ? 1 : -1);
    for (const PointTriangle& t : tess.triangles)
        AddOriented(faces, t.vertex0, t.vertex1, t.vertex2, normal);
    tess.triangles.clear();
}

inline void AddWall(std::vector<CFace2>& faces, const std::vector<Point>& lower, const std::vector<Point>& upper,
                    const Point& centre, bool outward)
{
    const std::size_t n = lower.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        Point mid = (lower[i] + lower[j]) * 0.5 - centre;
        mid.z = 0;
        const Point out = outward ? mid : mid * -1.0;
        AddOriented(faces, lower[i], lower[j], upper[j], out);
        AddOriented(faces, lower[i], upper[j], upper[i], out);
    }
}

} // namespace hole_plate_detail

inline std::vector<CFace2> HolePlateMesh(const PlateLayout& layout)
{
    using namespace hole_plate_detail;
    std::vector<CFace2> faces;
    const std::vector<Point> topOutline{{layout.x0, layout.y0, layout.top}, {layout.x1, layout.y0, layout.top},
                                        {layout.x1, layout.y1, layout.top}, {layout.x0, layout.y1, layout.top}};
    std::vector<Point> bottomOutline = topOutline;
    for (Point& p : bottomOutline)
        p.z = layout.bottom;
    std::vector<std::vector<Point>> topContours{topOutline}, bottomContours{bottomOutline};
    for (const PlateFeature& f : layout.features) {
        const Point centre(f.x, f.y, 0);
        const auto atTop = Ring(f, layout.top, layout.segments);
        topContours.push_back(atTop);
        if (f.kind == PlateFeature::Through) {
            const auto atBottom = Ring(f, layout.bottom, layout.segments);
            bottomContours.push_back(atBottom);
            AddWall(faces, atBottom, atTop, centre, false);
        } else if (f.kind == PlateFeature::Counterbore) {
            const auto floorOuter = Ring(f, layout.top - f.depth, layout.segments);
            const auto floorInner = Ring(f, layout.top - f.depth, layout.segments, f.inner);
            const auto atBottom = Ring(f, layout.bottom, layout.segments, f.inner);
            AddWall(faces, floorOuter, atTop, centre, false);
            AddFlatFace(faces, {floorOuter, floorInner}, true);
            AddWall(faces, atBottom, floorInner, centre, false);
            bottomContours.push_back(atBottom);
        } else if (f.kind == PlateFeature::Blind || f.kind == PlateFeature::SquarePocket) {
            const auto floor = Ring(f, layout.top - f.depth, layout.segments);
            AddWall(faces, floor, atTop, centre, false);
            AddFlatFace(faces, {floor}, true);
        } else {
            const auto crown = Ring(f, layout.top + f.depth, layout.segments);
            AddWall(faces, atTop, crown, centre, true);
            AddFlatFace(faces, {crown}, true);
        }
    }
    AddFlatFace(faces, topContours, true);
    AddFlatFace(faces, bottomContours, false);
    const Point plateCentre((layout.x0 + layout.x1) / 2, (layout.y0 + layout.y1) / 2, 0);
    AddWall(faces, bottomOutline, topOutline, plateCentre, true);
    return faces;
}
