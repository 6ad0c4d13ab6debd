/*
 * Moves outlines between polylines in millimetres and the integer paths that Clipper works on, and
 * answers simple questions about the stored set. Outlines come in through the constructors or
 * AddPolyline, are scaled and range-checked, and are then turned so that their direction records
 * whether they are a hole. No separate hole flag exists: GetPolyline and PathToClosedPolyline2d
 * recover it from the orientation, so code that edits paths directly must keep the direction
 * right. Stored paths leave the closing point implicit, and it is added again on the way out.
 */
#include "bv/clipper_poly2.h"

#include "bv/Exception.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "clipper_poly2_convert.h"

#include <cmath>

namespace clipper_poly2_detail {

namespace {
// Clipper refuses coordinates beyond 0x3FFFFFFFFFFFFFFF; every double below 2^62
// truncates to a value within that range.
constexpr double kLimit = 4611686018427387904.0; // 2^62
} // namespace

void CheckScaled(double units)
{
    if (!(std::fabs(units) < kLimit)) // also refuses NaN
        throw bv::Exception("clipper_poly2: coordinate is not finite or out of range");
}

// At 1000 units to the millimetre, 1.2346 becomes 1234 and -1.2346 becomes -1234; NearestUnits
// gives 1235 and -1235.
ClipperLib::cInt ToUnits(double mm)
{
    const double units = mm * clipper_poly2::Scale;
    CheckScaled(units);
    return static_cast<ClipperLib::cInt>(units); // truncates toward zero
}

ClipperLib::cInt NearestUnits(double mm)
{
    const double units = mm * clipper_poly2::Scale;
    CheckScaled(units);
    return static_cast<ClipperLib::cInt>(std::llround(units));
}

} // namespace clipper_poly2_detail

using namespace clipper_poly2_detail;

// Builds a new polyline on every dereference and drops the hole flag. An index out of range yields
// a default-constructed polyline.
CPolyline2d clipper_poly2::iterator::operator*() const
{
    CPolyline2d out;
    set_->GetPolyline(index_, out);
    return out;
}

clipper_poly2::clipper_poly2(const CPolyline& outline)
{
    AddPolyline(outline, false);
}

clipper_poly2::clipper_poly2(const CPolyline2d& outline)
{
    AddPolyline(outline, false);
}

// The path is taken as it stands, already in integer units and with its direction kept, so a
// clockwise path stays a hole.
clipper_poly2::clipper_poly2(const ClipperLib::Path& path) : paths{path} {}

// Unusable coordinates surface as an exception from the conversion, before paths is touched, not
// as a false result.
bool clipper_poly2::AddPolyline(const CPolyline& outline, bool hole)
{
    paths.push_back(PolylineToPath(outline, hole));
    return true;
}

bool clipper_poly2::AddPolyline(const CPolyline2d& outline, bool hole)
{
    paths.push_back(PolylineToPath(outline, hole));
    return true;
}

ClipperLib::Path clipper_poly2::PolylineToPath(const CPolyline& outline)
{
    return PolylineToPath(outline, false);
}

ClipperLib::Path clipper_poly2::PolylineToPath(const CPolyline2d& outline)
{
    return PolylineToPath(outline, false);
}

ClipperLib::Path clipper_poly2::PolylineToPath(const CPolyline& outline, bool hole)
{
    ClipperLib::Path path = ScaledPath3d(outline);
    Orient(path, hole);
    return path;
}

ClipperLib::Path clipper_poly2::PolylineToPath(const CPolyline2d& outline, bool hole)
{
    ClipperLib::Path path = ScaledPath2d(outline);
    Orient(path, hole);
    return path;
}

