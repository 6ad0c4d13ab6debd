#include "camlib/NearCopies.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bv/PolylineReach.h"
#include "bv/progress.h"

namespace {

// The filed segments of kept outlines, each made once and kept while it is
// among the most recently measured against: a list of near copies compares
// an outline with those that follow it closely, and refiling it for every
// comparison made the check quadratic. Kept for every outline they would
// cost several times the drawing, so they are held within a share of its
// points.
class ReachCache {
public:
    ReachCache(const std::vector<CPolyline>& kept, const std::vector<double>& reaches, std::size_t mostPoints)
        : kept_(kept), reaches_(reaches), mostPoints_(mostPoints)
    {
    }

    const CPolylineReach& Of(std::size_t k, NearCopyWork* work)
    {
        ++clock_;
        const auto found = reach_.find(k);
        if (found != reach_.end()) {
            found->second.used = clock_;
            return *found->second.reach;
        }
        const auto points = static_cast<std::size_t>(kept_[k].Size());
        while (!reach_.empty() && points_ + points > mostPoints_) {
            const auto oldest = std::min_element(reach_.begin(), reach_.end(), [](const auto& a, const auto& b) {
                return a.second.used < b.second.used;
            });
            points_ -= static_cast<std::size_t>(kept_[oldest->first].Size());
            reach_.erase(oldest);
        }
        if (work)
            ++work->reachBuilds;
        points_ += points;
        Entry& entry = reach_[k];
        entry.reach = std::make_unique<CPolylineReach>(kept_[k], reaches_[k]);
        entry.used = clock_;
        return *entry.reach;
    }

private:
    struct Entry {
        std::unique_ptr<CPolylineReach> reach;
        std::size_t used = 0;
    };
    const std::vector<CPolyline>& kept_;
    const std::vector<double>& reaches_;
    std::size_t mostPoints_, points_ = 0, clock_ = 0;
    std::map<std::size_t, Entry> reach_;
};

// The share of a drawing's points whose filed segments are kept at once.
constexpr std::size_t kReachShare = 8;

enum class Within { kYes, kNo, kUnknown };

// The points of an outline a copy must reach: its vertices, which lie on its
// curves, and the middles of its segments, which lie off them by the
// segment's stray (a straight side has no vertex but its ends, and a side
// drawn beside it must be told along its length). Point 2j is vertex j,
// point 2j + 1 the middle of segment j.
Point OutlinePoint(const std::vector<Point>& ring, std::size_t k)
{
    const Point& a = ring[k / 2];
    if (k % 2 == 0)
        return a;
    const Point& b = ring[k / 2 + 1];
    return Point(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2, 0.0);
}

double OwnStray(const CutStray& stray, std::size_t k) { return k % 2 == 0 ? 0.0 : stray.At(k / 2); }

std::size_t OutlinePoints(const std::vector<Point>& ring) { return ring.empty() ? 0 : 2 * ring.size() - 1; }

// Whether every point of `from` lies within the tolerance and the strays of
// the two outlines there of a segment of `to`, as the filed measure would
// say. Near copies run alongside each other, so each point's segment is
// looked for beside the last point's; a point with none there is measured
// against every segment, and after a few such points the answer is left to
// the filed measure (kUnknown). Filing an outline costs far more than walking
// two together, and most outlines measured are copies.
Within WithinAlongside(const std::vector<Point>& from, const CutStray& fromStray, const std::vector<Point>& to,
                       const CutStray& toStray, double tolerance)
{
    if (from.empty() || to.size() < 2)
        return Within::kUnknown;
    const auto segments = static_cast<std::ptrdiff_t>(to.size() - 1);
    // How far the point lies beyond what segment i and its own stray allow.
    const auto distance = [&](std::ptrdiff_t i, const Point& p, double own) {
        const auto at = static_cast<std::size_t>(i);
        return PointSegmentDistanceXY(to[at], to[at + 1], p) - toStray.At(at) - own;
    };
    constexpr std::ptrdiff_t kBeside = 8;
    constexpr int kMostSearches = 8;
    std::ptrdiff_t at = -1;
    int searches = 0;
    for (std::size_t k = 0; k < OutlinePoints(from); ++k) {
        const Point p = OutlinePoint(from, k);
        const double own = OwnStray(fromStray, k);
        bool found = false;
        for (std::ptrdiff_t step = 0; at >= 0 && step <= 2 * kBeside && !found; ++step) {
            const std::ptrdiff_t offset = step % 2 == 1 ? (step + 1) / 2 : -(step / 2);
            const std::ptrdiff_t i = ((at + offset) % segments + segments) % segments;
            if (distance(i, p, own) < tolerance) {
                at = i;
                found = true;
            }
        }
        if (found)
            continue;
        if (++searches > kMostSearches)
            return Within::kUnknown;
        double nearest = HUGE_VAL;
        for (std::ptrdiff_t i = 0; i < segments; ++i) {
            const double d = distance(i, p, own);
            if (d < nearest) {
                nearest = d;
                at = i;
            }
        }
        if (!(nearest < tolerance))
            return Within::kNo;
    }
    return Within::kYes;
}

// How much an outline encloses and how long it is, as a closed ring whatever
// its direction.
struct RingSize {
    double area = 0, length = 0;
};

RingSize RingSizeOf(const CPolyline& outline)
{
    RingSize size;
    const auto& p = outline.points;
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        twice += (a.x - p[0].x) * (b.y - p[0].y) - (b.x - p[0].x) * (a.y - p[0].y);
        size.length += a.DistanceXY(b);
    }
    size.area = std::fabs(twice) / 2;
    return size;
}

