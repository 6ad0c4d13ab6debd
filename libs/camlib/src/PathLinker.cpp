/*
 * Joins toolpath pieces into longer chains so that the tool lifts less often. Added paths wait in
 * pending; Link repeatedly picks the pending start nearest to the end of a recent chain, and Place
 * either ties that path on with a link method or opens a new chain in linked. Output runs Link on
 * the paths, then feeds the chains back through it as if they were paths, and writes what results
 * between rapids, plunges and retracts. Paths keep their direction: an end is matched with a
 * start, and nothing is turned round.
 */
#include "camlib/PathLinker.h"

#include <cmath>

#include "InternalCheck.h"
#include "PendingStartIndex.h"
#include "bv/Polyline.h"
#include "bv/progress.h"

namespace {

bool IsFinite(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Below this many pending paths a plain scan is as quick as the index.
constexpr std::size_t kIndexFrom = 48;

} // namespace

void PathLinker::AddLinkMethod(std::shared_ptr<link_method> method)
{
    methods.push_back(std::move(method));
}

void PathLinker::AddPath(const CPolyline& path)
{
    if (path.Empty())
        return;
    pending.push_back({path.First(), path.Last(), {MakeMultiLinearMove(path)}});
}

void PathLinker::AddPath(std::vector<Pointf>&& points)
{
    if (points.empty())
        return;
    // Both ends are copied out here because the next statement moves the vector away.
    const Point start(points.front()), end(points.back());
    pending.push_back({start, end, {std::make_shared<CMultiLinearMove>(std::move(points))}});
}

// Linking looks at start and end alone, never into the moves, so they must be where the moves
// really begin and finish.
void PathLinker::AddPath(const MoveList& moves, const Point& start, const Point& end)
{
    pending.push_back({start, end, moves});
}

// Methods are tried in the order they were added and the first to succeed wins. If none does, the
// path is moved out of pending to the back of linked, so Link can tell the outcome from whether
// linked grew.
void PathLinker::Place(std::size_t chain, std::size_t path)
{
    Entry& c = linked[chain];
    Entry& p = pending[path];
    CPolyline link;
    bool joined = false;
    for (const auto& method : methods) {
        if (method->Link(c.end, p.start, link)) {
            joined = true;
            break;
        }
        link.Clear();
    }
    if (!joined) {
        linked.push_back(std::move(p));
        return;
    }
    // The chain's moves already stop at c.end and the path's begin at p.start, so a link A, M, B
    // is cut to M, which keeps repeated points out of the toolpath.
    if (!link.Empty() && link.First() == c.end)
        link.points.erase(link.points.begin());
    if (!link.Empty() && link.Last() == p.start)
        link.points.pop_back();
    c.moves.push_back(MakeMultiLinearMove(link));
    c.moves.insert(c.moves.end(), p.moves.begin(), p.moves.end());
    c.end = p.end;
}

void PathLinker::Link()
{
    if (pending.empty())
        return;
    if (linked.empty()) {
        linked.push_back(std::move(pending.front()));
        pending.erase(pending.begin());
    }
    // pending keeps its size until Compact runs, so one number means the same path in starts,
    // alive and the index throughout the loop.
    const std::size_t n = pending.size();
    std::vector<Point> starts;
    starts.reserve(n);
    bool finite = true;
    for (const Entry& e : pending) {
        starts.push_back(e.start);
        finite = finite && IsFinite(e.start) && IsFinite(e.end);
    }
    for (const Entry& e : linked)
        finite = finite && IsFinite(e.end);
    // Distances that are not numbers would not order; those take the plain scan.
    std::unique_ptr<PendingStartIndex> index;
    if (finite && n >= kIndexFrom)
        index = std::make_unique<PendingStartIndex>(starts);

    std::vector<char> alive(n, 1);
    // Placed paths leave pending however this ends (a link method may throw).
    struct Compact {
        std::vector<Entry>& pending;
        std::vector<char>& alive;
        ~Compact()
        {
            std::size_t k = 0;
            for (std::size_t j = 0; j < pending.size(); ++j)
                if (alive[j]) {
                    if (k != j)
                        pending[k] = std::move(pending[j]);
                    ++k;
                }
            pending.resize(k);
        }
    } compact{pending, alive};

    const std::size_t window = static_cast<std::size_t>(lookBack < 1 ? 1 : lookBack);
    // With the index, each chain's nearest pending start stays known until
    // that path is placed or the chain's end moves: most placements then ask
    // the index once or twice instead of once per competing chain.
    struct Nearest {
        int path = -1;
        double distance = 0.0;
    };
    std::vector<Nearest> nearest;
    for (std::size_t left = n; left > 0; --left) {
        if (Cancelled())
            break;
        // With a window of 3 and 5 chains, first is 2 and chains 2 to 4 compete. Chains are only
        // added here, so one that has left the window does not return during this call.
        const std::size_t first = linked.size() > window ? linked.size() - window : 0;
        bool found = false;
        std::size_t bestChain = 0, bestPath = 0;
        double bestDistance = 0.0;
        if (index)
            nearest.resize(linked.size());
        for (std::size_t c = first; c < linked.size(); ++c) {
            const Point& end = linked[c].end;
            if (index) {
                Nearest& known = nearest[c];
                // If chains 0 and 1 both know path 7 as nearest and chain 1 takes it, alive[7]
                // becomes 0 and chain 0 asks again.
                if (known.path < 0 || !alive[static_cast<std::size_t>(known.path)])
                    known.path = index->Nearest(end, known.distance);
                if (!found || known.distance < bestDistance) {
                    found = true;
                    bestChain = c;
                    bestPath = static_cast<std::size_t>(known.path);
                    bestDistance = known.distance;
                }
                continue;
            }
            for (std::size_t j = 0; j < n; ++j) {
                if (!alive[j])
                    continue;
                const double d = end.DistanceSquared(starts[j]);
                if (!found || d < bestDistance) {
                    found = true;
                    bestChain = c;
                    bestPath = j;
                    bestDistance = d;
                }
            }
        }
        // A NaN distance taken first would stay the best, since no comparison with it is true, and
        // it fails this check for the same reason.
        CAM_CHECK(bestDistance >= 0, "bestDistance >= 0");
        if (steps)
            steps->Step();
        const std::size_t chains = linked.size();
        Place(bestChain, bestPath);
        alive[bestPath] = 0;
        if (index) {
            index->Remove(static_cast<int>(bestPath));
            if (linked.size() == chains)
                nearest[bestChain].path = -1;  // its end moved
        }
    }
    isLinked = false;
}

void PathLinker::Output(MoveList& moves, int)
{
    if (!pending.empty())
        Link();
    if (!isLinked) {
        // The second round gives chains that had left the window another chance to be continued.
        // isLinked keeps a repeated Output from doing it again until Link has placed new paths.
        pending.swap(linked);
        linked.clear();
        Link();
        isLinked = true;
    }
    if (Cancelled())
        return;
    for (const Entry& chain : linked) {
        moves.push_back(std::make_shared<CXYRapidMove>(Pointf(chain.start)));
        moves.push_back(std::make_shared<CPlungeMove>(chain.start.z));
        moves.insert(moves.end(), chain.moves.begin(), chain.moves.end());
        moves.push_back(std::make_shared<CRetractMove>());
    }
}

bool PathLinker::Cancelled() const { return cancel && cancel->IsCancelled(); }

void PathLinker::Clear()
{
    pending.clear();
    linked.clear();
    isLinked = false;
}
