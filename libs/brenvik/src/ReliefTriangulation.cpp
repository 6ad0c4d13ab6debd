#include "brenvik/ReliefTriangulation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "ReliefErrorTree.h"
#include "brenvik/ReliefModel.h"

namespace {

constexpr std::int64_t kNoCell = -1;
// Cells drawn between two asks of the stop query within one pass: a small
// relief is never asked within a pass.
constexpr std::int64_t kCellsPerAsk = std::int64_t(1) << 18;

class Refinement {
public:
    Refinement(const bvReliefModel& relief, double tolerance, ReliefScan scan, DelaunaySubdivision& mesh)
        : relief(relief), tolerance(tolerance), scan(scan), mesh(mesh), width(relief.GetWidth()),
          height(relief.GetHeight()), buffer(width, height, image_pixel{})
    {
        const_cast<bvReliefModel&>(relief).GetExtents(min, max);
    }

    // Makes the error tree of the maximum scan; false when `stop` said stop.
    bool Prepare(const ReliefStopQuery& stop)
    {
        if (scan != ReliefScan::MaximumTree)
            return true;
        tree = std::make_unique<ReliefErrorTree>();
        return tree->Build(Cells(), stop);
    }

    std::int64_t Cells() const { return static_cast<std::int64_t>(width) * height; }

    // Inserts grid point `cell`; true when it became a vertex.
    bool Insert(std::int64_t cell)
    {
        return mesh.InsertSite(relief.GetPoint(static_cast<int>(cell % width), static_cast<int>(cell / width)),
                               &fresh);
    }

    void MarkInserted(std::int64_t cell)
    {
        Cell(cell).inserted = true;
        if (tree)
            tree->Set(cell, -1.0);
    }

    // Draws the triangles of the last insertions and forgets them. The first
    // triangles of a large relief cover millions of cells and take seconds:
    // `stop` is asked once per kCellsPerAsk cells drawn, and false returned
    // when it said stop (the buffer is then drawn in part, and the refinement
    // ends).
    bool Draw(const ReliefStopQuery& stop)
    {
        written.clear();
        std::int64_t unasked = 0;
        const auto stopNow = [&](std::int64_t cells) {
            unasked += cells;
            if (unasked < kCellsPerAsk)
                return false;
            unasked = 0;
            return stop && stop();
        };
        bool stopped = false;
        for (const PointTriangle& t : fresh) {
            const std::size_t before = written.size();
            RasterizeTriangle(ToPixel(t.vertex0), ToPixel(t.vertex1), ToPixel(t.vertex2), buffer, &image_pixel::z,
                              tree ? &written : nullptr);
            std::int64_t cells = 0;
            for (std::size_t k = before; k < written.size(); ++k)
                cells += written[k].last - written[k].first + 1;
            if (stopNow(cells)) {
                stopped = true;
                break;
            }
        }
        fresh.clear();
        if (stopped)
            return false;
        for (const ReliefCellSpan& span : written) {
            const std::int64_t rowStart = static_cast<std::int64_t>(span.row) * width;
            tree->SetRun(rowStart + span.first, rowStart + span.last,
                         [&](std::int64_t cell) { return Eligible(static_cast<int>(cell - rowStart), span.row); });
            if (stopNow(span.last - span.first + 1))
                return false;
        }
        return true;
    }

    // The cell of the largest error above the tolerance (the first of equals)
    // and the one that led just before it in row order.
    struct Choice {
        std::int64_t best = kNoCell;
        std::int64_t previous = kNoCell;
        double largest = 0.0;
    };

    Choice Scan() const
    {
        Choice choice;
        if (tree) {
            choice.best = tree->Best();
            if (choice.best != kNoCell) {
                choice.largest = tree->Error(choice.best);
                choice.previous = tree->BestBefore(choice.best);
            }
            return choice;
        }
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const double e = Eligible(i, j);
                if (e > 0 && e > choice.largest) {
                    choice.largest = e;
                    choice.previous = choice.best;
                    choice.best = i + static_cast<std::int64_t>(j) * width;
                }
            }
        return choice;
    }

    std::vector<PointTriangle>& Fresh() { return fresh; }

    Point min, max;

private:
    image_pixel& Cell(std::int64_t cell) { return buffer.GetData(static_cast<int>(cell % width), static_cast<int>(cell / width)); }

