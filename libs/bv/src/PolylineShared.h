#pragma once
// Steps that the three polyline types share, written once over their point lists.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "InternalCheck.h"
#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "SegmentCells.h"

namespace bv::polyline_detail {

template <class P>
void ReservePoints(std::vector<P>& points, int n)
{
    if (n > 0)
        points.reserve(static_cast<std::size_t>(n));
}

// Sum of dist(P[i-1], P[i]) along the open path.
template <class P, class Dist>
double PathLength(const std::vector<P>& points, Dist dist)
{
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += dist(points[i - 1], points[i]);
    return sum;
}

// Sign of the shoelace sum over the closed ring: 1 counter-clockwise, -1 clockwise,
// 0 for fewer than three points or no area.
template <class P>
int ShoelaceOrientation(const std::vector<P>& points)
{
    const std::size_t n = points.size();
    if (n < 3)
        return 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const P& a = points[i];
        const P& b = points[(i + 1) % n];
        sum += (a.x + b.x) * (b.y - a.y);
    }
    return sum > 0.0 ? 1 : (sum < 0.0 ? -1 : 0);
}

// Reverses the polyline unless it already turns the wanted way (1 or -1); true when
// it does afterwards.
template <class Poly>
bool MakeOrientation(Poly& poly, int wanted)
{
    if (poly.Orientation() != wanted)
        poly.Reverse();
    return poly.Orientation() == wanted;
}

// Upward edges count when the point lies strictly left of them, downward edges when it
// lies strictly right; a point exactly on an edge gets nothing from it. The side test
// runs in the precision of the point type.
template <class P, class Q>
int WindingNumberOf(const std::vector<P>& points, const Q& p)
{
    const std::size_t n = points.size();
    if (n < 3)
        return 0;
    int wn = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const P& a = points[i];
        const P& b = points[(i + 1) % n];
        const auto side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0)
                ++wn;
        } else if (b.y <= p.y && side < 0) {
            --wn;
        }
    }
    return wn;
}

// Turns every point about (cx, cy) in the XY plane; z is kept.
template <class P>
void RotatePointsAbout(std::vector<P>& points, double degrees, double cx, double cy)
{
    const double r = 3.141592653589793 * degrees / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    for (P& p : points) {
        const double x = p.x - cx, y = p.y - cy;
        p.x = x * c - y * s + cx;
        p.y = x * s + y * c + cy;
    }
}

// Index of the first point with the smallest dist2(point); the caller makes sure the
// list is not empty.
template <class P, class Dist2>
int ClosestIndex(const std::vector<P>& points, Dist2 dist2)
{
    int best = 0;
    double bestD = dist2(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = dist2(points[i]);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Smallest distance from p to the path: its first point, then every segment; -1 for
// an empty path.
template <class P, class PointDist, class SegmentDist>
double PathDistance(const std::vector<P>& points, const P& p, PointDist pointDist, SegmentDist segmentDist)
{
    if (points.empty())
        return -1.0;
    // A segment with an end that is no number measures nothing, wherever it is.
    double best = pointDist(p, points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = segmentDist(points[i - 1], points[i], p);
        if (d < best || std::isnan(best))
            best = d;
    }
    return best;
}

// Finds the first segment (i - 1, i) whose dist length exceeds what is left of the
// target and the point that far along it (lerp(a, b, t)). Zero-length segments are
// passed over, so the result is never a division by zero. Returns 0 when no segment
// qualifies.
template <class P, class Dist, class Lerp>
int WalkToLength(const std::vector<P>& points, double target, P& at, Dist dist, Lerp lerp)
{
    double walked = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const P& a = points[i - 1];
        const P& b = points[i];
        const double len = dist(a, b);
        if (len > 0.0 && len > target - walked) {
            at = lerp(a, b, (target - walked) / len);
            return static_cast<int>(i);
        }
        walked += len;
    }
    return 0;
}

// The point at fraction f (clamped to 0 .. 1) of the length. The walk can miss every
// segment (all points in one place, or f just below 1 when f * length rounds up to the
// length); the end point is then the honest answer.
template <class P, class Length, class Walk>
P PointAtFractionOf(const std::vector<P>& points, double f, Length length, Walk walk)
{
    if (points.empty())
        return P();
    f = std::clamp(f, 0.0, 1.0);
    if (f == 0.0)
        return points.front();
    if (f == 1.0)
        return points.back();
    const double total = length();
    P at;
    if (walk(f * total, at) > 0)
        return at;
    return total > 0.0 ? points.back() : points.front();
}

// Keeps the unflagged points, in order; returns how many were dropped.
template <class P>
int CompactPoints(std::vector<P>& points, const std::vector<char>& removed)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!removed[i])
            points[out++] = points[i];
    const int dropped = static_cast<int>(points.size() - out);
    points.resize(out);
    return dropped;
}