// Near copies of one outline part by a wobble, or by a curve flattened twice
// in two ways: on average they lie far closer together than the tolerance.
// The sides of a stroke, a ring or a letter lie a stroke's width apart all
// along, which the difference of their areas over their length tells.
constexpr double kMostMeanGapShare = 0.5;
// A shape within the tolerance of a much shorter one (a small ring within
// another) is no copy of it however close their areas come.
constexpr double kMostLengthShare = 0.125;

// Each of two cuts of one curve encloses the curve's area within its stray
// along its length, on either side of it.
bool AboutTheSameSize(const RingSize& a, const RingSize& b, double tolerance, double strays)
{
    const double meanLength = (a.length + b.length) / 2;
    return std::fabs(a.area - b.area) <= (kMostMeanGapShare * tolerance + strays) * meanLength &&
           std::fabs(a.length - b.length) <= kMostLengthShare * std::max(a.length, b.length);
}

// The stray of list[i], taken from `strays` (none past its end) and settled.
CutStray TakeStray(std::vector<CutStray>& strays, std::size_t i)
{
    if (i >= strays.size())
        return CutStray();
    CutStray stray = std::move(strays[i]);
    stray.Settle();
    return stray;
}

// The same by the filed measure, `to` filed for the farthest any point may lie
// from it.
bool WithinFiled(const CPolylineReach& to, const CutStray& toStray, const CPolyline& from, const CutStray& fromStray,
                 double tolerance)
{
    CPolyline points;
    points.points.reserve(OutlinePoints(from.points));
    for (std::size_t k = 0; k < OutlinePoints(from.points); ++k)
        points.points.push_back(OutlinePoint(from.points, k));
    const double beyond = to.MaxDistanceXYBeyondFrom(
        points, [&toStray](std::size_t i) { return toStray.At(i); },
        [&fromStray](std::size_t k) { return OwnStray(fromStray, k); });
    return beyond >= 0 && beyond < tolerance;
}

}  // namespace

void CutStray::Settle()
{
    if (!(most > 0.0 && most < HUGE_VAL))
        most = 0.0;
    if (segments.empty())
        return;
    float largest = 0.0f, least = HUGE_VALF;
    for (float& s : segments) {
        if (!(s > 0.0f && s < HUGE_VALF))
            s = 0.0f;
        largest = std::max(largest, s);
        least = std::min(least, s);
    }
    most = largest;
    if (least == largest)
        segments.clear();
}

std::size_t RemoveNearDuplicatePolylines(std::vector<CPolyline>& list, double tolerance,
                                         const std::shared_ptr<bv::progress>& progress, NearCopyWork* work)
{
    std::vector<CutStray> none;
    return RemoveNearCopiesOfCutOutlines(list, none, tolerance, progress, work);
}

