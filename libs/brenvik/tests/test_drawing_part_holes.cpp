// The holes found in a drawing's part are the drawing's: a hole that touches
// another at a corner is found, and an outline that steps in and out about
// its middle is no hole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "brenvik/DrawingPart.h"
#include "bv/PolygonObject.h"
#include "camlib/Holes.h"
#include "drawing_families.h"
#include "drawing_part_faults.h"

namespace drawing_part_holes {

using namespace drawing_families;

std::vector<hole> HolesOfThePart(const std::vector<CPolyline>& outlines)
{
    const auto part = MakeDrawingPart(outlines, drawing_part_faults::kThickness);
    std::vector<hole> holes;
    if (part)
        FindHoles(part, holes, 0.05);
    return holes;
}

// Eight bars crossing at their middle leave a hole of sixteen sides there
// (every bar over it), touching a small hole at each corner: the rounding
// of one corner parted it from its neighbour's by 0.002, so that the two
// made one loop.
TEST(DrawingPartHoles, AHoleTouchingOthersAtItsCornersIsFound)
{
    std::vector<CPolyline> fan = Fan(8, 44.0994, 1.7409);
    Turn(fan, 167.4722);
    const std::vector<hole> holes = HolesOfThePart(fan);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_NEAR(holes[0].p.x, 0, 0.005);
    EXPECT_NEAR(holes[0].p.y, 0, 0.005);
    EXPECT_NEAR(holes[0].diameter, 1.7409 / std::cos(M_PI / 16), 0.05);
    EXPECT_EQ(drawing_part_faults::PartFaults(fan), "");
}

// Sixty wide bars crossing at their middle crowd their ends round the rim,
// where pieces of the region touch at points: the loop the weld closes
// round it has material on both sides, and is no hole however round. The
// hole at the middle, where every bar crosses, is found.
TEST(DrawingPartHoles, AFansCrowdedRimIsNoHole)
{
    for (const double turn : {168.94, 0.0, -71.3}) {
        SCOPED_TRACE(testing::Message() << "turned " << turn);
        std::vector<CPolyline> fan = Fan(60, 22.2, 2.854);
        Turn(fan, turn);
        const std::vector<hole> holes = HolesOfThePart(fan);
        for (const hole& h : holes)
            EXPECT_LT(h.diameter, 3.0) << "hole at " << h.p.x << " " << h.p.y;
        EXPECT_TRUE(std::any_of(holes.begin(), holes.end(), [](const hole& h) {
            return std::hypot(h.p.x, h.p.y) < 0.05 && std::fabs(h.diameter - 2.86) < 0.05;
        }));
    }
}

// A round plate whose outline carries a small hook, its underside facing
// the plate's middle with the plate's material beyond it: still the
// plate's outline, at any turn, with or without a hole of its own.
TEST(DrawingPartHoles, ARoundOutlineWithAHookIsNoHole)
{
    for (const double turn : {0.0, 33.3, -121.7}) {
        for (const bool withHole : {false, true}) {
            SCOPED_TRACE(testing::Message() << "turned " << turn << (withHole ? " with a hole" : ""));
            const double r = 5;
            const auto at = [r](double dr, double a) { return std::pair{(r + dr) * std::cos(a), (r + dr) * std::sin(a)}; };
            std::vector<std::pair<double, double>> points;
            const int n = 128;
            for (int k = 0; k < n; ++k) {
                const double a = 2 * M_PI * k / n;
                points.push_back(at(0, a));
                if (k == 5) {
                    // Out by 0.03 on a stalk, round a cap and back under it.
                    const double b = a + 0.01;
                    points.push_back(at(0.03, a));
                    points.push_back(at(0.03, b + 0.02));
                    points.push_back(at(0.01, b + 0.02));
                    points.push_back(at(0.01, a + 0.005));
                    points.push_back(at(0, a + 0.005));
                }
            }
            std::vector<CPolyline> outlines{Outline(points)};
            if (withHole)
                outlines.push_back(Circle(0.5, -0.5, 1, 64));
            Turn(outlines, turn);
            const std::vector<hole> holes = HolesOfThePart(outlines);
            ASSERT_EQ(holes.size(), withHole ? 1u : 0u);
            if (withHole)
                EXPECT_NEAR(holes[0].diameter, 2, 0.01);
            EXPECT_EQ(drawing_part_faults::PartFaults(outlines), "");
        }
    }
}

// The check lets a part hold holes the drawing has only at the weld's
// measure, where parts narrower than the weld crowd (a dense star's
// middle): it still tells a round hole the part has and the drawing lacks,
// or lacks and the drawing has, beside such a crowd as on a plain plate.
TEST(DrawingPartHoles, TheCheckTellsAHoleTooManyOrTooFew)
{
    for (const bool crowded : {false, true}) {
        SCOPED_TRACE(crowded ? "beside a dense star" : "on a plain plate");
        std::vector<CPolyline> drawing{Rectangle(-10, -10, 40, 40)};
        if (crowded) {
            const std::vector<CPolyline> star = Star(95, 47, 4.89884);
            drawing.insert(drawing.end(), star.begin(), star.end());
        }
        std::vector<CPolyline> withHole = drawing;
        withHole.push_back(Circle(20, 20, 2, 48));
        const auto partWithHole = MakeDrawingPart(withHole, drawing_part_faults::kThickness);
        const auto partWithout = MakeDrawingPart(drawing, drawing_part_faults::kThickness);
        ASSERT_TRUE(partWithHole && partWithout);
        // Each part is its own drawing (the ring test checks the crowded ones).
        if (!crowded) {
            EXPECT_EQ(drawing_part_faults::FaultsAgainst(partWithHole, withHole), "");
            EXPECT_EQ(drawing_part_faults::FaultsAgainst(partWithout, drawing), "");
        }
        const std::string tooMany = drawing_part_faults::FaultsAgainst(partWithHole, drawing);
        EXPECT_NE(tooMany.find(" holes found (1 at none of the round rings"), std::string::npos) << tooMany;
        const std::string tooFew = drawing_part_faults::FaultsAgainst(partWithout, withHole);
        EXPECT_NE(tooFew.find("1 of them with no hole found"), std::string::npos) << tooFew;
    }
}

}  // namespace drawing_part_holes
