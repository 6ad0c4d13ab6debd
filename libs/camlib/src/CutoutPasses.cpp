/*
 * Turns one contour into the moves that cut it in depth passes and hands them to the linker as a
 * single path. StraightContourPasses plunges at the start of each pass, while RampContour descends
 * along the contour and then runs a lap at the level reached. Both split the depth into equal
 * steps with PassCount and lift the contour to the pass level with AtOrAbove, so no pass goes
 * below the contour itself. ContourWalker gives the ramp its order of points, and its position
 * carries over from one pass to the next.
 */
#include "camlib/CutoutPasses.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "camlib/CheckedCount.h"
#include "camlib/Moves.h"
#include "camlib/ToolpathMemory.h"
#include "camlib/Translate.h"
#include "camlib/PathLinker.h"

namespace {

// The ramp loop's guard against a contour it can never finish descending on.
constexpr std::int64_t kMaxRampSteps = 50'000'000;

// ceil(|b - a| / s), 0 for no depth or a step that is not a positive number.
// The passes of a contour go each once round it, in some six moves: a
// step-down that would need more memory than this computer has is refused.
int PassCount(double a, double b, double s, const CPolyline& contour)
{
    // Written as a negation so that a NaN step is turned away as well; the callers then make no
    // passes.
    if (!(s > 0.0) || !std::isfinite(s) || !std::isfinite(a) || !std::isfinite(b))
        return 0;
    // Rounding up keeps the actual step no larger than s: a depth of 5 with s = 2 gives 3 passes
    // of about 1.67.
    const double n = std::ceil(std::fabs(b - a) / s);
    RequireToolpathMemory(bv::Translate("2D Cutout"), n * (contour.Size() + 1.0), 6.0 * n);
    return CheckedCount(n, 1e9, "2D Cutout: the step-down gives more passes than can be counted");
}

void Add(MoveList& moves, std::shared_ptr<CMove> move) { moves.push_back(std::move(move)); }

void Feed(MoveList& moves, double rate) { Add(moves, std::make_shared<CSetFeedrate>(rate)); }

void FeedAlong(MoveList& moves, const CPolyline& path) { Add(moves, MakeMultiLinearMove(path)); }

void FeedTo(MoveList& moves, const Point& p) { Add(moves, MakeMultiLinearMove(Pointf(p))); }

double DistanceXY(const Point& p, const Point& q) { return std::hypot(q.x - p.x, q.y - p.y); }

}  // namespace

CPolyline AtOrAbove(const CPolyline& path, double level)
{
    CPolyline result;
    result.Reserve(path.Size());
    for (int k = 0; k < path.Size(); ++k) {
        const Point& q = path.points[k];
        if (k > 0) {
            const Point& p = path.points[k - 1];
            // Where the path crosses the level between two points, the pass
            // leaves the level there, not at the lower point.
            if ((p.z < level && q.z > level) || (p.z > level && q.z < level)) {
                // The strict tests above guarantee that p.z and q.z differ, so this never divides
                // by zero, and a point lying on the level is not added twice. From z = -4 up to 0
                // with the level at -1, t is 0.75.
                const double t = (level - p.z) / (q.z - p.z);
                result.Add(Point(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, level));
            }
        }
        result.Add(Point(q.x, q.y, std::max(q.z, level)));
    }
    return result;
}

ContourWalker::ContourWalker(const CPolyline& contour)
    : cyclic(contour.IsClosed()), index(0), count(contour.Size()), forward(true)
{
}

// A closed contour wraps from its last index to 0. An open one is walked back and forth without
// repeating the end points: three points give 1, 2, 1, 0, 1.
std::int32_t ContourWalker::Next()
{
    // A single open point would otherwise turn round to index -1.
    if (count < 2)
        return index = 0;
    if (cyclic) {
        index = (index + 1) % count;
    } else if (forward) {
        if (++index >= count) {
            forward = false;
            index = count - 2;
        }
    } else if (--index < 0) {
        forward = true;
        index = 1;
    }
    return index;
}

void StraightContourPasses(const CPolyline& contour, double a, double b, double s, const CutoutPassRates& rates,
                           PathLinker& linker)
{
    if (contour.Size() < 2)
        return;
    const bool closed = contour.First() == contour.Last();
    const int n = PassCount(a, b, s, contour);
    const double dz = n > 0 ? (b - a) / n : 0.0;
    MoveList moves;
    for (int i = 0; i < n; ++i) {
        // The last pass takes b itself, so rounding in dz cannot leave it off the final depth.
        const double level = i == n - 1 ? b : a + dz * (i + 1);
        const CPolyline pass = AtOrAbove(contour, level);
        if (i == 0 || !closed)
            Add(moves, std::make_shared<CXYRapidMove>(Pointf(pass.First())));
        // An open contour ends away from its start, so each pass retracts, returns in XY and feeds
        // down before plunging. With a = 0 and dz = -2 the third pass feeds to -1.6, above the -4
        // already cut; the min keeps the second pass from starting above a.
        if (!closed && i > 0) {
            const double t = std::min(a, a + dz * (i - 1) - 0.2 * dz);
            Feed(moves, rates.feed);
            FeedTo(moves, Point(pass.First().x, pass.First().y, t));
        }
        Feed(moves, rates.plunge);
        Add(moves, std::make_shared<CPlungeMove>(pass.First().z));
        Feed(moves, rates.feed);
        FeedAlong(moves, pass);
        // A closed pass ends over its own start, so the next one plunges from there without a
        // retract.
        if (!closed)
            Add(moves, std::make_shared<CRetractMove>());
    }
    Add(moves, std::make_shared<CRetractMove>());
    // The traced points lie at the bottom; a chain opened there would plunge
    // to full depth before the first pass and link at full depth.
    const Point start(contour.First().x, contour.First().y, a);
    linker.AddPath(moves, start, contour.Last());
}