    // The error of a cell that may still be chosen, -1 for any other.
    double Eligible(int i, int j) const
    {
        const image_pixel& p = buffer.GetData(i, j);
        if (p.inserted)
            return -1.0;
        const double e = std::fabs(relief.HeightAt(i, j) - static_cast<double>(p.z));
        return e > tolerance ? e : -1.0;
    }

    // Grid coordinates snapped to the nearest cell centre; z stays.
    Point ToPixel(const Point& p) const
    {
        const double x = (p.x - min.x) / relief.GetDx(), y = (p.y - min.y) / relief.GetDy();
        return Point(std::floor(x + 0.5) + 0.5, std::floor(y + 0.5) + 0.5, p.z);
    }

    const bvReliefModel& relief;
    double tolerance;
    ReliefScan scan;
    DelaunaySubdivision& mesh;
    int width;
    int height;
    ReliefZBuffer buffer;
    std::unique_ptr<ReliefErrorTree> tree;
    std::vector<PointTriangle> fresh;
    std::vector<ReliefCellSpan> written;
};

// The enclosing triangle of the box grown by 1 on every side, corners C, B, A
// counter-clockwise.
std::unique_ptr<DelaunaySubdivision> MakeEnclosing(const Point& min, const Point& max)
{
    const double t = std::tan(1.0471975511965976);
    const Point size = max - min;
    const double cx = min.x + size.x / 2, y0 = min.y - 1, H = size.y + 2;
    const double d = H / t + (size.x + 2) / 2;
    const Point A(cx, y0 + d * t, 0), B(cx + d, y0, 0), C(cx - d, y0, 0);
    return std::make_unique<DelaunaySubdivision>(C, B, A);
}

// Where the segment of mesh edge s-d crosses the box side, strictly inside both.
bool Crossing(const Point& s, const Point& d, const Point& a, const Point& b, Point& at)
{
    const bool horizontal = a.y == b.y;
    const double line = horizontal ? a.y : a.x;
    const double sv = horizontal ? s.y : s.x, dv = horizontal ? d.y : d.x;
    // Insertion may shift a vertex by a few millionths; a vertex that close to
    // the side already lies on it.
    constexpr double kOnLine = 1e-5;
    if (!((sv - line) * (dv - line) < 0) || std::fabs(sv - line) <= kOnLine || std::fabs(dv - line) <= kOnLine)
        return false;
    const double u = (line - sv) / (dv - sv);
    at = s + (d - s) * u;
    const double along = horizontal ? at.x : at.y;
    const double lo = horizontal ? std::min(a.x, b.x) : std::min(a.y, b.y);
    const double hi = horizontal ? std::max(a.x, b.x) : std::max(a.y, b.y);
    constexpr double kApart = 1e-4;
    return along > lo + kApart && along < hi - kApart && at.DistanceXY(s) >= kApart && at.DistanceXY(d) >= kApart;
}

// Puts a vertex wherever a mesh edge crosses the box side, at the relief's own
// height there: heights interpolated along the crossing edges would lean
// towards the enclosing triangle's corners, which lie at z 0.
// The number of vertices added; the triangles at them go to `out` when given.
int CoverSide(DelaunaySubdivision& mesh, const bvReliefModel& relief, const Point& min, const Point& max,
              const Point& a, const Point& b, std::vector<PointTriangle>* out)
{
    int added = 0;
    for (int round = 0; round < 16; ++round) {
        std::vector<PointTriangle> triangles;
        mesh.GetTriangles(triangles, false);
        std::set<std::pair<long long, long long>> seen;
        std::vector<Point> points;
        for (const PointTriangle& t : triangles) {
            const Point* v[3] = {&t.vertex0, &t.vertex1, &t.vertex2};
            for (int k = 0; k < 3; ++k) {
                Point at;
                if (!Crossing(*v[k], *v[(k + 1) % 3], a, b, at))
                    continue;
                if (!seen.insert({std::llround(at.x * 1e6), std::llround(at.y * 1e6)}).second)
                    continue;
                const double x = std::clamp(at.x, min.x, max.x), y = std::clamp(at.y, min.y, max.y);
                double z = at.z;
                relief.InterpolateHeight(x, y, z);
                points.emplace_back(x, y, z);
            }
        }
        if (points.empty())
            break;
        for (Point& p : points)
            added += mesh.InsertSite(p, out) ? 1 : 0;
    }
    return added;
}