std::size_t RemoveNearCopiesOfCutOutlines(std::vector<CPolyline>& list, std::vector<CutStray>& strays,
                                          double tolerance, const std::shared_ptr<bv::progress>& progress,
                                          NearCopyWork* work, std::size_t toldApart)
{
    if (!(tolerance > 0)) {
        strays.resize(list.size());
        return 0;
    }
    double mostStray = 0;
    for (std::size_t i = 0; i < std::min(list.size(), strays.size()); ++i) {
        strays[i].Settle();
        mostStray = std::max(mostStray, strays[i].most);
    }
    // Two outlines within reach of each other have box corners within it
    // too, so the kept ones are filed by their box's lower corner in cells of
    // the farthest reach, and only those in the neighbouring cells are
    // measured.
    const double cell = tolerance + mostStray;
    using Cell = std::pair<long long, long long>;
    const auto cellOf = [cell](double x, double y) {
        const auto index = [cell](double v) {
            return static_cast<long long>(std::clamp(std::floor(v / cell), -1e15, 1e15));
        };
        return Cell(index(x), index(y));
    };
    std::map<Cell, std::vector<std::size_t>> cells;
    std::vector<CPolyline> kept;
    kept.reserve(list.size());  // never moves: the cached reaches refer to the kept outlines
    std::vector<BoundingBox> boxes;
    std::vector<RingSize> sizes;
    // How far each kept outline's chords stray from its curves, and how far
    // a point may lie from it and still be on it.
    std::vector<CutStray> keptStrays;
    std::vector<double> reaches, filedLimits;
    filedLimits.reserve(list.size());
    std::size_t points = 0, largest = 0;
    for (const CPolyline& outline : list) {
        points += static_cast<std::size_t>(outline.Size());
        largest = std::max(largest, static_cast<std::size_t>(outline.Size()));
    }
    ReachCache reachOf(kept, filedLimits, std::max(largest, points / kReachShare));
    const auto near = [](const BoundingBox& a, const BoundingBox& b, double within) {
        return std::fabs(a.min.x - b.min.x) <= within && std::fabs(a.min.y - b.min.y) <= within &&
               std::fabs(a.max.x - b.max.x) <= within && std::fabs(a.max.y - b.max.y) <= within;
    };
    // Outlines are compared as rings. A polyline whose last point is not its
    // first (a path's starts past its first point and ends on it) lacks the
    // segment that closes it, and two copies of one outline, flattened in two
    // ways, then lack different pieces: the closing point is added while the
    // outline is compared and taken off again after.
    std::vector<bool> closedHere;
    std::size_t done = 0;
    for (std::size_t index = 0; index < list.size(); ++index) {
        CPolyline& candidate = list[index];
        if (progress && ++done % 256 == 0)
            progress->CheckCancel();
        // A point of an outline cut from a curve lies on the curve; a copy
        // cut elsewhere reaches it within its own cut's stray.
        CutStray cut = TakeStray(strays, index);
        const double stray = cut.most;
        const double reach = tolerance + stray;
        // A segment's middle lies off its curve by its own stray too.
        const double filedLimit = reach + mostStray;
        const bool closing = candidate.Size() >= 2 && !(candidate.First() == candidate.Last());
        if (closing)
            candidate.Add(candidate.First());
        const BoundingBox box = candidate.GetBoundingBox();
        // An outline with a point that is no number is no copy of anything.
        const bool finite = std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
                            std::isfinite(box.max.y);
        const RingSize size = RingSizeOf(candidate);
        bool duplicate = false;
        std::unique_ptr<CPolylineReach> candidateReach;
        const Cell home = cellOf(box.min.x, box.min.y);
        const bool compared = index >= toldApart;
        for (long long dx = -1; compared && finite && dx <= 1 && !duplicate; ++dx) {
            for (long long dy = -1; dy <= 1 && !duplicate; ++dy) {
                const auto found = cells.find(Cell(home.first + dx, home.second + dy));
                if (found == cells.end())
                    continue;
                for (std::size_t k : found->second) {
                    if (!near(boxes[k], box, std::max(reach, reaches[k])))
                        continue;
                    if (work)
                        ++work->comparisons;
                    if (!AboutTheSameSize(sizes[k], size, tolerance, stray + keptStrays[k].most))
                        continue;
                    // Both ways: a small shape touching a larger outline is no copy of it.
                    const Within there =
                        WithinAlongside(kept[k].points, keptStrays[k], candidate.points, cut, tolerance);
                    if (there == Within::kNo)
                        continue;
                    if (there == Within::kUnknown) {
                        if (!candidateReach) {
                            candidateReach = std::make_unique<CPolylineReach>(candidate, filedLimit);
                            if (work)
                                ++work->reachBuilds;
                        }
                        if (!WithinFiled(*candidateReach, cut, kept[k], keptStrays[k], tolerance))
                            continue;
                    }
                    Within back = WithinAlongside(candidate.points, cut, kept[k].points, keptStrays[k], tolerance);
                    if (back == Within::kUnknown)
                        back = WithinFiled(reachOf.Of(k, work), keptStrays[k], candidate, cut, tolerance)
                                   ? Within::kYes
                                   : Within::kNo;
                    if (back == Within::kYes) {
                        duplicate = true;
                        break;
                    }
                }
            }
        }
        if (duplicate)
            continue;
        if (finite)
            cells[home].push_back(kept.size());
        candidateReach.reset();  // it refers to the candidate, which moves
        kept.push_back(std::move(candidate));
        boxes.push_back(box);
        sizes.push_back(size);
        keptStrays.push_back(std::move(cut));
        reaches.push_back(reach);
        filedLimits.push_back(filedLimit);
        closedHere.push_back(closing);
    }
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (closedHere[k])
            kept[k].Trim(kept[k].Size() - 1);
    const std::size_t dropped = list.size() - kept.size();
    list = std::move(kept);
    strays = std::move(keptStrays);
    return dropped;
}