void RampContour(const CPolyline& contour, double a, double /*b*/, double s, double angle, double plungeRate,
                 double rampRate, double feedRate, PathLinker& linker)
{
    const int count = contour.Size();
    if (count < 2)
        return;
    // The depth to reach is the contour's lowest point, and the passes divide the distance from a
    // down to it.
    const double bottom = contour.GetBoundingBox().GetMin().z;
    // A stored angle is clamped on reading too; this keeps tan finite and positive.
    angle = std::isfinite(angle) ? std::clamp(angle, 1.0, 89.0) : 1.0;
    const int n = PassCount(a, bottom, s, contour);

    MoveList moves;
    Add(moves, std::make_shared<CXYRapidMove>(Pointf(contour.First())));
    Add(moves, std::make_shared<CPlungeMove>(a));
    const Point start(contour.First().x, contour.First().y, a);
    Point end(0.0, 0.0, 0.0);
    if (n > 0) {
        const double dz = (bottom - a) / n;
        const double L = contour.LengthXY();
        // r is the horizontal run needed to descend one step, and g the drop per unit of travel. A
        // step of 2 at 45 degrees gives r = 2 and g = 1.
        const double r = std::fabs(dz) / std::tan(angle * M_PI / 180.0);
        const double g = std::fabs(dz) / r;
        // ceil(L / r) laps never let the ramp lap a contour shorter than its
        // run; ceil(r / L) + 1 laps always do.
        const double laps = L > 1e-9 ? std::max(std::ceil(L / r), std::ceil(r / L) + 1.0) : 1.0;
        // Bounds the search for the end of the ramp. L = 100 with r = 20 allows 5 laps, and L = 10
        // with r = 35 also allows 5, each lap counted as one step per point.
        const std::int64_t maxSteps =
            static_cast<std::int64_t>(std::min(laps * count, static_cast<double>(kMaxRampSteps)));
        const bool closed = contour.First() == contour.Last();
        ContourWalker walker(contour);
        int cur = 0;
        for (int i = 0; i < n; ++i) {
            const double lo = a + dz * (i + 1);
            const double hi = a + dz * i;
            double travelled = 0.0;
            CPolyline ramp;
            Point p = contour.points[cur];
            p.z = hi;
            double lastZ = hi;
            for (std::int64_t steps = 1; steps <= maxSteps; ++steps) {
                const int k = walker.Next();
                Point q = contour.points[k];
                travelled += DistanceXY(p, q);
                // The ramp's height at q, stopped at the pass level. With hi = 0, lo = -2 and g =
                // 1, points 1.5 apart get -1.5 and then -2.
                const double z = std::max(hi - g * travelled, lo);
                if (q.z < z) {
                    // The previous point was held above the ramp by the contour, so coming back
                    // down is steeper than the ramp angle. The ramp so far is written out first to
                    // keep the moves in order, then the drop is fed at the plunge rate.
                    if (p.z > lastZ) {
                        Feed(moves, rampRate);
                        FeedAlong(moves, ramp);
                        ramp.Clear();
                        Feed(moves, plungeRate);
                        q.z = z;
                        FeedTo(moves, q);
                    } else {
                        q.z = z;
                    }
                }
                // Only a point at or below the pass level ends the ramp; where the contour stands
                // higher, the walk goes on past it.
                if (lo >= q.z) {
                    q.z = lo;
                    ramp.Add(q);
                    cur = k;
                    break;
                }
                ramp.Add(q);
                p = q;
                lastZ = z;
            }
            CPolyline lap;
            auto lapPoint = [&](int k) { lap.Add(contour.points[k]); };
            if (closed) {
                // One step per point brings the walker back to where the ramp ended, so the lap
                // also levels the slope the ramp left.
                for (int j = 0; j < count; ++j)
                    lapPoint(walker.Next());
            } else {
                bool first = false, last = false;
                // An open contour is covered once both ends have been visited. With four points
                // and a ramp ending at index 2, the lap runs 3, 2, 1, 0.
                while (!(first && last)) {
                    const int k = walker.Next();
                    first = first || k == 0;
                    last = last || k == count - 1;
                    lapPoint(k);
                }
            }
            lap = AtOrAbove(lap, lo);
            if (ramp.Size() > 0) {
                Feed(moves, rampRate);
                FeedAlong(moves, ramp);
            }
            Feed(moves, feedRate);
            FeedAlong(moves, lap);
            end = lap.Last();
        }
    }
    Add(moves, std::make_shared<CRetractMove>());
    linker.AddPath(moves, start, end);
}
