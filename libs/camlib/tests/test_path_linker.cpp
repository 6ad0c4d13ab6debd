/*
 * Checks how paths are gathered into chains that are cut without lifting, and which moves are
 * written for them. Link places pending paths one at a time: it picks the closest pair of chain
 * end and path start, and a link method decides whether the path joins that chain or begins a new
 * one. Chains stay in the linker between calls, so several tests link in stages to control which
 * chains exist when a path arrives. Output places what is still pending and runs a second pass
 * over the chains before writing. A plain scan serves as the reference for many random paths.
 */
#include <gtest/gtest.h>

#include <random>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/PathLinker.h"
#include "cl_test_support.h"
#include "linker_test_support.h"

using cltest::Line;
using cltest::MoveTexts;

namespace {

std::vector<std::string> Output(PathLinker& linker)
{
    MoveList moves;
    linker.Output(moves);
    return MoveTexts(moves);
}

// A short path along X from (x, y) at height z.
CPolyline Dash(double x, double y, double z = 0.0)
{
    return Line({Point(x, y, z), Point(x + 1, y, z)});
}

} // namespace

TEST(PathLinker, NoPathsWriteNothing)
{
    PathLinker linker;
    linker.AddLinkMethod(MakeDirectLinker(5, -1));
    EXPECT_TRUE(Output(linker).empty());
    linker.AddPath(CPolyline());  // an empty polyline is no path
    EXPECT_TRUE(Output(linker).empty());
}

TEST(PathLinker, WithoutMethodsEachPathIsAChainInGreedyOrder)
{
    // From the first path's end at (10, 0, 1), the start (12, 0, 3) has a squared distance of 8
    // and (50, 0, 2) one of 1601, so the third path is placed before the second. With no method to
    // link them, each path gets its own approach and Retract.
    PathLinker linker;
    linker.AddPath(Line({Point(0, 0, 1), Point(10, 0, 1)}));
    linker.AddPath(Line({Point(50, 0, 2), Point(60, 0, 2)}));
    linker.AddPath(Line({Point(12, 0, 3), Point(20, 5, 3)}));
    const std::vector<std::string> expected = {
        "RapidXY 0 0 1",   "Plunge 1",         "Linear 0 0 1",  "Linear 10 0 1", "Retract",
        "RapidXY 12 0 3",  "Plunge 3",         "Linear 12 0 3", "Linear 20 5 3", "Retract",
        "RapidXY 50 0 2",  "Plunge 2",         "Linear 50 0 2", "Linear 60 0 2", "Retract",
    };
    EXPECT_EQ(Output(linker), expected);
    // Output again without new paths: the same chains once more.
    EXPECT_EQ(Output(linker), expected);
}

TEST(PathLinker, TouchingPathsJoinWithAnEmptyLink)
{
    PathLinker linker;
    linker.AddLinkMethod(MakeDirectLinker(5, -1));
    linker.AddPath(Line({Point(0, 0, 0), Point(10, 0, 0)}));
    linker.AddPath(Line({Point(10, 0, 0), Point(10, 10, 0)}));
    MoveList moves;
    linker.Output(moves);
    // Rapid, plunge, first path, link, second path, retract: a link is a move of its own even
    // without points, which is why moves[3] exists.
    ASSERT_EQ(moves.size(), 6u);
    auto link = std::dynamic_pointer_cast<CMultiLinearMove>(moves[3]);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->points.empty());
    // The shared point (10, 0, 0) appears twice, as the end of the first path and as the start of
    // the second.
    EXPECT_EQ(MoveTexts(moves), (std::vector<std::string>{"RapidXY 0 0 0", "Plunge 0", "Linear 0 0 0",
                                                           "Linear 10 0 0", "Linear 10 0 0", "Linear 10 10 0",
                                                           "Retract"}));
}

TEST(PathLinker, ALinkKeepsItsInnerPoints)
{
    PathLinker linker;
    linker.AddLinkMethod(MakeDirectLinker(5, -1));
    linker.AddPath(Line({Point(0, 0, 0), Point(10, 0, 0)}));
    linker.AddPath(Line({Point(13, 0, 0), Point(20, 0, 0)}));
    // The gap of 3 is within the 5 allowed, so no Retract comes between the paths. The text holds
    // just their own four points: the move from 10 to 13 is made by going to the second path's
    // start.
    EXPECT_EQ(Output(linker), (std::vector<std::string>{"RapidXY 0 0 0", "Plunge 0", "Linear 0 0 0",
                                                         "Linear 10 0 0", "Linear 13 0 0", "Linear 20 0 0",
                                                         "Retract"}));
}

