/*
 * Tessellates flat and round shapes into triangles with explicit normals, or into polylines. Round
 * shapes share one path: RimFrame turns an axis into rim directions, and neighbouring directions
 * scaled by a radius give the triangles of one segment. AddArrow builds on AddFrustumSector,
 * MakeCylinder on AddFrustum, and their end faces come from AddFanAbout. A segment count of zero
 * or less yields no directions, so the round shapes then append nothing.
 */
#include "view/SceneShapes.h"

#include <cmath>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Unit rim directions about an axis, from the start angle to the end angle in
// n equal steps (n + 1 directions).
class RimFrame {
public:
    explicit RimFrame(const Point& axis)
    {
        // Crossing the axis with itself plus Y leaves axis x Y, which vanishes for an axis along
        // Y; X is added there instead. Axis (0,0,1) gives b (-1,0,0) and c (0,-1,0), so angle 0
        // points to -y and 90 degrees to -x: clockwise seen from the axis tip.
        const Point h = (axis.x != 0.0 || axis.z != 0.0) ? axis + Point(0.0, 1.0, 0.0) : axis + Point(1.0, 0.0, 0.0);
        b = axis.Cross(h);
        c = axis.Cross(b);
        b.MakeUnit();
        c.MakeUnit();
    }

    std::vector<Point> Directions(int n, double startDeg, double endDeg) const
    {
        std::vector<Point> dirs;
        if (n <= 0)
            return dirs;
        dirs.reserve(static_cast<std::size_t>(n) + 1);
        const double t0 = startDeg * kDegToRad;
        const double t1 = endDeg * kDegToRad;
        for (int i = 0; i <= n; ++i) {
            // Computed from the start, not summed, so rounding does not build up; n = 4 over 0 to
            // 90 gives 0, 22.5, 45, 67.5 and 90.
            const double t = t0 + i * (t1 - t0) / n;
            Point d = c * std::cos(t) + b * std::sin(t);
            d.MakeUnit();
            dirs.push_back(d);
        }
        return dirs;
    }

private:
    Point b;
    Point c;
};

void AddFanAbout(const Point& centre, Point normal, double r, int n, double startDeg, double endDeg,
                 std::vector<CFace2>& list)
{
    normal.MakeUnit();
    const std::vector<Point> dirs = RimFrame(normal).Directions(n, startDeg, endDeg);
    // The directions run clockwise about the normal, so dirs[i] comes before dirs[i - 1] to wind
    // the triangle counter-clockwise.
    for (std::size_t i = 1; i < dirs.size(); ++i)
        list.emplace_back(centre, centre + dirs[i] * r, centre + dirs[i - 1] * r, normal);
}

} // namespace

void AddRectangleOutline(const Point& p0, const Point& p1, std::vector<CPolylinef>& list)
{
    const Point dx(p1.x - p0.x, 0.0, 0.0);
    const Point dy(0.0, p1.y - p0.y, 0.0);
    list.emplace_back(Pointf(p0), Pointf(p0 + dx), Pointf(p1), Pointf(p0 + dy), Pointf(p0));
}

void AddRectangleWithCross(const Point& p0, const Point& p1, std::vector<CPolylinef>& list)
{
    AddRectangleOutline(p0, p1, list);
    const Point dx(p1.x - p0.x, 0.0, 0.0);
    const Point dy(0.0, p1.y - p0.y, 0.0);
    // For p0 (0,0) and p1 (10,4) the two lines run (5,0)-(5,4) and (0,2)-(10,2).
    list.emplace_back(Pointf(p0 + dx / 2.0), Pointf(p1 - dx / 2.0));
    list.emplace_back(Pointf(p0 + dy / 2.0), Pointf(p1 - dy / 2.0));
}

void AddQuad(const Point& p0, const Point& p1, std::vector<CFace2>& list)
{
    const Point dx(p1.x - p0.x, 0.0, 0.0);
    const Point dy(0.0, p1.y - p0.y, 0.0);
    const Point up(0.0, 0.0, 1.0);
    list.emplace_back(p0, p0 + dx, p0 + dy, up);
    // Starting from p1 keeps the first triangle's winding. Reversing just one of x and y between
    // p0 and p1 flips both windings, while the normal stays +z.
    list.emplace_back(p1, p0 + dy, p0 + dx, up);
}