const int kSideCount = 4;

void BoxSides(const Point& min, const Point& max, Point sides[kSideCount][2])
{
    const Point corners[4] = {Point(min.x, max.y, 0), Point(max.x, max.y, 0), Point(max.x, min.y, 0),
                              Point(min.x, min.y, 0)};
    for (int k = 0; k < kSideCount; ++k) {
        sides[k][0] = corners[k];
        sides[k][1] = corners[(k + 1) % 4];
    }
}

int CoverBox(DelaunaySubdivision& mesh, const bvReliefModel& relief, const Point& min, const Point& max,
             std::vector<PointTriangle>* out)
{
    Point sides[kSideCount][2];
    BoxSides(min, max, sides);
    int added = 0;
    for (const auto& side : sides)
        added += CoverSide(mesh, relief, min, max, side[0], side[1], out);
    return added;
}

} // namespace

double RefinedShare(double first, double largest, double tolerance)
{
    if (!(largest > tolerance) || !(first > tolerance))
        return 1.0;
    // Without a tolerance the refinement ends at its pass limit alone.
    if (!(tolerance > 0))
        return 0.0;
    return std::clamp(std::log(first / largest) / std::log(first / tolerance), 0.0, 1.0);
}

ReliefTriangulation TriangulateRelief(const bvReliefModel& relief, double tolerance, const ReliefStopQuery& stop,
                                      const ReliefPreview& preview, ReliefScan scan, const ReliefScanned& scanned)
{
    ReliefTriangulation result;
    Point min, max;
    const_cast<bvReliefModel&>(relief).GetExtents(min, max);
    result.triangulation = MakeEnclosing(min, max);
    DelaunaySubdivision& mesh = *result.triangulation;
    const int w = relief.GetWidth(), h = relief.GetHeight();
    if (w > 0 && h > 0) {
        Refinement refine(relief, tolerance, scan, mesh);
        // 64-bit: w * h / 4 passes the range of int on large grids.
        const std::int64_t passLimit = refine.Cells() / 4;
        const std::int64_t corners[] = {std::int64_t(0), std::int64_t(h - 1) * w, std::int64_t(w - 1),
                                        std::int64_t(h - 1) * w + (w - 1)};
        for (const std::int64_t corner : corners)
            refine.Insert(corner);
        // A stop while the tree is made leaves the corners' rectangle.
        result.stopped = !refine.Prepare(stop);
        if (!result.stopped)
            for (const std::int64_t corner : corners)
                refine.MarkInserted(corner);
        bool again = true;
        std::int64_t scans = 0;
        // The box sides are covered whenever the refinement settles, and the
        // points that adds are drawn and scanned like any other, so the mesh
        // up to its border holds the tolerance.
        for (int coverRounds = 0; !result.stopped; ++coverRounds) {
            bool limited = false;
            for (;;) {
                if (stop && stop()) {
                    result.stopped = true;
                    break;
                }
                if (scans % 100 == 0 && preview)
                    preview(mesh);
                if (!refine.Draw(stop)) {
                    result.stopped = true;
                    break;
                }
                if (!again)
                    break;
                if (scans > passLimit) {
                    limited = true;
                    break;
                }
                again = false;
                ++scans;
                result.passes = scans;
                const auto choice = refine.Scan();
                result.largestError = choice.largest;
                if (scanned)
                    scanned(choice.largest);
                if (choice.best == kNoCell)
                    continue;
                result.chosen.push_back(choice.best);
                if (!refine.Insert(choice.best) && choice.previous != kNoCell && refine.Insert(choice.previous))
                    refine.MarkInserted(choice.previous);
                refine.MarkInserted(choice.best);
                again = true;
            }
            if (result.stopped || limited || coverRounds >= 16)
                break;
            if (CoverBox(mesh, relief, min, max, &refine.Fresh()) == 0)
                break;
            again = true;
        }
    }
    // Covered by crossing points of our own rather than by the subdivision's
    // edge forcing: that splits edges already lying along a side (the few
    // millionths insertion shifts a vertex make them look crossing) and the
    // flips that follow reshape a mesh whose tolerance was already checked.
    CoverBox(mesh, relief, min, max, nullptr);
    return result;
}
