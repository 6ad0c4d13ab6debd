// A full circle written as one arc that ends where it starts: every consumer
// of moves cuts the whole circle, clockwise as much as counter-clockwise, as a
// controller does with a G2 or G3 whose end is its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "bv/Polyline.h"
#include "bv/arcfit.h"
#include "bv/dimension.h"
#include "camlib/CalcTimeOutput.h"
#include "camlib/CutSimGrid.h"
#include "camlib/CutsimOutput.h"
#include "camlib/Moves.h"
#include "camlib/PolylineOutput.h"
#include "camlib/PostOutput.h"
#include "test_ops.h"

namespace {

constexpr double kRadius = 10.0;
constexpr double kDepth = -1.0;
const double kCircumference = 2 * std::numbers::pi * kRadius;

// The full-circle arc that fitting finds on a closed circular contour about the origin.
std::shared_ptr<CMove> FittedCircle(bool counterClockwise)
{
    CPolyline contour;
    const int n = 720;
    for (int i = 0; i <= n; ++i) {
        const double a = (counterClockwise ? 1 : -1) * 2 * std::numbers::pi * i / n;
        contour.Add(Point(kRadius * std::cos(a), kRadius * std::sin(a), kDepth));
    }
    const ArcFitParams params(0.001, 1e-8, 5, 0.5, 1000, 0, 1);
    ArcFitResult fit;
    EXPECT_TRUE(FitArc(params, contour, 0, fit));
    EXPECT_EQ(fit.first, 0);
    EXPECT_EQ(fit.last, n);
    EXPECT_NEAR(std::abs(fit.sweep), 2 * std::numbers::pi, 1e-9);
    EXPECT_EQ(fit.ccw, counterClockwise);
    const Pointf start(static_cast<float>(fit.start.x), static_cast<float>(fit.start.y), kDepth);
    const Pointf centre(static_cast<float>(fit.centre.x), static_cast<float>(fit.centre.y), kDepth);
    return MakeArcMoveXY(start, start, centre, fit.ccw);
}

double PolylineLength(const CPolylinef& line)
{
    double length = 0;
    for (int i = 1; i < line.Size(); ++i)
        length += Point(line.points[i]).Distance(Point(line.points[i - 1]));
    return length;
}

// The text a post makes of the circle, after a feed to its start.
std::string Posted(const std::string& definition, const CMove& circle)
{
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_TRUE(out.LoadFromText(definition.c_str()));
    out.OpenMemory();
    out.Linear(Point(kRadius, 0, kDepth));
    circle.Output(out);
    return out.GetWrittenText();
}

} // namespace

TEST(FullCircleArcs, EveryConsumerCutsTheWholeCircleInBothDirections)
{
    for (const bool ccw : {true, false}) {
        SCOPED_TRACE(ccw ? "counter-clockwise" : "clockwise");
        const std::shared_ptr<CMove> circle = FittedCircle(ccw);

        PolylineOutput display;
        display.Linear(Point(kRadius, 0, kDepth));
        circle->Output(display);
        std::vector<CPolylinef> rapids, feeds;
        display.TakePaths(rapids, feeds);
        ASSERT_EQ(feeds.size(), 1u);
        EXPECT_NEAR(PolylineLength(feeds[0]), kCircumference, 0.01);

        CCalcTimeOutput time;
        time.SetFeedrate(100);
        time.Linear(Point(kRadius, 0, kDepth));
        circle->Output(time);
        EXPECT_NEAR(time.GetFeedDistance(), kCircumference, 0.01);
        EXPECT_NEAR(time.GetTime(), kCircumference / 100, 1e-3);

        CCutsimOutput sim({-15, -15, -5}, {15, 15, 0}, Dimension::kMM);
        sim.ToolChange(MakeTestTool(1, 2.0));
        sim.Rapid(Point(kRadius, 0, kDepth));
        circle->Output(sim);
        const CutSimGrid& grid = *sim.GetSimulation().GetGrid();
        for (const auto& [x, y] : {std::pair{-kRadius, 0.0}, {0.0, kRadius}, {0.0, -kRadius}}) {
            const int i = static_cast<int>(std::lround((x - grid.GetOrigin().x) / grid.GetCellSize()));
            const int j = static_cast<int>(std::lround((y - grid.GetOrigin().y) / grid.GetCellSize()));
            EXPECT_NEAR(grid.HeightAt(i, j), kDepth, 1e-3) << x << ", " << y;
        }

        // A post without arcs writes the circle as feed moves through its far side.
        const std::string lines = Posted("UNITS = mm\nFEED_RATE_MOVE = G1 [X] [Y]\n", *circle);
        double leftmost = 0;
        for (size_t at = lines.find("X"); at != std::string::npos; at = lines.find("X", at + 1))
            leftmost = std::min(leftmost, std::atof(lines.c_str() + at + 1));
        EXPECT_NEAR(leftmost, -kRadius, 0.01) << lines.substr(0, 200);
        // An arc post writes one arc back to its start, which the controller cuts whole.
        const std::string arcs = Posted("UNITS = mm\nFEED_RATE_MOVE = G1 [X] [Y]\nCW_ARC_MOVE = G2 [X] [Y] [I] [J]\n"
                                        "CCW_ARC_MOVE = G3 [X] [Y] [I] [J]\n",
                                        *circle);
        EXPECT_NE(arcs.find(std::string(ccw ? "G3" : "G2") + " X10.000 Y"), std::string::npos) << arcs;
        EXPECT_NE(arcs.find(" I-10.000 J"), std::string::npos) << arcs;
    }
}
