// JoinEdgeChains against the join rules written plainly: every record scans
// all others in order for the first joinable one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bv/PolygonObject.h"
#include "bv/VertexHash.h"

namespace {

// start and end are the hash ids of line's end points and must change along with it. used means
// the points went into another record or the loops; aside means no partner is left, yet the record
// stays in the result.
struct Record {
    int start, end;
    bool used = false, aside = false;
    CPolylinef line;
};

void ReferenceJoin(std::vector<CPolylinef>& chains, std::vector<CPolylinef>& loops)
{
    // Two equal chains share both ends and would join into a walk out and back, which is no loop,
    // so copies must go before the ends are counted.
    RemoveDuplicatePolylines3d(chains, 0.0005);
    VertexHash hash(0.0005, 5000);
    std::vector<Record> r;
    for (const CPolylinef& c : chains)
        if (!c.Empty()) {
            const int s = hash.FindOrAdd(Point(c.First()));
            r.push_back(Record{s, hash.FindOrAdd(Point(c.Last())), false, false, c});
        }
    std::vector<int> count(2 * r.size() + hash.size(), 0);
    for (const Record& x : r) {
        ++count[x.start];
        ++count[x.end];
    }
    // A record takes in at most one other per visit, so passes repeat. Taking out a closed one
    // leaves changed alone, as fewer ends never allow a new join.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < r.size(); ++i) {
            Record& a = r[i];
            if (a.used || a.aside)
                continue;
            if (a.start == a.end) {
                AddSimpleLoops(a.line, loops);
                a.used = true;
                --count[a.start];
                --count[a.end];
                continue;
            }
            // With a count of 1 the only end at that point is a's own, and joins only remove ends,
            // so no partner can turn up later.
            if (count[a.start] == 1 && count[a.end] == 1) {
                a.aside = true;
                --count[a.start];
                --count[a.end];
                changed = true;
                continue;
            }
            // Starts at 0, not i + 1: the first match in list order wins, even one before a, and
            // that fixes the order and direction of the joined points.
            for (std::size_t j = 0; j < r.size(); ++j) {
                Record& b = r[j];
                if (j == i || b.used || b.aside)
                    continue;
                int shared = -1;
                // The shared point is taken once.
                const auto append = [](CPolylinef& to, CPolylinef from) {
                    to.points.insert(to.points.end(), from.points.begin() + 1, from.points.end());
                };
                const auto prepend = [](CPolylinef& to, CPolylinef from) {
                    to.points.insert(to.points.begin(), from.points.begin(), from.points.end() - 1);
                };
                if (a.end == b.start) {
                    shared = a.end;
                    append(a.line, b.line);
                    a.end = b.end;
                } else if (a.end == b.end) {
                    shared = a.end;
                    // Reverse turns the points alone, so b.start names the end that is now last: a
                    // from 1 to 2 and b from 3 to 2 give a from 1 to 3.
                    b.line.Reverse();
                    append(a.line, b.line);
                    a.end = b.start;
                } else if (a.start == b.end) {
                    shared = a.start;
                    prepend(a.line, b.line);
                    a.start = b.start;
                } else if (a.start == b.start) {
                    shared = a.start;
                    b.line.Reverse();
                    prepend(a.line, b.line);
                    a.start = b.end;
                }
                if (shared >= 0) {
                    b.used = true;
                    // The two ends that met are gone, while b's far end lives on as a's, so a
                    // count of 3 drops to 1 and the third chain there has no partner left at that
                    // point.
                    count[shared] -= 2;
                    changed = true;
                    break;
                }
            }
        }
    }
    chains.clear();
    for (Record& x : r)
        if (!x.used) {
            // Simplifies after the joins, so that a point where two pieces met in a straight line
            // can go as well.
            x.line.Simplify(1e-8);
            chains.push_back(x.line);
        }
}