// Inner points scanned between two cancellation polls of a simplification.
constexpr int kSimplifyPollInterval = 1000;

// Polylines above this many points are first thinned by the linear pre-pass
// (CollinearRunFilter) at half the tolerance.
constexpr std::size_t kPrePassThreshold = 100000;

// The point of (first, last) farthest from the range's chord by more than the
// tolerance, the first of equals; 0 when none is. False as soon as cancelled()
// says so, asked every kSimplifyPollInterval points.
template <class Distance, class Cancelled>
bool FindSimplifySplit(std::size_t first, std::size_t last, double tolerance, const Distance& distance,
                       Cancelled& cancelled, std::size_t& split, double& farthest)
{
    split = 0;
    farthest = 0.0;
    int sincePoll = 0;
    for (std::size_t k = first + 1; k < last; ++k) {
        const double d = distance(k);
        if (d > tolerance && d > farthest) {
            farthest = d;
            split = k;
        }
        if (++sincePoll == kSimplifyPollInterval) {
            sincePoll = 0;
            if (cancelled())
                return false;
        }
    }
    return true;
}

// How deep the splitting of n points may follow the farthest points before it
// halves its ranges instead. A split at the farthest point can take off one
// point at a time (a zig-zag whose swing grows towards one end), which costs
// the square of the points; below this depth ranges are split at their middle
// point, so each further level scans every point at most once and the whole
// stays within n log n. Ordinary polylines never reach it, and a middle point
// kept is only a point more: every removed point is still within the tolerance.
inline std::size_t SimplifyDepthLimit(std::size_t n)
{
    std::size_t bits = 0;
    while (n > 0) {
        ++bits;
        n >>= 1;
    }
    return 2 * bits + 16;
}

// A range of the splitting and how many splits lie above it.
struct SimplifyRange {
    std::size_t first = 0, last = 0, depth = 0;
};

// Where a range that needs a split is split: at its farthest point, or at its
// middle once the ranges above it are SimplifyDepthLimit deep.
inline std::size_t SimplifySplitPoint(const SimplifyRange& range, std::size_t farthest, std::size_t depthLimit)
{
    return range.depth < depthLimit ? farthest : range.first + (range.last - range.first) / 2;
}

// Ramer-Douglas-Peucker over an explicit stack: zig-zags and spirals of hundreds of
// thousands of points would overflow the call stack of a recursive split. Ranges are
// independent, so the result is the same whatever order they are taken in.
// measure(first, last) gives a function of k: the distance of point k from the chord
// of that range. Flags in `removed` the inner points of every range within `range`
// that needs no split; false as soon as cancelled() says so, asked before the
// first range and every kSimplifyPollInterval points. `settled`, when given, counts the
// points whose fate is known (kept as a split, or flagged): n - 2 at the end.
template <class Measure, class Cancelled>
bool MarkRangeRemovals(const SimplifyRange& range, std::size_t depthLimit, double tolerance,
                       std::vector<char>& removed, Measure& measure, Cancelled& cancelled,
                       std::atomic<std::size_t>* settled = nullptr)
{
    std::vector<SimplifyRange> stack{range};
    // Short ranges are many: the cancel is asked once their points add up.
    std::size_t scanned = kSimplifyPollInterval;
    while (!stack.empty()) {
        if (scanned >= kSimplifyPollInterval) {
            scanned = 0;
            if (cancelled())
                return false;
        }
        const SimplifyRange r = stack.back();
        stack.pop_back();
        if (r.last - r.first <= 1)
            continue;
        scanned += r.last - r.first - 1;
        std::size_t split = 0;
        double farthest = 0.0;
        if (!FindSimplifySplit(r.first, r.last, tolerance, measure(r.first, r.last), cancelled, split, farthest))
            return false;
        if (settled)
            settled->fetch_add(split != 0 ? 1 : r.last - r.first - 1, std::memory_order_relaxed);
        if (split != 0) {
            split = SimplifySplitPoint(r, split, depthLimit);
            if (split - r.first > 1)
                stack.push_back({r.first, split, r.depth + 1});
            if (r.last - split > 1)
                stack.push_back({split, r.last, r.depth + 1});
        } else {
            std::fill(removed.begin() + static_cast<std::ptrdiff_t>(r.first + 1),
                      removed.begin() + static_cast<std::ptrdiff_t>(r.last), 1);
        }
    }
    return true;
}

