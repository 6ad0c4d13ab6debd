#include "../src/ExactPredicates.h"

#include <gtest/gtest.h>

namespace {

int SignOf(double v) { return (v > 0) - (v < 0); }

// Cases a few units in the last place away from collinear or co-circular, with
// their signs worked out in exact rational arithmetic; plain floating point
// gets most of them wrong.
TEST(ExactPredicates, NearlyCollinearPointsGetTheExactSide)
{
    const struct {
        double ax, ay, bx, by, cx, cy;
        int sign;
    } cases[] = {
        {0x1.0000000000054p-1, 0x1.0000000000055p-1, 12, 12, 24, 24, 1},
        {0x1.0000000000065p-1, 0x1.0000000000068p-1, 12, 12, 24, 24, 1},
        {0x1.000000000006ap-1, 0x1.0000000000042p-1, 12, 12, 24, 24, -1},
        {0x1.00000000000b6p-1, 0x1.00000000000b2p-1, 12, 12, 24, 24, -1},
        {0.5, 0.5, 12, 12, 24, 24, 0},
        {0, 0, 1, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignOf(Orient2dSign(c.ax, c.ay, c.bx, c.by, c.cx, c.cy)), c.sign) << c.ax << " " << c.ay;
        EXPECT_EQ(SignOf(Orient2dSign(c.bx, c.by, c.ax, c.ay, c.cx, c.cy)), -c.sign) << c.ax << " " << c.ay;
    }
}

TEST(ExactPredicates, NearlyCoCircularPointsGetTheExactSide)
{
    // The corners of a small square far from the origin (counter-clockwise
    // a, b, c) and a fourth point near the square's last corner.
    const struct {
        double ax, ay, bx, by, cx, cy, dx, dy;
        int sign;
    } cases[] = {
        {0x1.f426666666666p+9, -0x1.2cb3333333333p+8, 0x1.f433333333333p+9, -0x1.2cb3333333333p+8,
         0x1.f433333333333p+9, -0x1.2c99999999999p+8, 0x1.f426666666668p+9, -0x1.2c99999999995p+8, -1},
        {0x1.f426666666666p+9, -0x1.2cb3333333333p+8, 0x1.f433333333333p+9, -0x1.2cb3333333333p+8,
         0x1.f433333333333p+9, -0x1.2c99999999999p+8, 0x1.f426666666666p+9, -0x1.2c99999999999p+8, 0},
        {0x1.f426666666666p+9, -0x1.2cb3333333333p+8, 0x1.f429a6b50b0f2p+9, -0x1.2cb3333333333p+8,
         0x1.f429a6b50b0f2p+9, -0x1.2cacb295e9e1bp+8, 0x1.f426666666669p+9, -0x1.2cacb295e9e15p+8, -1},
        {0x1.f426666666666p+9, -0x1.2cb3333333333p+8, 0x1.f429a6b50b0f2p+9, -0x1.2cb3333333333p+8,
         0x1.f429a6b50b0f2p+9, -0x1.2cacb295e9e1bp+8, 0x1.f426666666663p+9, -0x1.2cacb295e9e21p+8, -1},
        {0x1.f426666666666p+9, -0x1.2cb3333333333p+8, 0x1.f433333333333p+9, -0x1.2cb3333333333p+8,
         0x1.f433333333333p+9, -0x1.2c99999999999p+8, 0x1.f426666666664p+9, -0x1.2c9999999999dp+8, -1},
        {0x1.f426666666666p+9, -0x1.2cb3333333333p+8, 0x1.f44ccccccccccp+9, -0x1.2cb3333333333p+8,
         0x1.f44ccccccccccp+9, -0x1.2c66666666666p+8, 0x1.f426666666663p+9, -0x1.2c66666666670p+8, 1},
        {0, 0, 2, 0, 2, 2, 1, 1, 1},
        {0, 0, 2, 0, 2, 2, 5, 5, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignOf(InCircleSign(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy)), c.sign)
            << c.dx << " " << c.dy;
        // Clockwise corners reverse the sign.
        EXPECT_EQ(SignOf(InCircleSign(c.ax, c.ay, c.cx, c.cy, c.bx, c.by, c.dx, c.dy)), -c.sign)
            << c.dx << " " << c.dy;
    }
}

} // namespace