TEST(PathLinker, OnlyTheMostRecentChainsCompete)
{
    for (const std::int64_t lookBack : {15, 16}) {
        PathLinker linker;
        linker.lookBack = lookBack;
        linker.AddLinkMethod(MakeDirectLinker(60, -1));
        // Each dash ends 99 short of the next one's start, beyond the 60 a link may span, so 16
        // dashes make 16 chains in this order.
        for (int i = 0; i < 16; ++i)
            linker.AddPath(Dash(100.0 * i, 0));
        linker.Link();
        ASSERT_EQ(linker.GetLinked().size(), 16u);
        // Nearest to the oldest chain's end, 11 away; every other end is more than 60 away.
        linker.AddPath(Dash(-10, 0));
        linker.Link();
        // Looking back 15 chains leaves out the first one; the nearest end is then (101, 0), 111
        // away, and a new chain begins. Looking back 16, the first chain takes the path.
        EXPECT_EQ(linker.GetLinked().size(), lookBack == 15 ? 17u : 16u) << lookBack;
    }
}

TEST(PathLinker, TiesGoToTheEarlierChainThenTheEarlierPath)
{
    PathLinker linker;
    linker.AddLinkMethod(MakeDirectLinker(3, -1));
    // Two chains ending at (1, 0) and (1, 4); the first path added starts
    // 2 from both ends, the second at the same place.
    linker.AddPath(Dash(0, 0));
    // From (1, 0) to (0, 4) is about 4.1, over the limit of 3, so the two dashes stay separate.
    linker.AddPath(Dash(0, 4));
    linker.Link();
    ASSERT_EQ(linker.GetLinked().size(), 2u);
    // All four pairs of chain end and path start have a squared distance of 4, so the tie rule
    // alone decides. Once the first chain ends at (5, 10), its squared distance to the second path
    // is 80.
    linker.AddPath(Line({Point(1, 2, 0), Point(5, 10, 0)}));
    linker.AddPath(Line({Point(1, 2, 0), Point(-5, 10, 0)}));
    linker.Link();
    const auto& chains = linker.GetLinked();
    ASSERT_EQ(chains.size(), 2u);
    // The first chain took the first path; the second path then lay nearest
    // to the second chain.
    EXPECT_EQ(chains[0].end, Point(5, 10, 0));
    EXPECT_EQ(chains[1].end, Point(-5, 10, 0));
}

TEST(PathLinker, TheSecondPassJoinsChainsWhoseEndsMeet)
{
    PathLinker linker;
    // With a window of one chain, the dash at x = 100 hides the first chain from later paths. Its
    // end at (101, 0) is 91 from the third path's start, far over the limit of 0.5.
    linker.lookBack = 1;
    linker.AddLinkMethod(MakeDirectLinker(0.5, -1));
    linker.AddPath(Line({Point(0, 0, 0), Point(10, 0, 0)}));
    linker.AddPath(Dash(100, 0));
    linker.Link();
    // Only the far chain competes, so this one, starting at the first
    // chain's end, starts a chain of its own...
    linker.AddPath(Line({Point(10, 0, 0), Point(20, 0, 0)}));
    linker.Link();
    ASSERT_EQ(linker.GetLinked().size(), 3u);
    // ... which the second pass of Output joins to the first.
    const std::vector<std::string> expected = {"RapidXY 0 0 0",   "Plunge 0",        "Linear 0 0 0",
                                               "Linear 10 0 0",   "Linear 10 0 0",   "Linear 20 0 0",
                                               "Retract",         "RapidXY 100 0 0", "Plunge 0",
                                               "Linear 100 0 0",  "Linear 101 0 0",  "Retract"};
    EXPECT_EQ(Output(linker), expected);
    // Writing again neither joins nor loses anything; the chains last until Clear.
    EXPECT_EQ(Output(linker), expected);
    linker.Clear();
    EXPECT_TRUE(Output(linker).empty());
}

// The greedy placement as a plain scan, written from its description: the
// fast index must give exactly this order, ties included.
std::vector<std::string> ReferenceLink(const std::vector<CPolyline>& paths, double maxDistance)
{
    // An entry is a path or a whole chain, seen only by its two ends, so the same placement can
    // run over paths first and over the resulting chains second.
    struct E {
        Point start, end;
        std::vector<CPolyline> parts;
    };
    // Takes its entries by value because it uses them up, and needs at least one, since front() on
    // an empty vector is undefined.
    auto place = [&](std::vector<E> pending) {
        std::vector<E> linked;
        linked.push_back(pending.front());
        pending.erase(pending.begin());
        while (!pending.empty()) {
            // The window covers the last 15 chains: with 20 chains the search starts at index 5.
            // The number must agree with the lookBack of the linker under comparison, which that
            // test leaves at its default.
            std::size_t first = linked.size() > 15 ? linked.size() - 15 : 0, bc = 0, bp = 0;
            double best = -1;
            for (std::size_t c = first; c < linked.size(); ++c)
                for (std::size_t j = 0; j < pending.size(); ++j) {
                    const double d = linked[c].end.DistanceSquared(pending[j].start);
                    // A negative best means no pair yet. The strict comparison keeps the first of
                    // equal pairs: the lowest chain index, then the lowest pending index.
                    if (best < 0 || d < best) {
                        best = d;
                        bc = c;
                        bp = j;
                    }
                }
            // The nearest pair is chosen before the limit is applied, so a path that is too far
            // away still leaves the pending list, as a new chain. The plain distance is needed for
            // a limit of -1 to refuse even touching paths; squared, it would become 1.
            if (linked[bc].end.Distance(pending[bp].start) <= maxDistance) {
                for (auto& p : pending[bp].parts)
                    linked[bc].parts.push_back(p);
                linked[bc].end = pending[bp].end;
            } else {
                linked.push_back(pending[bp]);
            }
            // Erasing keeps the rest in the order they were added, on which the tie rule depends.
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(bp));
        }
        return linked;
    };
    std::vector<E> pending;
    for (const CPolyline& p : paths)
        pending.push_back({p.First(), p.Last(), {p}});
    std::vector<E> chains = place(place(pending));
    std::vector<std::string> text;
    for (const E& c : chains) {
        text.push_back(fmt::format("chain {} {} {}", c.start.x, c.start.y, c.start.z));
        for (const CPolyline& p : c.parts)
            text.push_back(fmt::format("part {} {}", p.First().x, p.First().y));
    }
    return text;
}