// Compares point by point and in list order, so a join with the same shape but another direction
// or starting point fails too.
void ExpectTheReferenceJoin(std::vector<CPolylinef> chains, int round)
{
    std::vector<CPolylinef> expectedChains = chains, expectedLoops, loops;
    ReferenceJoin(expectedChains, expectedLoops);
    JoinEdgeChains(chains, loops);
    ASSERT_EQ(chains.size(), expectedChains.size()) << round;
    ASSERT_EQ(loops.size(), expectedLoops.size()) << round;
    for (std::size_t i = 0; i < chains.size(); ++i)
        EXPECT_EQ(chains[i].points, expectedChains[i].points) << round;
    for (std::size_t i = 0; i < loops.size(); ++i)
        EXPECT_EQ(loops[i].points, expectedLoops[i].points) << round;
}

TEST(JoinEdgeChains, AgreesWithThePlainScanOnRandomSegments)
{
    std::mt19937 random(5);
    // A grid of 6 by 6 points makes ends meet often; odd rounds draw z as well, where meetings are
    // rarer.
    std::uniform_int_distribution<int> coord(0, 5);
    for (int round = 0; round < 200; ++round) {
        std::vector<CPolylinef> chains;
        const int n = 2 + round % 25;
        for (int i = 0; i < n; ++i) {
            CPolylinef line;
            const int points = 2 + i % 3;
            for (int k = 0; k < points; ++k)
                line.Add(Pointf(float(coord(random)), float(coord(random)), float(round % 2 ? coord(random) : 0)));
            chains.push_back(line);
        }
        ExpectTheReferenceJoin(chains, round);
    }
}

// Long paths cut into pieces listed in a scrambled order, some turned round,
// with a hub where many paths meet and pieces closed on themselves: the
// chains a join grows from both ends, turns and passes on.
TEST(JoinEdgeChains, AgreesWithThePlainScanOnLongScrambledPaths)
{
    std::mt19937 random(9);
    for (int round = 0; round < 30; ++round) {
        std::vector<CPolylinef> chains;
        const int paths = 1 + round % 4;
        for (int path = 0; path < paths; ++path) {
            const int pieces = 20 + 37 * path + round;
            for (int i = 0; i < pieces; ++i) {
                // Paths start at the hub (0, 0) and wander off in steps of 1.
                const auto at = [&](int k) {
                    // The path term drops out at every third k, so the paths meet there again: k =
                    // 3 has x = 3 and y = 1 on each path, while k = 4 on path 2 has x = 4 and y =
                    // 2.
                    return Pointf(float(k), float(path * (k % 3 == 0 ? 0 : 1) + k % 2), float(round % 3 == 0 ? k % 2 : 0));
                };
                CPolylinef piece(at(i), Pointf(float(i) + 0.5f, float(path) + 0.25f, 0.0f), at(i + 1));
                if (random() % 3 == 0)
                    piece.Reverse();
                chains.push_back(piece);
            }
        }
        // Rounds with round % 3 == 2 add this loop twice, which brings in exact duplicates. It
        // starts at (2, 0, 0), a point that path 0 passes too.
        for (int loop = 0; loop < round % 3; ++loop)
            chains.push_back(CPolylinef(Pointf(2, 0, 0), Pointf(2, 7, 0), Pointf(3, 7, 0), Pointf(2, 0, 0)));
        std::shuffle(chains.begin(), chains.end(), random);
        ExpectTheReferenceJoin(chains, round);
    }
}

// A walk through one point twice (two squares touching at a corner, or a
// hole and the outline touching) is two loops, each without a repeated
// point; a stretch out and back along itself is no loop.
TEST(JoinEdgeChains, LoopsPassingAPointTwiceAreSplitThere)
{
    const Pointf o(0, 0, 0), a(1, 0, 0), b(1, 1, 0), c(-1, 0, 0), d(-1, -1, 0), e(2, 2, 0);
    const auto line = [](std::vector<Pointf> points) {
        CPolylinef l;
        l.points = std::move(points);
        return l;
    };
    std::vector<CPolylinef> loops;
    AddSimpleLoops(line({o, a, b, o, c, d, o}), loops);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].points, (std::vector<Pointf>{o, a, b, o}));
    EXPECT_EQ(loops[1].points, (std::vector<Pointf>{o, c, d, o}));
    loops.clear();
    AddSimpleLoops(line({o, a, b, e, b, o}), loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].points, (std::vector<Pointf>{o, a, b, o}));
}

} // namespace