// A long list is split into stretches simplified each on its own, so that
// every point is measured a bounded number of times however many passes a
// zig-zag joins: following the farthest points peels about one pass per
// split, and on a whole raster that measured each point some fifty times.
// Lists of more than kStretchListPoints points end a stretch at the first
// turn (a point farther than kTurnFactor tolerances from the chord of its two
// neighbours, which the splitting would keep anyway) after kStretchLeastPoints
// points, and after at most kStretchMostPoints points. Every removed point is
// still within the tolerance; a cut that is no turn costs one point more.
constexpr std::size_t kStretchListPoints = kPrePassThreshold;
constexpr std::size_t kStretchLeastPoints = std::size_t(1) << 10;
constexpr std::size_t kStretchMostPoints = std::size_t(1) << 14;
constexpr double kTurnFactor = 2.0;

// Whether the stretch that began at `first` ends at k, k + 1 being the next
// point of the list.
template <class Measure>
bool EndsStretch(std::size_t first, std::size_t k, double tolerance, Measure& measure)
{
    const std::size_t points = k + 1 - first;
    return points >= kStretchMostPoints ||
           (points >= kStretchLeastPoints && measure(k - 1, k + 1)(k) > kTurnFactor * tolerance);
}

// The stretches of n points: one range for a short list. Empty once
// cancelled() says so.
template <class Measure, class Cancelled>
std::vector<SimplifyRange> SimplifyStretches(std::size_t n, double tolerance, Measure& measure, Cancelled& cancelled)
{
    std::vector<SimplifyRange> stretches;
    if (n == 0)
        return stretches;
    std::size_t first = 0;
    if (n > kStretchListPoints)
        for (std::size_t k = 1; k + 1 < n; ++k) {
            if (k % (64 * kSimplifyPollInterval) == 0 && cancelled())
                return {};
            if (EndsStretch(first, k, tolerance, measure)) {
                stretches.push_back({first, k, 0});
                first = k;
            }
        }
    stretches.push_back({first, n - 1, 0});
    return stretches;
}

inline std::size_t StretchDepthLimit(const SimplifyRange& stretch)
{
    return SimplifyDepthLimit(stretch.last - stretch.first + 1);
}

// The same over the whole of n points, `removed` sized to n, stretch by
// stretch.
template <class Measure, class Cancelled>
bool MarkSimplifyRemovals(std::size_t n, double tolerance, std::vector<char>& removed, Measure measure,
                          Cancelled cancelled, std::atomic<std::size_t>* settled = nullptr)
{
    removed.assign(n, 0);
    const std::vector<SimplifyRange> stretches = SimplifyStretches(n, tolerance, measure, cancelled);
    if (n > 0 && stretches.empty())
        return false;
    for (const SimplifyRange& stretch : stretches) {
        if (settled && stretch.first > 0)
            settled->fetch_add(1, std::memory_order_relaxed);
        if (!MarkRangeRemovals(stretch, StretchDepthLimit(stretch), tolerance, removed, measure, cancelled, settled))
            return false;
    }
    return true;
}

// The chord measure of CPolyline and CPolyline2d: a range whose ends coincide (a closed
// ring) measures from its start point.
// at(k) gives point k (by value or by reference).
template <class At>
auto ChordDistanceOf(At at)
{
    return [at](std::size_t first, std::size_t last) {
        const auto a = at(first);
        const auto b = at(last);
        const bool ring = a == b;
        // The foot on the chord as ProjectOntoSegment finds it, step for step,
        // with the chord's own terms worked out once for the whole range: this
        // is where a simplification spends its time.
        const auto d = b - a;
        const double len2 = d.LengthSquared();
        return [at, a, d, len2, ring](std::size_t k) {
            const auto p = at(k);
            if (ring || len2 == 0.0)
                return a.Distance(p);
            const double t = std::clamp((p - a).Dot(d) / len2, 0.0, 1.0);
            return p.Distance(a + d * t);
        };
    };
}

