/*
 * Reorders segments, each with a start, an end and an id, so that the moves between them cost
 * less. calculate() measures the travel, lets Optimise() pick the cheapest of several greedy
 * orders built by GreedyFrom(), and logs the change. OrderPathGroups() applies this to whole
 * groups of paths: it reduces each group to one segment whose id is the group's index, then
 * rebuilds the group list from the ids in their new order.
 */
#include "camlib/SimpleLinker.h"

#include <spdlog/spdlog.h>

#include "bv/Polyline2d.h"
#include "bv/progress.h"

namespace cam {

namespace {

// More segments than this make the tries from every start too slow (they
// cost the cube of the count): one greedy order from the first is taken.
constexpr std::size_t kMaxTries = 2000;

const Point2d& Entry(const SimpleLinker::Segment& s) { return s.reversed ? s.end : s.start; }
const Point2d& Exit(const SimpleLinker::Segment& s) { return s.reversed ? s.start : s.end; }

} // namespace

void SimpleLinker::AddSegment(const Point2d& start, const Point2d& end, int id)
{
    segments.push_back({start, end, id, false});
}

void SimpleLinker::AddSegment(const Point& start, const Point& end, int id)
{
    AddSegment(Point2d(start.x, start.y), Point2d(end.x, end.y), id);
}

// Squared distance with x weighted by factor; no root is needed to compare moves. Because squares
// are summed, an order with even moves wins: with factor 1, moves of 3 and 3 cost 18, moves of 1
// and 5 cost 26, though both travel 6.
double SimpleLinker::Cost(const Point2d& exit, const Point2d& entry) const
{
    const double dx = factor * (entry.x - exit.x);
    const double dy = entry.y - exit.y;
    return dx * dx + dy * dy;
}

double SimpleLinker::Cost(const std::vector<Segment>& order) const
{
    double sum = 0.0;
    for (std::size_t i = 1; i < order.size(); ++i)
        sum += Cost(Exit(order[i - 1]), Entry(order[i]));
    return sum;
}

double SimpleLinker::RawTravel(const std::vector<Segment>& order)
{
    double sum = 0.0;
    for (std::size_t i = 1; i < order.size(); ++i)
        sum += order[i - 1].end.Distance(order[i].start);
    return sum;
}

bool SimpleLinker::Cancelled() const { return cancel && cancel->IsCancelled(); }

// Starts with segment first, which must be a valid index, and keeps appending the cheapest
// remaining one. It works on a copy and swaps it in at the end, so a cancelled run returns false
// with order untouched.
bool SimpleLinker::GreedyFrom(std::vector<Segment>& order, std::size_t first) const
{
    std::vector<Segment> input = order;
    for (Segment& s : input)
        s.reversed = false;
    std::vector<Segment> result;
    result.reserve(input.size());
    result.push_back(input[first]);
    input.erase(input.begin() + static_cast<std::ptrdiff_t>(first));
    while (!input.empty()) {
        if (Cancelled())
            return false;
        const Point2d from = Exit(result.back());
        std::size_t best = 0;
        bool bestReversed = false;
        double bestCost = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i) {
            const double forward = Cost(from, input[i].start);
            // The first candidate seeds bestCost; after that only a strictly lower cost wins, so
            // ties go to the earlier segment.
            if (i == 0 || forward < bestCost) {
                best = i;
                bestReversed = false;
                bestCost = forward;
            }
            if (allowReverse) {
                const double backward = Cost(from, input[i].end);
                // Reversing must also beat the segment's own forward cost, so a tie keeps the
                // direction. From (0,0) with factor 1, a segment (5,0) to (1,0) costs 25 forward
                // and 1 backward, and is taken reversed.
                if (backward < bestCost && backward < forward) {
                    best = i;
                    bestReversed = true;
                    bestCost = backward;
                }
            }
        }
        result.push_back(input[best]);
        result.back().reversed = bestReversed;
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(best));
    }
    order.swap(result);
    return true;
}

void SimpleLinker::Optimise()
{
    if (segments.empty())
        return;
    for (Segment& s : segments)
        s.reversed = false;
    if (segments.size() > kMaxTries) {
        GreedyFrom(segments, 0);
        return;
    }
    // The given order is the first candidate, so the tries can only replace it with a cheaper one.
    std::vector<Segment> best = segments;
    double bestCost = Cost(best);
    std::vector<Segment> trial;
    for (std::size_t s = 1; s < segments.size(); ++s) {
        // Each try starts from the given order, which keeps s pointing at a different first
        // segment every time.
        trial = segments;
        // best is swapped in only after the last try, so on cancel the segments stay in their
        // given order.
        if (!GreedyFrom(trial, s))
            return;
        const double c = Cost(trial);
        if (c < bestCost) {
            bestCost = c;
            best.swap(trial);
        }
    }
    segments.swap(best);
}

void SimpleLinker::calculate()
{
    if (segments.size() < 2)
        return;
    const double before = RawTravel(segments);
    Optimise();
    const double after = RawTravel(segments);
    if (segments.size() >= 3)
        spdlog::info("cam::SimpleLinker::calculate({}) - {:.1f}%, -> {:.1f}", segments.size(), 100.0 * after / before,
                     before - after);
}

} // namespace cam

namespace {

// The first point of a group's first path and the last of its last; false for
// a group without points (empty paths have no ends to travel to).
bool GroupEnds(const std::vector<CPolyline2d>& group, Point2d& start, Point2d& end)
{
    const CPolyline2d* first = nullptr;
    const CPolyline2d* last = nullptr;
    for (const CPolyline2d& path : group) {
        if (path.points.empty())
            continue;
        if (!first)
            first = &path;
        last = &path;
    }
    if (!first)
        return false;
    start = first->First();
    end = last->Last();
    return true;
}

} // namespace

// Drops groups without points, reorders the rest in place and returns the new travel divided by
// the old: 0.75 means a quarter less. With no travel to begin with, it returns 0 instead of
// dividing by zero.
double OrderPathGroups(std::vector<std::vector<CPolyline2d>>& groups, bv::progress* cancel)
{
    cam::SimpleLinker linker(0);
    linker.cancel = cancel;
    std::vector<std::vector<CPolyline2d>> kept;
    kept.reserve(groups.size());
    for (auto& g : groups) {
        Point2d start, end;
        if (!GroupEnds(g, start, end))
            continue;
        // The id must be the index the group is about to get in kept, so it is read before the
        // push_back.
        linker.AddSegment(start, end, static_cast<int>(kept.size()));
        kept.push_back(std::move(g));
    }
    // From here groups holds the kept ones, and the segment ids index into it.
    groups.swap(kept);

    const double before = cam::SimpleLinker::RawTravel(linker.segments);
    linker.calculate();
    const double after = cam::SimpleLinker::RawTravel(linker.segments);

    std::vector<std::vector<CPolyline2d>> ordered;
    ordered.reserve(groups.size());
    for (int i = 0; i < linker.Size(); ++i)
        ordered.push_back(std::move(groups[static_cast<std::size_t>(linker.GetId(i))]));
    groups.swap(ordered);
    return before == 0.0 ? 0.0 : after / before;
}
