/*
 * Checks the stages that turn one pass of dropped points into finishing paths, using hand-made
 * points with no tool or model. Steep points and points at the top are flagged as excluded in
 * place; the splitting stage then cuts the pass at the flagged points and leaves them out of the
 * paths. Each pass is handed to a stage and read back as a string of flags, z values or lists of x
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camlib/PointHeap.h"
#include "camlib/bvOpParallelFinish.h"

namespace {

// A pass of dropped points: x, z, u (negative: no contact) and excluded.
struct P {
    double x, z, u;
    bool excluded = false;
};

// Builds a pass along X at y = 0. The list holds plain pointers to points obtained from the heap,
// so the two are kept together in one object.
class Pass {
public:
    explicit Pass(std::initializer_list<P> points)
    {
        for (const P& q : points) {
            ProjectedPoint* p = heap.MakePoint();
            p->p = Pointf(Point(q.x, 0.0, q.z));
            // Zero counts as contact. A negative u skips both setters, so the point stays marked
            // as the heap made it.
            if (q.u >= 0) {
                p->SetMarked(false);
                p->SetU(q.u);
            }
            p->SetExcluded(q.excluded);
            list.push_back(p);
        }
    }
    std::string Excluded() const
    {
        std::string s;
        for (const ProjectedPoint* p : list)
            s += p->IsExcluded() ? 'x' : '.';
        return s;
    }

    PointHeap heap = PointHeap::Create();
    ProjectedPointList list;
};

// Reduces paths to their x values. They are compared exactly, which works because the stages pass
// points on without moving them in x.
std::vector<std::vector<float>> Xs(const std::vector<ProjectedPointList>& paths)
{
    std::vector<std::vector<float>> xs;
    for (const auto& path : paths) {
        xs.emplace_back();
        for (const ProjectedPoint* p : path)
            xs.back().push_back(p->p.x);
    }
    return xs;
}

} // namespace

TEST(ParallelFinishSteps, SteepPoints)
{
    const double s30 = std::tan(30 * M_PI / 180);  // rise per unit run at 30 degrees
    // A point goes when its normal or the travel to it is too steep. At 45 degrees the cutoff for
    // u is cos 45 = 0.707, so 0.5 is excluded, and a rise of 1.01 over a run of 1 is excluded
    // where 0.99 stays. The first point has no travel before it and shares the verdict on the rise
    // that follows. Two coincident points have no run at all and must not count as steep.
    struct Case {
        const char* what;
        bool limit;
        // With -1 nothing is excluded even when the limit is on. At 0 degrees a small tolerance
        // remains: u = 0.999995 stays, 0.99999 goes.
        double maxAngle;
        std::initializer_list<P> points;
        // One character per point, 'x' for excluded.
        const char* excluded;
    } cases[] = {
        {"fresh operation", true, -1, {{0, 0, 0}, {1, 0, -1}, {2, 5, 1}}, "..."},
        {"limit off", false, 30, {{0, 0, 0}, {1, 0, -1}, {2, 5, 1}}, "..."},
        {"90 degrees", true, 90, {{0, 0, 0}, {1, 0, -1}, {2, 5, 1}}, "..."},
        {"no contact, steep normal", true, 45, {{0, 0, 1}, {1, 0, -1}, {2, 0, 0.5}, {3, 0, 1}}, ".xx."},
        {"steep travel", true, 45, {{0, 0, 1}, {1, 0.99, 1}, {2, 2, 1}, {3, 2, 1}}, "..x."},
        {"travel just at the limit", true, 30, {{0, 0, 1}, {1, s30 * 0.999, 1}, {2, 0, 1}}, "..."},
        {"first point before a steep rise", true, 45, {{0, 0, 1}, {1, 1.5, 1}, {2, 1.5, 1}}, "xx."},
        {"coincident first points", true, 45, {{0, 0, 1}, {0, 0, 1}, {1, 0, 1}}, "..."},
        {"0 degrees", true, 0, {{0, 0, 1}, {1, 0, 0.99999}, {2, 0, 0.999995}, {3, 0.001, 1}, {4, 0.001, 1}}, ".x.x."},
    };
    for (const Case& c : cases) {
        // Built anew for each case because the flags are written into the points themselves.
        Pass pass(c.points);
        bvOpParallelFinish op;
        op.SetLimitSurfaceAngle(c.limit);
        op.SetMaxAngle(c.maxAngle);
        op.ExcludeSteepPoints(pass.list);
        EXPECT_EQ(pass.Excluded(), c.excluded) << c.what;
    }
}

TEST(ParallelFinishSteps, TopClampAndExclusion)
{
    // One point below the top, one above it and one exactly on it.
    Pass pass({{0, 4.0, 1}, {1, 5.5, 1}, {2, 5.0, 1}});
    bvOpParallelFinish::ClampToTop(pass.list, 5.0);
    std::vector<float> z;
    for (const ProjectedPoint* p : pass.list)
        z.push_back(p->p.z);
    EXPECT_EQ(z, (std::vector<float>{4.0f, 5.0f, 5.0f}));
    // Runs on the clamped heights: the point lowered from 5.5 and the one already at 5.0 are both
    // excluded, so touching the top is enough.
    bvOpParallelFinish::ExcludeTopPoints(pass.list, 5.0);
    EXPECT_EQ(pass.Excluded(), ".xx");
}

TEST(ParallelFinishSteps, SplitPaths)
{
    const double R = 0.5;
    // With R = 0.5 a path needs at least three points and a length above 2R = 1: 1.0 is dropped,
    // 1.1 kept. The 3-D case spans only 0.5 in x but measures about 1.118. A gap of 0.4 is bridged
    // when the run after it has four points, but not when it has three, and a gap of exactly R is
    // never bridged.
    struct Case {
        const char* what;
        std::initializer_list<P> points;
        std::vector<std::vector<float>> paths;
    } cases[] = {
        {"whole pass", {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}, {{0, 1, 2, 3}}},
        {"two points", {{0, 0, 1}, {5, 0, 1}}, {}},
        {"three points, length 2R", {{0, 0, 1}, {0.5, 0, 1}, {1, 0, 1}}, {}},
        {"three points, longer", {{0, 0, 1}, {0.5, 0, 1}, {1.1f, 0, 1}}, {{0, 0.5, 1.1f}}},
        {"length is measured in 3-D", {{0, 0, 1}, {0.25, 0.5, 1}, {0.5, 1.0, 1}}, {{0, 0.25, 0.5}}},
        {"short gap, long run: joined",
         {{0, 0, 1}, {0.4f, 0, 1}, {0.8f, 0, 1}, {1.2f, 0, 1}, {1.4f, -0.3, 1, true}, {1.6f, 0, 1}, {2, 0, 1},
          {2.4f, 0, 1}, {2.8f, 0, 1}},
         {{0, 0.4f, 0.8f, 1.2f, 1.6f, 2, 2.4f, 2.8f}}},
        // A straight move across the gap would pass below the point left out there.
        {"short gap over a rise: a new path",
         {{0, 0, 1}, {0.4f, 0, 1}, {0.8f, 0, 1}, {1.2f, 0, 1}, {1.4f, 0.3, 1, true}, {1.6f, 0, 1}, {2, 0, 1},
          {2.4f, 0, 1}, {2.8f, 0, 1}},
         {{0, 0.4f, 0.8f, 1.2f}, {1.6f, 2, 2.4f, 2.8f}}},
        {"gap of R: a new path",
         {{0, 0, 1}, {0.5, 0, 1}, {1, 0, 1}, {1.5, 0, 1}, {1.75, 0, 1, true}, {2, 0, 1}, {2.5, 0, 1}, {3, 0, 1},
          {3.5, 0, 1}},
         {{0, 0.5, 1, 1.5}, {2, 2.5, 3, 3.5}}},
        {"short gap, three points: a new path",
         {{0, 0, 1}, {0.4f, 0, 1}, {0.8f, 0, 1}, {1.2f, 0, 1}, {1.4f, 0, 1, true}, {1.6f, 0, 1}, {2.2f, 0, 1},
          {2.8f, 0, 1}},
         {{0, 0.4f, 0.8f, 1.2f}, {1.6f, 2.2f, 2.8f}}},
        {"all excluded", {{0, 0, 1, true}, {1, 0, 1, true}}, {}},
    };
    for (const Case& c : cases) {
        Pass pass(c.points);
        // SplitPaths adds to the vector it is given and may extend its last path, so each case
        // starts with an empty one.
        std::vector<ProjectedPointList> paths;
        bvOpParallelFinish::SplitPaths(pass.list, paths, R);
        EXPECT_EQ(Xs(paths), c.paths) << c.what;
    }

    // The last path may come from the previous pass.
    Pass first({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}});
    // The first kept point, 3.2, is 0.2 from the end of the first pass at 3, and four points
    // follow on from there, so the run is joined rather than started as a new path.
    Pass second({{3, 0, 1, true}, {3.2f, 0, 1}, {3.6f, 0, 1}, {4, 0, 1}, {4.4f, 0, 1}});
    std::vector<ProjectedPointList> paths;
    bvOpParallelFinish::SplitPaths(first.list, paths, R);
    bvOpParallelFinish::SplitPaths(second.list, paths, R);
    EXPECT_EQ(Xs(paths), (std::vector<std::vector<float>>{{0, 1, 2, 3, 3.2f, 3.6f, 4, 4.4f}}));
}
