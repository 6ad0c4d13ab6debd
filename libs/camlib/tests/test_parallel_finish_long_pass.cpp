// Parallel finishing of a flat box at the finest tolerance, as long as the
// largest stock or far out from the origin. There a tolerance divided for
// refinement falls below the spacing of the floats the path points are held
// in, and a chord over the box's edge comes down to one float step, with no
// point between its ends to split it at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camlib/Moves.h"
#include "parallel_finish_fixture.h"

using cltest::FinishFixture;

namespace {

struct FlatBoxRun {
    const char* name;
    double x0;      // the box runs from x0 to x0 + length, 20 wide, 10 thick
    double length;
    bool ball;
};

// Calculates one finishing of the box along X at step-over 2 and tolerance
// 0.001 with a 3 mm cutter, and checks that its cut over the top reaches
// from end to end.
void FinishFlatBox(const FlatBoxRun& run)
{
    SCOPED_TRACE(run.name);
    const double x1 = run.x0 + run.length;
    FinishFixture f(cltest::MakeBoxOnFloor(run.x0, 0, x1, 20, 0, 10), cltest::SquareRegion(run.x0 - 5, -5, x1 + 5, 25),
                    BoundingBox(Point(run.x0 - 8, -8, -1), Point(x1 + 8, 28, 12)));
    auto op = cltest::MakeFinish(3.0, 2.0, 0.001);
    if (!run.ball)
        op->SetTool(MakeTestTool(3, 3.0));
    ASSERT_TRUE(f.Generate(*op));
    double lowest = x1, highest = run.x0;
    for (const auto& move : op->GetMoves())
        if (auto feed = std::dynamic_pointer_cast<CMultiLinearMove>(move))
            for (const Pointf& p : feed->points)
                if (p.z == 10.0f) {
                    lowest = std::min<double>(lowest, p.x);
                    highest = std::max<double>(highest, p.x);
                }
    EXPECT_LT(lowest, run.x0 + 0.5);
    EXPECT_GT(highest, x1 - 0.5);
}

}  // namespace

// A router sheet's length and the largest stock's.
TEST(ParallelFinishLongPass, FlatBoxAsLongAsTheLargestStock)
{
    FinishFlatBox({"largest stock", 0.0, 10000.0, false});
}

TEST(ParallelFinishLongPass, ShortFlatBoxesFarFromTheOrigin)
{
    const FlatBoxRun runs[] = {
        {"sheet's far end, flat end mill", 2400.0, 40.0, false},
        {"largest stock's far end, flat end mill", 9960.0, 40.0, false},
        {"largest stock's far end, ball", 9960.0, 40.0, true},
        {"below the origin, flat end mill", -10000.0, 40.0, false},
    };
    for (const FlatBoxRun& run : runs)
        FinishFlatBox(run);
}
