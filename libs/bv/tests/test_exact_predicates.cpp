#include "../src/ExactPredicates.h"

#include <gtest/gtest.h>

#include <random>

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

// Small whole numbers, also shifted far from the origin, against the same
// determinants in 128-bit integers. Grid points are full of exact ties, where
// only the exact stages decide.
TEST(ExactPredicates, GridPointsAgreeWithIntegerArithmetic)
{
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> coord(-6, 6);
    const double shifts[] = {0.0, 1024.0, 0x1p40};
    auto sign = [](__int128 v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
    auto signOf = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
    for (double shift : shifts)
        for (int k = 0; k < 20000; ++k) {
            long long x[4], y[4];
            for (int i = 0; i < 4; ++i) {
                x[i] = coord(gen);
                y[i] = coord(gen);
            }
            // Coordinates a + shift stay exact doubles; their differences are whole numbers.
            auto X = [&](int i) { return static_cast<double>(x[i]) + shift; };
            auto Y = [&](int i) { return static_cast<double>(y[i]) - shift; };
            const __int128 orient = static_cast<__int128>(x[0] - x[2]) * (y[1] - y[2]) -
                                    static_cast<__int128>(y[0] - y[2]) * (x[1] - x[2]);
            ASSERT_EQ(signOf(Orient2dSign(X(0), Y(0), X(1), Y(1), X(2), Y(2))), sign(orient));
            __int128 dx[3], dy[3];
            for (int i = 0; i < 3; ++i) {
                dx[i] = x[i] - x[3];
                dy[i] = y[i] - y[3];
            }
            auto lift = [&](int i) { return dx[i] * dx[i] + dy[i] * dy[i]; };
            auto cross = [&](int i, int j) { return dx[i] * dy[j] - dx[j] * dy[i]; };
            const __int128 inCircle = lift(0) * cross(1, 2) + lift(1) * cross(2, 0) + lift(2) * cross(0, 1);
            ASSERT_EQ(signOf(InCircleSign(X(0), Y(0), X(1), Y(1), X(2), Y(2), X(3), Y(3))), sign(inCircle))
                << "shift " << shift;
        }
}

} // namespace