void AddStockBox(const Point& lo, const Point& hi, std::vector<CPolylinef>& list)
{
    // Entry i of both arrays makes one corner, in order round the rectangle; outlines and uprights
    // both index it.
    const double xs[4] = {lo.x, lo.x, hi.x, hi.x};
    const double ys[4] = {lo.y, hi.y, hi.y, lo.y};
    for (const double z : {hi.z, lo.z}) {
        CPolylinef rectangle;
        for (int i = 0; i < 4; ++i)
            rectangle.Add(Point(xs[i], ys[i], z));
        rectangle.Add(Point(xs[0], ys[0], z));
        list.push_back(rectangle);
    }
    for (int i = 0; i < 4; ++i)
        list.emplace_back(Pointf(Point(xs[i], ys[i], hi.z)), Pointf(Point(xs[i], ys[i], lo.z)));
}

void AddCube(const Point& centre, double edge, std::vector<CFace2>& list)
{
    const double h = edge / 2.0;
    const Point lo = centre - Point(h, h, h);
    const Point hi = centre + Point(h, h, h);
    // Corners 0 to 3 go round the bottom and i + 4 lies above i; quads depends on this order.
    const Point c[8] = {Point(lo.x, lo.y, lo.z), Point(hi.x, lo.y, lo.z), Point(hi.x, hi.y, lo.z), Point(lo.x, hi.y, lo.z),
                        Point(lo.x, lo.y, hi.z), Point(hi.x, lo.y, hi.z), Point(hi.x, hi.y, hi.z), Point(lo.x, hi.y, hi.z)};
    // Each face's corners counter-clockwise seen from outside.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    const Point normals[6] = {Point(0, 0, -1), Point(0, 0, 1), Point(0, -1, 0), Point(0, 1, 0), Point(-1, 0, 0), Point(1, 0, 0)};
    for (int i = 0; i < 6; ++i) {
        const int* q = quads[i];
        list.emplace_back(c[q[0]], c[q[1]], c[q[2]], normals[i]);
        list.emplace_back(c[q[0]], c[q[2]], c[q[3]], normals[i]);
    }
}

int AddFrustum(const Point& p0, const Point& p1, double r0, double r1, int n, std::vector<CFace2>& list)
{
    // The axis points from p1 to p0, which makes the side triangles below wind counter-clockwise
    // seen from outside; reversing it would turn them inward.
    const std::vector<Point> dirs = RimFrame(p0 - p1).Directions(n, 0.0, 360.0);
    for (std::size_t i = 1; i < dirs.size(); ++i) {
        const Point a0 = p0 + dirs[i - 1] * r0, a1 = p0 + dirs[i] * r0;
        const Point b0 = p1 + dirs[i - 1] * r1, b1 = p1 + dirs[i] * r1;
        list.emplace_back(a0, a1, b0, dirs[i]);
        list.emplace_back(a1, b1, b0, dirs[i]);
    }
    AddDisc(p1, p1 - p0, r1, n, list);
    AddDisc(p0, p0 - p1, r0, n, list);
    return n;
}

void MakeCylinder(const Point& p0, const Point& p1, double r, int n, std::vector<CFace2>& list)
{
    AddFrustum(p0, p1, r, r, n, list);
}

void AddDisc(const Point& centre, const Point& normal, double r, int n, std::vector<CFace2>& list)
{
    AddFanAbout(centre, normal, r, n, 0.0, 360.0, list);
}

void AddFan(const Point& centre, const Point& normal, double r, int n, double startDeg, double endDeg,
            std::vector<CFace2>& list)
{
    AddFanAbout(centre, normal, r, n, startDeg, endDeg, list);
}

void AddFrustumSector(const Point& p0, const Point& p1, double r0, double r1, int n, double startDeg, double endDeg,
                      std::vector<CFace2>& list)
{
    const std::vector<Point> dirs = RimFrame(p0 - p1).Directions(n, startDeg, endDeg);
    for (std::size_t i = 1; i < dirs.size(); ++i) {
        const Point a0 = p0 + dirs[i - 1] * r0, a1 = p0 + dirs[i] * r0;
        const Point b0 = p1 + dirs[i - 1] * r1, b1 = p1 + dirs[i] * r1;
        list.emplace_back(a0, a1, b1, dirs[i]);
        list.emplace_back(b1, b0, a0, dirs[i]);
    }
    AddFan(p1, p1 - p0, r1, n, startDeg, endDeg, list);
    AddFan(p0, p0 - p1, r0, n, startDeg, endDeg, list);
}

void AddArrow(const Point& start, const Point& end, double r, std::vector<CFace2>& list)
{
    const Point m = start + (end - start) * 0.8;
    // Each call adds 120 side and 120 end triangles. The head's zero end radius leaves its tip
    // disc and half its side triangles without area.
    AddFrustumSector(start, m, r, r, 60, 0.0, 360.0, list);
    AddFrustumSector(m, end, 2.0 * r, 0.0, 60, 0.0, 360.0, list);
}