template <class P>
auto ChordDistance(const std::vector<P>& points)
{
    return ChordDistanceOf([&points](std::size_t k) -> const P& { return points[k]; });
}

inline bool NeverCancelled() { return false; }

// Nearest point of the path to q in the plane, its distance and its place along the
// path as a fraction of the length (0 for a path of no length); -1 for an empty path
// and 1 for a single point, which is then itself the nearest. to2d gives a point's
// place in the plane, from2d turns a foot back into the point type.
template <class P, class To2d, class From2d>
double ClosestPointParamOf(const std::vector<P>& points, const Point2d& q, P& nearest, double& distance, To2d to2d,
                           From2d from2d)
{
    if (points.empty())
        return -1.0;
    if (points.size() == 1) {
        distance = q.Distance(to2d(points[0]));
        nearest = points[0];
        return 1.0;
    }
    double best = q.Distance(to2d(points[0]));
    double position = 0.0;
    P bestPoint = from2d(to2d(points[0]));
    double walked = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point2d a = to2d(points[i - 1]);
        const Point2d b = to2d(points[i]);
        // A repeated point makes no segment and adds nothing to the length.
        if (a.IsIdentical(b))
            continue;
        Point2d foot;
        const double d = a.ClosestPointOnSegment(b, q, &foot);
        if (d < best) {
            best = d;
            bestPoint = from2d(foot);
            position = walked + a.Distance(foot);
        }
        walked += a.Distance(b);
    }
    distance = best;
    nearest = bestPoint;
    return walked > 0.0 ? position / walked : 0.0;
}

template <class P>
void TrimPoints(std::vector<P>& points, int i, const char* message)
{
    if (i >= static_cast<int>(points.size()))
        throw bv::Exception(message);
    if (!BV_VERIFY(i >= 0, "i >= 0"))
        return;
    points.erase(points.begin() + i, points.end());
}

// P[i] .. P[n-1], then P[0] .. P[i-1]. An index outside 0 .. n leaves the list as it is.
template <class P>
void RotateStart(std::vector<P>& points, int i)
{
    const int n = static_cast<int>(points.size());
    if (i == 0 || i == n)
        return;
    if (!BV_VERIFY(i > 0 && i < n, "0 <= i < Size()"))
        return;
    std::vector<P> rotated;
    rotated.reserve(points.size());
    rotated.insert(rotated.end(), points.begin() + i, points.end());
    rotated.insert(rotated.end(), points.begin(), points.begin() + i);
    points.swap(rotated);
}

template <class P>
void ClosePoints(std::vector<P>& points)
{
    if (points.size() < 2 || points.back().IsIdentical(points.front()))
        return;
    const P first = points.front();
    points.push_back(first);
}

template <class P>
void InsertRange(std::vector<P>& points, std::size_t at, const std::vector<P>& other)
{
    if (other.empty())
        return;
    if (&points == &other) {
        const std::vector<P> copy = other;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
    } else {
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), other.begin(), other.end());
    }
}

// Below this many vertex-segment pairs the plain comparison is the quicker.
constexpr std::size_t kFiledComparisons = std::size_t(1) << 16;

// Largest distance from a vertex of `from` to the path, cut short at a
// positive limit; -1 when either is empty. The distance of a point to the
// path is that of PathDistance with the same measures. With the path's
// segments filed for the limit (`cells`, null for none), only the segments
// near each vertex are measured: the nearest, when within the limit, is among
// them, so the distance is the same.
template <class P, class PointDist, class SegmentDist>
double MaxVertexDistanceTo(const std::vector<P>& from, const std::vector<P>& path, const SegmentCells<P>* cells,
                           double limit, PointDist pointDist, SegmentDist segmentDist)
{
    if (from.empty() || path.empty())
        return -1.0;
    double worst = 0.0;
    for (const P& p : from) {
        double d = 0.0;
        if (cells) {
            d = pointDist(p, path[0]);
            if (std::isnan(d))
                d = HUGE_VAL;
            cells->Near(p, [&](std::size_t i) { d = std::min(d, segmentDist(path[i - 1], path[i], p)); });
        } else {
            d = PathDistance(path, p, pointDist, segmentDist);
        }
        // A point that is no number is near nothing: beyond any limit.
        if (limit > 0.0 && !(d <= limit))
            return limit;
        if (d > worst)
            worst = d;
    }
    return worst;
}

