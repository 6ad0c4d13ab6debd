/*
 * Crosses straight passes with outlines and walks the crossings into zig-zag paths. Contours are
 * stored with an orientation that tells their role, copied into point lists, and met by the passes
 * in CrossPassesWithOutlines, which links a point of the pass with a point of the outline where
 * they meet. WalkPaths then goes along a pass to a crossing, changes to the outline through the
 * partner, follows it to the next crossing and changes back. The links are raw pointers and
 * iterators into the lists, so the lists must stay in place between crossing and walking.
 */
#include "ParallelPocketCore.h"

#include "bv/MemoryNeed.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "InternalCheck.h"
#include "bv/Exception.h"
#include "bv/progress.h"

namespace cam {

bool ScanLine::OnLine(const Point& p) const
{
    return std::fabs(Distance(p)) <= tolerance;
}

// The ends must lie strictly on opposite sides. An edge that ends on the line does not cross it;
// IntersectPlainPoints handles that case at the point itself.
bool ScanLine::Crosses(const Point& a, const Point& b) const
{
    return !OnLine(a) && !OnLine(b) && Distance(a) * Distance(b) < 0.0;
}

// Leaves the outputs untouched when it returns false. t is the fraction of the way from a to b:
// with a at 2, b at 6 and the line at 3 across, t = 0.25.
bool ScanLine::Intersection(const Point& a, const Point& b, Point& x, double& t, double& lineParam) const
{
    if (!Crosses(a, b) || std::fabs(Across(a) - Across(b)) <= tolerance)
        return false;
    t = (Across(start) - Across(a)) / (Across(b) - Across(a));
    x = a + (b - a) * t;
    lineParam = Param(x);
    return true;
}

// Must follow a sort, as WalkPaths finds a point's place through owner and self. Crossings are
// passed over in the count, so an outline's plain points keep their numbers however many crossings
// lie between them.
void RenumberPoints(PathPointList& list)
{
    int32_t number = 0;
    for (auto it = list.begin(); it != list.end(); ++it) {
        path_point& p = **it;
        p.owner = &list;
        p.self = it;
        if (!p.crossing)
            p.index = number++;
    }
}

namespace {

using Position = PathPointList::iterator;

void Link(path_point& a, path_point& b)
{
    a.partner = &b;
    b.partner = &a;
}

Position InsertPoint(PathPointList& list, Position before, std::shared_ptr<path_point> point)
{
    point->owner = &list;
    const Position it = list.insert(before, std::move(point));
    (*it)->self = it;
    return it;
}

// The plain points of an outline in order: crossings go in between them and
// never move them.
std::vector<Position> PlainPoints(PathPointList& outline)
{
    // The iterators are used after further inserts into the same list, which must therefore keep
    // them valid.
    std::vector<Position> ring;
    for (Position it = outline.begin(); it != outline.end(); ++it)
        if (!(*it)->crossing)
            ring.push_back(it);
    return ring;
}

// Where the sort by index, then param, would put a new crossing on the edge
// that starts at plain point i: after the edge's crossings that do not come
// later. They lie, sorted, between the edge's two plain points (the last
// edge's, at the end of the list), and the passes cross an edge in order
// along it, so the new one most often goes last.
Position SortedPlaceAfter(PathPointList& list, const std::vector<Position>& ring, std::size_t i, double param)
{
    // With crossings at 0.2, 0.5 and 0.8 on the edge, 0.9 goes to the end at once, and 0.3 is
    // placed before 0.5 by the scan below.
    const Position end = i + 1 < ring.size() ? ring[i + 1] : list.end();
    const Position last = std::prev(end);
    if (last == ring[i] || (*last)->param <= param)
        return end;
    auto it = std::next(ring[i]);
    while (it != end && (*it)->param <= param)
        ++it;
    return it;
}

// IntersectOutline for the plain points `candidates` (indices into ring, in
// increasing order): every plain point whose edge to the next one reaches
// the line, or more.
int IntersectPlainPoints(PathPointList& pass, PathPointList& outline, const ScanLine& line,
                         const std::vector<Position>& ring, const std::vector<std::size_t>& candidates)
{
    if (pass.size() < 2 || outline.size() < 3)
        return 0;
    // Inserting before the far end keeps the two pass ends outermost; the order between them is
    // left to the caller's SortPoints.
    const Position last = std::prev(pass.end());
    const int32_t passIndex = pass.front()->index;
    const std::size_t m = ring.size();
    int count = 0;
    for (const std::size_t i : candidates) {
        path_point& s = **ring[i];
        const path_point& next = **ring[(i + 1) % m];
        const path_point& prev = **ring[(i + m - 1) % m];
        const bool prevOn = line.OnLine(prev.pt);
        const bool sOn = line.OnLine(s.pt);
        const bool nextOn = line.OnLine(next.pt);
        // Inside a stretch that runs along the line nothing is linked; its two end points are,
        // since one neighbour of each is off the line.
        if (prevOn && sOn && nextOn)
            continue;
        // The outline only touches the line at s.
        if (sOn && !prevOn && !nextOn && !line.Crosses(next.pt, prev.pt))
            continue;
        // A corner exactly on the line becomes the pass point's partner itself, so nothing is
        // added to the outline. One that already has a partner is passed over, as a point holds a
        // single link.
        if (sOn && !s.partner) {
            auto t = std::make_shared<path_point>(s.pt, line.Param(s.pt));
            t->index = passIndex;
            Link(*t, s);
            InsertPoint(pass, last, std::move(t));
            ++count;
            continue;
        }
        Point x;
        double edgeParam = 0.0, lineParam = 0.0;
        if (!line.Crosses(s.pt, next.pt) || !line.Intersection(s.pt, next.pt, x, edgeParam, lineParam))
            continue;
        auto r = std::make_shared<path_point>(x, lineParam);
        r->index = passIndex;
        auto q = std::make_shared<path_point>(x, edgeParam);
        q->index = s.index;
        q->island = s.island;
        Link(*r, *q);
        const Position onPass = InsertPoint(pass, last, std::move(r));
        const Position onOutline = InsertPoint(outline, SortedPlaceAfter(outline, ring, i, edgeParam), std::move(q));
        CAM_CHECK((*onPass)->pt == (*onOutline)->pt, "**tpIt == **olIt");
        ++count;
    }
    return count;
}

}  // namespace

int IntersectOutline(PathPointList& pass, PathPointList& outline, const ScanLine& line)
{
    const std::vector<Position> ring = PlainPoints(outline);
    std::vector<std::size_t> all(ring.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return IntersectPlainPoints(pass, outline, line, ring, all);
}

// A pass is open and gives false at its ends; an outline is a ring and wraps round. The list must
// hold at least one point, or the wrap has nowhere to land.
bool AdvancePoint(PathPointList& list, bool isPass, PathPointList::iterator& it, bool forward)
{
    if (forward) {
        if (it == list.end()) {
            if (isPass)
                return false;
            it = list.begin();
        }
        if (++it == list.end()) {
            if (isPass)
                return false;
            it = list.begin();
        }
        return true;
    }
    if (it == list.begin()) {
        if (isPass)
            return false;
        it = list.end();
    }
    --it;
    return true;
}

// Starts at the first unvisited crossing in pass order and alternates between pass and outline
// until the way ends or comes to a visited point. Needs the lists as CrossPassesWithOutlines left
// them, with owner, self, partner, onPass and passForward set.
void WalkPaths(std::vector<PathPointList>& passes, std::vector<CPolyline>& paths, bv::progress* progress,
               SinglePointWalk rule)
{
    // A zig-zag walked whole may be every pass: the cancel is looked at
    // along the way, not only between paths.
    bool cancelled = false;
    const auto step = [progress, &cancelled] {
        if (progress && !progress->Step())
            cancelled = true;
    };
    // Visited marks are never taken back, so the search for the next start
    // resumes where the last one stopped.
    std::size_t passNumber = 0;
    Position cursor = passes.empty() ? Position{} : passes.front().begin();
    for (;;) {
        path_point* start = nullptr;
        while (passNumber < passes.size()) {
            for (; cursor != passes[passNumber].end(); ++cursor)
                if ((*cursor)->crossing && !(*cursor)->visited)
                    break;
            if (cursor != passes[passNumber].end()) {
                start = cursor->get();
                break;
            }
            if (++passNumber < passes.size())
                cursor = passes[passNumber].begin();
        }
        if (!start)
            return;

        CPolyline path;
        path.Add(start->pt);
        step();
        bool forward = start->passForward;
        path_point* c = start;
        for (;;) {
            if (cancelled)
                return;
            // Both halves of a crossing are marked, so the spot cannot start or carry another path
            // from either list.
            if (c->partner)
                c->partner->visited = true;
            c->visited = true;
            const bool onPass = c->onPass;
            // Taken from the pass and kept on the outline that follows. AppendContour turns outer
            // outlines and islands opposite ways, so forward after an even pass and backward after
            // an odd one both lead on towards the next pass.
            if (onPass)
                forward = c->passForward;
            CPolyline piece;
            Position it = c->self;
            path_point* reached = nullptr;
            bool failed = false;
            for (;;) {
                // A pass is walked in list order whichever way it travels, since odd passes were
                // built from the far end.
                if (!AdvancePoint(*c->owner, onPass, it, onPass || forward)) {
                    failed = true;
                    break;
                }
                reached = it->get();
                piece.Add(reached->pt);
                step();
                if (reached->partner)
                    break;
            }
            if (failed || reached->visited)
                break;
            path.Append(piece);
            // The partner lies at the same spot in the other list, and a piece begins after its
            // starting point, so the change adds no double point.
            c = reached->partner;
        }
        if (path.Size() > 1)
            paths.push_back(std::move(path));
        else if (rule == SinglePointWalk::EndWalk)
            return;
    }
}

// Works on copies turned by degrees and leaves the contours as they were. The sign of the
// orientation alone tells an island from an outer outline.
OutlineLists BuildOutlineLists(const std::vector<CPolyline>& contours, double degrees)
{
    OutlineLists result;
    result.lists.reserve(contours.size());
    for (const CPolyline& contour : contours) {
        const bool island = contour.Orientation() < 0;
        CPolyline turned(contour);
        for (int i = 0; i < turned.Size(); ++i) {
            if (degrees != 0.0)
                turned.At(i).RotateZDegrees(degrees);
            result.grownBox.Extend(turned.At(i));
        }
        result.lists.push_back(MakeOutlineList(turned, island));
        result.inputPoints += contour.Size();
        if (!island)
            result.outerPoints += contour.Size();
    }
    if (result.grownBox.IsValid()) {
        // One unit of margin on each side in X and Y puts the pass ends clear of the outlines: 0
        // to 10 becomes -1 to 11.
        const Point grow(1, 1, 0);
        result.grownBox.Extend(result.grownBox.GetMax() + grow);
        result.grownBox.Extend(result.grownBox.GetMin() - grow);
    }
    return result;
}

PathPointList MakeOutlineList(const CPolyline& polyline, bool island)
{
    PathPointList list;
    for (int i = 0; i < polyline.Size(); ++i) {
        auto p = std::make_shared<path_point>(polyline.At(i));
        p->island = island;
        list.push_back(std::move(p));
    }
    return list;
}

PathPointList MakePassList(const Point& start, const Point& end)
{
    PathPointList list;
    list.push_back(std::make_shared<path_point>(start));
    list.push_back(std::make_shared<path_point>(end));
    return list;
}

// A step-over of zero would keep the loops that make the passes from ending, so it is refused
// before they start.
void CheckStepover(double stepover, const char* caller)
{
    if (!std::isfinite(stepover) || stepover <= 0.0)
        throw bv::Exception(fmt::format("{}: the step-over must be a positive number, not {}", caller, stepover));
}

// Called before the passes are made, so their number goes to RequireMemory first: an extent of 100
// at a step-over of 0.5 is 200 passes. With a step-over of 0 only finiteness is checked.
void CheckPassCount(double along, double extent, double stepover, const char* caller)
{
    if (!std::isfinite(along) || !std::isfinite(extent))
        throw bv::Exception(fmt::format("{}: the outlines to clear have coordinates that are not finite", caller));
    if (stepover > 0.0) {
        const double passes = extent / stepover;
        bv::RequireMemory(passes * kZigZagBytesPerPass, "Clearing in zig-zag passes",
                          fmt::format("for {:.0f} passes of a step-over of {} mm", passes, stepover));
    }
}

namespace {

// The default is an empty range: with low 0 above high -1, a coordinate lies below low or above
// high whatever it is, so an outline without points is skipped.
struct Span {
    double low = 0.0;
    double high = -1.0;
};

// The outline's plain points reach across the lines between low and high; a
// pass outside that range can neither touch nor cross it.
Span AcrossSpan(const PathPointList& outline, const ScanLine& probe)
{
    Span span;
    bool first = true;
    for (const auto& p : outline) {
        const double c = probe.Across(p->pt);
        span.low = first ? c : std::min(span.low, c);
        span.high = first ? c : std::max(span.high, c);
        first = false;
    }
    return span;
}

}  // namespace

bool CrossPassesWithOutlines(std::vector<PathPointList>& passes, std::vector<PathPointList>& outlines,
                             bool horizontal, bv::progress* cancel)
{
    constexpr std::size_t kCancelEvery = 1024;
    ScanLine line;
    line.horizontal = horizontal;
    line.tolerance = 0.0;
    for (PathPointList& passList : passes)
        RenumberPoints(passList);
    // Passes in order across the lines (as both clearings make them) are
    // swept: each meets only the edges that reach it, found as the sweep
    // goes, instead of every point of the outline.
    bool ordered = true;
    // One step back in the order, possible with coordinates from a caller, turns the sweep off,
    // and the passes then test the whole outline.
    for (std::size_t k = 1; k < passes.size() && ordered; ++k)
        ordered = line.Across(passes[k - 1].front()->pt) <= line.Across(passes[k].front()->pt);
    for (PathPointList& outline : outlines) {
        RenumberPoints(outline);
        const Span span = AcrossSpan(outline, line);
        const std::vector<Position> ring = PlainPoints(outline);
        const std::size_t m = ring.size();
        // Each plain point's edge to the next, by the lower end of its reach across the lines.
        struct Reach {
            double low, high;
            std::size_t point;
        };
        std::vector<Reach> reaches;
        reaches.reserve(m);
        for (std::size_t i = 0; i < m; ++i) {
            const double a = line.Across((*ring[i])->pt), b = line.Across((*ring[(i + 1) % m])->pt);
            reaches.push_back({std::min(a, b), std::max(a, b), i});
        }
        std::stable_sort(reaches.begin(), reaches.end(), [](const Reach& x, const Reach& y) { return x.low < y.low; });
        std::vector<std::size_t> all(m), candidates;
        for (std::size_t i = 0; i < m; ++i)
            all[i] = i;
        std::vector<Reach> active;
        std::size_t entered = 0, seen = 0;
        for (PathPointList& pass : passes) {
            if (cancel && ++seen % kCancelEvery == 0 && cancel->IsCancelled())
                return false;
            line.start = pass.front()->pt;
            line.end = pass.back()->pt;
            const double c = line.Across(line.start);
            if (c < span.low || c > span.high)
                continue;
            if (ordered) {
                // Edges enter when their low end is reached and leave once their high end is
                // passed. An edge from 2 to 6 is taken up by a pass at 3, kept at 6 and dropped at
                // 9.
                while (entered < reaches.size() && reaches[entered].low <= c)
                    active.push_back(reaches[entered++]);
                std::size_t kept = 0;
                for (const Reach& r : active)
                    if (!(r.high < c))
                        active[kept++] = r;
                active.resize(kept);
                candidates.clear();
                for (const Reach& r : active)
                    candidates.push_back(r.point);
                // Back to outline order, which IntersectPlainPoints expects; the sweep had them by
                // low end.
                std::sort(candidates.begin(), candidates.end());
            }
            RenumberPoints(pass);
            if (IntersectPlainPoints(pass, outline, line, ring, ordered ? candidates : all) > 0)
                SortPoints(pass);
            RenumberPoints(pass);
        }
        // Crossings went in at their sorted place; only their positions need setting.
        RenumberPoints(outline);
    }
    for (std::size_t k = 0; k < passes.size(); ++k)
        for (auto& p : passes[k]) {
            p->onPass = true;
            // Parity follows the place in the vector, so whoever makes the passes must alternate
            // their direction from the first on.
            p->passForward = k % 2 == 0;
        }
    return !(cancel && cancel->IsCancelled());
}

void AppendContour(std::vector<CPolyline>& contours, const CPolyline& outline, bool island, bool dropShort)
{
    CPolyline copy(outline);
    copy.Simplify(1e-8);
    if (dropShort && copy.Size() < 3)
        return;
    const int orientation = copy.Orientation();
    // A contour turned the wrong way for its role is reversed: positive for outer, negative for
    // island. BuildOutlineLists reads the role back from that sign, and WalkPaths needs it for its
    // direction along the outline.
    if (island ? orientation > 0 : orientation < 0)
        copy.Reverse();
    contours.push_back(std::move(copy));
}

void AppendClosedContours(const std::vector<CPolyline>& contours, std::vector<CPolyline>& paths)
{
    for (const CPolyline& contour : contours) {
        CPolyline closed(contour);
        // A contour that already repeats its first point at the end gets no second copy, and an
        // empty one stays empty.
        if (closed.Size() > 0 && !closed.First().IsIdentical(closed.Last()))
            closed.Add(Point(closed.First()));
        paths.push_back(std::move(closed));
    }
}

}  // namespace cam
