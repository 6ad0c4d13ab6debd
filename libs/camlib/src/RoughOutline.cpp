#include "camlib/RoughOutline.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"

namespace {

// A chord is tried over at most this many points, so a long straight run
// costs a bounded amount per point kept.
constexpr int kLongestRun = 512;

// Whether the chord from a to b may stand for the points between: each lies
// at most `slack` to its right (the free side, where the chord would pass
// into the material) and at most `tolerance` to its left.
bool Fits(const std::vector<Point>& p, int a, int b, double tolerance, double slack)
{
    const double dx = p[b].x - p[a].x, dy = p[b].y - p[a].y;
    const double length = std::hypot(dx, dy);
    for (int k = a + 1; k < b; ++k) {
        const double ex = p[k].x - p[a].x, ey = p[k].y - p[a].y;
        if (!(length > 1e-12)) {
            if (std::hypot(ex, ey) > slack)
                return false;
            continue;
        }
        const double left = (dx * ey - dy * ex) / length;
        if (left < -slack || left > tolerance)
            return false;
    }
    return true;
}

constexpr int kMaxDepth = 24;
// An outline of fewer pieces is cleared on the thread that asks.
constexpr int kPiecesOnWorkers = 64;

class Clearer {
public:
    explicit Clearer(const OutlineProbes& p) : probes(p) {}

    bool Blocked(double x, double y) const
    {
        ProjectedPoint probe(Point(x, y, probes.startZ));
        probes.target->DropCutter(probe, *probes.cutter, 0);
        return !(probe.p.z < probes.z);
    }

    // The first point beside p, along the unit normal n, where the cutter
    // reaches z, within `exact` of the edge; none within the reach.
    std::optional<Point> Beside(const Point& p, double nx, double ny) const
    {
        double lo = 0.0;
        // The distances double up to the reach, and the reach itself is the
        // last one tried: an edge between the last doubling and the reach is
        // still found.
        for (double d = std::min(probes.exact, probes.reach); lo < probes.reach; d = std::min(2.0 * d, probes.reach)) {
            if (Blocked(p.x + nx * d, p.y + ny * d)) {
                lo = d;
                continue;
            }
            double hi = d;
            while (hi - lo > probes.exact) {
                const double mid = 0.5 * (lo + hi);
                (Blocked(p.x + nx * mid, p.y + ny * mid) ? lo : hi) = mid;
            }
            return Point(p.x + nx * hi, p.y + ny * hi, p.z);
        }
        return std::nullopt;
    }

    // Appends the piece from a (already placed) to b, with every point it needs.
    void Piece(const Point a, const Point b, std::vector<Point>& out, int depth)
    {
        const double length = a.DistanceXY(b);
        if (length > probes.step && depth < kMaxDepth) {
            const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
            const int pieces = static_cast<int>(std::ceil(length / probes.step));
            for (int j = 1; j < pieces; ++j) {
                const Point t = a + (b - a) * (static_cast<double>(j) / pieces);
                if (!Blocked(t.x, t.y))
                    continue;
                // The free area lies on the outline's right.
                const std::optional<Point> moved = Beside(t, uy, -ux);
                if (!moved)
                    continue;
                ++added;
                Piece(a, *moved, out, depth + 1);
                Piece(*moved, b, out, depth + 1);
                return;
            }
        }
        out.push_back(b);
    }

    int added = 0;

private:
    const OutlineProbes& probes;
};

}  // namespace

int SimplifyFreeOutline(CPolyline& outline, double tolerance, double slack)
{
    std::vector<Point>& p = outline.points;
    const int n = static_cast<int>(p.size());
    if (n < 3)
        return 0;
    std::vector<Point> kept;
    kept.reserve(p.size());
    kept.push_back(p[0]);
    int a = 0;
    while (a < n - 1) {
        int b = a + 1;
        while (b + 1 < n && b + 1 - a <= kLongestRun && Fits(p, a, b + 1, tolerance, slack))
            ++b;
        kept.push_back(p[b]);
        a = b;
    }
    const int dropped = n - static_cast<int>(kept.size());
    p.swap(kept);
    return dropped;
}

int ClearOutline(CPolyline& outline, const OutlineProbes& probes)
{
    const int n = outline.Size();
    if (n < 2 || !probes.target || !probes.cutter || !(probes.step > 0.0) || !(probes.exact > 0.0))
        return 0;
    // Piece k runs from point k to the next, the last from the end back to
    // the start where the outline does not repeat its first point. A piece
    // ends on its own end point whatever it adds, so every piece starts
    // where the outline has it: runs of pieces are cleared apart on the
    // workers and joined in order.
    const bool closes = !outline.At(n - 1).IsIdentical(outline.At(0));
    const int pieces = n - 1 + (closes ? 1 : 0);
    std::vector<std::vector<Point>> runs(static_cast<std::size_t>(pieces));
    std::vector<int> added(static_cast<std::size_t>(pieces), 0);
    const auto clear = [&](int begin, int end) {
        Clearer clearer(probes);
        std::vector<Point>& run = runs[static_cast<std::size_t>(begin)];
        for (int k = begin; k < end; ++k)
            clearer.Piece(outline.At(k), outline.At((k + 1) % n), run, 0);
        added[static_cast<std::size_t>(begin)] = clearer.added;
    };
    if (pieces < kPiecesOnWorkers)
        clear(0, pieces);
    else
        RunParallelFor(pieces, clear, -1);
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(n));
    out.push_back(outline.At(0));
    for (const std::vector<Point>& run : runs)
        out.insert(out.end(), run.begin(), run.end());
    if (closes)
        out.pop_back();
    outline.points.swap(out);
    return std::accumulate(added.begin(), added.end(), 0);
}