// The same between two polylines, filing the segments of `to` when the pair
// is long enough for it to pay.
template <class Poly, class PointDist, class SegmentDist>
double MaxVertexDistance(const Poly& from, const Poly& to, double limit, PointDist pointDist, SegmentDist segmentDist)
{
    using P = std::decay_t<decltype(to.points[0])>;
    SegmentCells<P> cells;
    const bool filed =
        limit > 0.0 && from.points.size() * to.points.size() > kFiledComparisons && cells.Build(to.points, limit);
    return MaxVertexDistanceTo(from.points, to.points, filed ? &cells : nullptr, limit, pointDist, segmentDist);
}

// Evenly spaced inner points so that no segment is longer than the step. The open form
// keeps the last point, which the segment walk alone would drop. A step that is not
// positive, or that would need more than kMaxSubdividePoints points, changes nothing.
template <class P>
bool SubdividePoints(std::vector<P>& points, double step, bool closing)
{
    if (!(step > 0.0))
        return false;
    const std::size_t n = points.size();
    if (n == 0)
        return true;
    const std::size_t segments = closing ? n : n - 1;
    auto innerCount = [&](std::size_t i, std::size_t& m) {
        const double len = points[i].Distance(points[(i + 1) % n]);
        m = 0;
        if (!(len > 0.0))
            return true;
        const double steps = std::ceil(len / step);
        if (!(steps <= static_cast<double>(kMaxSubdividePoints)))
            return false;
        m = static_cast<std::size_t>(steps);
        return true;
    };
    std::size_t total = closing ? 0 : 1;
    for (std::size_t i = 0; i < segments; ++i) {
        std::size_t m = 0;
        if (!innerCount(i, m))
            return false;
        total += m > 0 ? m : 1;
        if (total > kMaxSubdividePoints)
            return false;
    }
    std::vector<P> out;
    out.reserve(total);
    for (std::size_t i = 0; i < segments; ++i) {
        const P& a = points[i];
        const P& q = points[(i + 1) % n];
        out.push_back(a);
        std::size_t m = 0;
        innerCount(i, m);
        for (std::size_t j = 1; j < m; ++j) {
            const double f = static_cast<double>(j) / static_cast<double>(m);
            out.push_back(a * (1.0 - f) + q * f);
        }
    }
    if (!closing)
        out.push_back(points.back());
    points.swap(out);
    return true;
}

// Smoothing passes shared by CPolyline and CPolyline2d. Flat(p) drops z for the chord
// arithmetic, WithZ(mid, p) gives a candidate the height of its point and DistXY
// measures the restore limit in the plane.
template <class P, class Flat, class WithZ, class DistXY>
void SmoothPoints(std::vector<P>& points, double moveLimit, double restoreLimit, double factor, int passes,
                  Flat flat, WithZ withZ, DistXY distXY)
{
    const std::size_t n = points.size();
    if (n < 3)
        return;
    const std::vector<P> start = points;
    std::vector<double> ratio(n, 0.0);
    std::vector<P> candidate(n);
    for (int pass = 0; pass < passes; ++pass) {
        candidate.front() = points.front();
        candidate.back() = points.back();
        for (std::size_t j = 1; j + 1 < n; ++j) {
            const P prev = flat(points[j - 1]);
            const P cur = flat(points[j]);
            const P next = flat(points[j + 1]);
            const double d1 = cur.Distance(prev);
            const double d2 = cur.Distance(next);
            const double m = (d1 + d2) / 2.0;
            P mid = (next * (d1 / m) + prev * (d2 / m)) / 2.0;
            mid = withZ(mid + (cur - mid) * factor, points[j]);
            candidate[j] = points[j].Distance(mid) < moveLimit ? points[j] : mid;
            ratio[j] = mid.Distance(points[j]) / prev.Distance(next);
        }
        double total = 0.0;
        for (std::size_t k = 1; k + 1 < n; ++k) {
            if (ratio[k] > ratio[k - 1] && ratio[k] > ratio[k + 1] && distXY(start[k], candidate[k]) < restoreLimit) {
                total += points[k].Distance(candidate[k]);
                points[k] = candidate[k];
            }
        }
        if (total < moveLimit / 10000.0)
            break;
    }
}

}  // namespace bv::polyline_detail