CPolyline clipper_poly2::PathToPolyline(const ClipperLib::Path& path, bool close)
{
    CPolyline out;
    out.Reserve(static_cast<int>(path.size()) + 1);
    for (const ClipperLib::IntPoint& p : path)
        out.Add(Point(ToMillimetres(p.X), ToMillimetres(p.Y), ToMillimetres(p.Z)));
    // Repeats the first point at the end, so a 4-point square comes out with 5 points; the extra
    // one was reserved above. Fewer than three points enclose nothing and stay open.
    if (close && out.Size() > 2)
        out.Add(Point(out.At(0)));
    return out;
}

CPolyline2d clipper_poly2::PathToPolyline2d(const ClipperLib::Path& path, bool close)
{
    CPolyline2d out;
    out.Reserve(static_cast<int>(path.size()) + 1);
    for (const ClipperLib::IntPoint& p : path)
        out.Add(Point2d(ToMillimetres(p.X), ToMillimetres(p.Y)));
    if (close && out.Size() > 2)
        out.Add(Point2d(out.At(0)));
    return out;
}

CPolyline2d clipper_poly2::PathToClosedPolyline2d(const ClipperLib::Path& path, bool& hole)
{
    // Clipper reports a path of zero area as orientation true, so it counts as an outer.
    hole = !ClipperLib::Orientation(path);
    return PathToPolyline2d(path, true);
}

bool clipper_poly2::GetPolyline(int i, CPolyline& out, bool& hole) const
{
    if (i < 0 || i >= Size())
        return false;
    out = PathToPolyline(paths[i], true);
    hole = !ClipperLib::Orientation(paths[i]);
    return true;
}

// Flattens the result to z 0, while the overload with the hole flag keeps the stored heights. An
// index out of range leaves out unchanged.
bool clipper_poly2::GetPolyline(int i, CPolyline& out) const
{
    if (i < 0 || i >= Size())
        return false;
    out = PathToPolyline(paths[i], true);
    out.SetZ(0.0);
    return true;
}

bool clipper_poly2::GetPolyline(int i, CPolyline2d& out, bool& hole) const
{
    if (i < 0 || i >= Size())
        return false;
    out = PathToClosedPolyline2d(paths[i], hole);
    return true;
}

bool clipper_poly2::GetPolyline(int i, CPolyline2d& out) const
{
    if (i < 0 || i >= Size())
        return false;
    out = PathToPolyline2d(paths[i], true);
    return true;
}

// The sum is signed and in square units, so holes subtract: a 10 mm square with a 2 mm square hole
// gives 100000000 - 4000000 = 96000000, which is 96 square millimetres.
double clipper_poly2::GetArea() const
{
    double area = 0.0;
    for (const ClipperLib::Path& path : paths)
        area += ClipperLib::Area(path);
    return area;
}

double clipper_poly2::GetArea(int i) const
{
    if (i < 0 || i >= Size())
        return 0.0;
    return ClipperLib::Area(paths[i]);
}

// Looks at each run of three neighbouring vertices, wrapping past the end, and fails on coinciding
// points or on a middle vertex that adds no corner. Paths of one or two points are skipped.
bool clipper_poly2::IsClean() const
{
    for (const ClipperLib::Path& path : paths) {
        const size_t n = path.size();
        if (n <= 2)
            continue;
        for (size_t i = 0; i < n; ++i) {
            const Point2d a(double(path[i].X), double(path[i].Y));
            const Point2d c(double(path[(i + 1) % n].X), double(path[(i + 1) % n].Y));
            const Point2d b(double(path[(i + 2) % n].X), double(path[(i + 2) % n].Y));
            // Also keeps ab from being zero, which the division below needs.
            if (a == b || a == c || b == c)
                return false;
            const Point2d ab = b - a;
            const double t = (c - a).Dot(ab) / ab.Dot(ab);
            const Point2d foot = a + ab * t;
            // t places the middle vertex c along a to b. For a (0,0), c (5,0), b (10,0), t is 0.5
            // and the distance 0, so c is redundant; a spike whose tip lies beyond b has t above 1
            // and passes.
            if (t >= 0.0 && t <= 1.0 && foot.Distance(c) < 1e-7)
                return false;
        }
    }
    return true;
}