TEST(PathLinker, ManyPathsMatchThePlainScan)
{
    // Whole-number coordinates on a small field give many equal distances.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 40), len(0, 3);
    // A limit of -1 joins nothing and so checks the order of 600 single-path chains; a limit of 2
    // also checks what gets joined.
    for (const double maxDistance : {-1.0, 2.0}) {
        std::vector<CPolyline> paths;
        for (int i = 0; i < 600; ++i) {
            const double x = coord(rng), y = coord(rng), z = len(rng);
            // The language does not fix which len(rng) argument is evaluated first, so the end
            // points may vary by platform. That does no harm, as linker and reference get the same
            // paths.
            paths.push_back(Line({Point(x, y, z), Point(x + len(rng), y + len(rng), z)}));
        }
        PathLinker linker;
        linker.AddLinkMethod(MakeDirectLinker(maxDistance, -1));
        for (const CPolyline& p : paths)
            linker.AddPath(p);
        MoveList moves;
        linker.Output(moves);
        std::vector<std::string> text;
        for (const auto& m : moves) {
            if (auto r = std::dynamic_pointer_cast<CXYRapidMove>(m))
                text.push_back(fmt::format("chain {} {} {}", r->target.x, r->target.y, r->target.z));
            auto l = std::dynamic_pointer_cast<CMultiLinearMove>(m);
            // Links are linear moves too. A move counts as a part only if its number of points and
            // both its ends match an input path, which leaves out empty links.
            if (l && !l->points.empty() && std::find_if(paths.begin(), paths.end(), [&](const CPolyline& p) {
                                               return p.Size() == static_cast<int>(l->points.size()) &&
                                                      Point(l->points.front()).IsIdentical(p.First()) &&
                                                      Point(l->points.back()).IsIdentical(p.Last());
                                           }) != paths.end())
                text.push_back(fmt::format("part {} {}", l->points.front().x, l->points.front().y));
        }
        EXPECT_EQ(text, ReferenceLink(paths, maxDistance)) << maxDistance;
    }
}

TEST(PathLinker, CoordinatesThatAreNoNumbersAreReported)
{
    cltest::CheckRecorder checks;
    PathLinker linker;
    linker.AddPath(Dash(0, 0));
    // Ordered comparisons with a NaN distance are false, so no nearest pair is found. That is
    // reported once, and the path still becomes a chain instead of being lost.
    linker.AddPath(Line({Point(NAN, 0, 0), Point(1, 1, 0)}));
    linker.Link();
    EXPECT_EQ(linker.GetLinked().size(), 2u);
    EXPECT_EQ(checks.Get(), std::vector<std::string>{"bestDistance >= 0"});
}

// Linking a fine raster takes seconds: a Cancel stops it at the next
// placement, and the cancelled linker writes nothing.
TEST(PathLinker, ACancelStopsThePlacementsAndTheOutput)
{
    // Refuses each link and cancels while being asked, which puts the cancel in the middle of the
    // placements.
    struct CancellingMethod : link_method {
        std::shared_ptr<bv::progress> progress;
        int asked = 0;
        bool Link(const Point&, const Point&, CPolyline&) override
        {
            ++asked;
            progress->Cancel();
            return false;
        }
    };
    for (const bool cancelling : {false, true}) {
        SCOPED_TRACE(cancelling ? "cancelled" : "not cancelled");
        auto method = std::make_shared<CancellingMethod>();
        method->progress = bv::progress::Create();
        PathLinker linker;
        linker.AddLinkMethod(method);
        // The linker gets a plain pointer; the method, declared before the linker, keeps the
        // progress alive longer. Without this pointer the linker does not notice the cancel.
        if (cancelling)
            linker.cancel = method->progress.get();
        for (int i = 0; i < 20; ++i)
            linker.AddPath(Dash(0, i));
        linker.Link();
        // The first path needs no link, so 20 paths ask 19 times. The count is read before Output,
        // whose second pass may ask again.
        EXPECT_EQ(method->asked, cancelling ? 1 : 19);
        EXPECT_EQ(Output(linker).empty(), cancelling);
    }
}
