// The hole finder on loops that run round two holes through a point where
// they touch, which the mesh's rounding left a hair apart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bv/PolygonObject.h"
#include "camlib/Holes.h"

namespace {

struct Turned {
    double c, s, dx, dy;
    Pointf operator()(double x, double y) const
    {
        return Pointf(Point(c * x - s * y + dx, s * x + c * y + dy, 2.0));
    }
};

// A loop round a regular polygon of `corners` corners (radius 1 about the
// origin, a corner at (1, 0)) and a square of side `square` standing on its
// corner `gap` beyond that one, as an edge finder chains two holes that
// touch there when the rounding parts their corners: from the polygon's
// corner round the square to the square's, and on round the polygon.
CPolylinef PolygonAndSquare(int corners, double square, double gap, const Turned& at)
{
    const double h = square / M_SQRT2, x = 1 + gap;
    CPolylinef loop;
    loop.Add(at(1, 0));
    loop.Add(at(x + h, -h));
    loop.Add(at(x + 2 * h, 0));
    loop.Add(at(x + h, h));
    loop.Add(at(x, 0));
    for (int k = 1; k < corners; ++k)
        loop.Add(at(std::cos(2 * M_PI * k / corners), std::sin(2 * M_PI * k / corners)));
    loop.Add(at(1, 0));
    return loop;
}

std::vector<hole> HolesOf(const std::vector<CPolylinef>& loops)
{
    std::vector<hole> holes;
    FindHoles(MakePolygonObject(0, {}, {}, loops), holes, 0.05);
    return holes;
}

TEST(FindHoles, FindsARoundHoleWhoseLoopRunsOnRoundAnotherThroughAPinch)
{
    struct Case {
        double gap, square, turn, far;
        int corners;
        std::size_t found;
    };
    const Case cases[] = {
        // Touching: the same point twice, then a hair apart, under the weld.
        {0, 0.3, 0, 0, 16, 1},
        {0.001, 0.3, 0, 0, 16, 1},
        {0.002, 0.3, 167.47, 0, 16, 1},
        {0.0028, 0.05, -38.2, 0, 48, 1},
        // Turned and far out, where the floats step by a thousandth.
        {0.002, 0.3, 71.3, 9000, 24, 1},
        // Two round holes touching: both.
        {0.0015, 0, 12.5, 0, 32, 2},
        // A neck wider than the weld: one outline the mesh keeps, not round.
        {0.01, 0.3, 0, 0, 16, 0},
        {0.05, 0.3, 33, 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " turned " << c.turn << " at " << c.far);
        const double a = c.turn * M_PI / 180;
        const Turned at{std::cos(a), std::sin(a), c.far, -c.far / 3};
        CPolylinef loop;
        if (c.square > 0) {
            loop = PolygonAndSquare(c.corners, c.square, c.gap, at);
        } else {
            // Two circles of radius 1 whose corners at x = 1 and x = 1 + gap meet.
            loop.Add(at(1, 0));
            for (int k = 1; k < c.corners; ++k)
                loop.Add(at(std::cos(2 * M_PI * k / c.corners), std::sin(2 * M_PI * k / c.corners)));
            loop.Add(at(1, 0));
            for (int k = 0; k <= c.corners; ++k)
                loop.Add(at(2 + c.gap - std::cos(2 * M_PI * k / c.corners), std::sin(2 * M_PI * k / c.corners)));
            loop.Add(at(1, 0));
        }
        const std::vector<hole> holes = HolesOf({loop});
        ASSERT_EQ(holes.size(), c.found);
        if (c.found > 0) {
            const Pointf centre = at(0, 0);
            EXPECT_NEAR(holes[0].p.x, centre.x, 0.01);
            EXPECT_NEAR(holes[0].p.y, centre.y, 0.01);
            EXPECT_NEAR(holes[0].diameter, 2 * std::cos(M_PI / c.corners) + 2 * (1 - std::cos(M_PI / c.corners)) / 2,
                        0.05);
        }
        if (c.found > 1) {
            const Pointf centre = at(2 + c.gap, 0);
            EXPECT_NEAR(holes[1].p.x, centre.x, 0.01);
            EXPECT_NEAR(holes[1].p.y, centre.y, 0.01);
        }
    }
}

// A round hole drawn finer than the weld, its points closer together than
// the pinch, is one hole; a loop that only bends back near itself without
// closing a round part (a keyhole) holds none.
TEST(FindHoles, TellsAPinchFromPointsCloseAlongTheLoop)
{
    CPolylinef fine;
    for (int k = 0; k <= 2000; ++k)
        fine.Add(Pointf(Point(0.5 * std::cos(2 * M_PI * (k % 2000) / 2000), 0.5 * std::sin(2 * M_PI * (k % 2000) / 2000), 0)));
    const std::vector<hole> one = HolesOf({fine});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].diameter, 1.0, 1e-3);

    // A slot 2 long and 0.002 wide leading into a square: the slot's sides
    // lie within the pinch all along, but no part cut off is round.
    CPolylinef keyhole;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}, {2, -0.5}, {3, -0.5}, {3, 0.502}, {2, 0.502}, {2, 0.002},
             {1.5, 0.002}, {1, 0.002}, {0.5, 0.002}, {0, 0.002}, {0, 0}})
        keyhole.Add(Pointf(Point(x, y, 0)));
    EXPECT_TRUE(HolesOf({keyhole}).empty());
}

}  // namespace
