#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "camlib/CutsimOutput.h"
#include "camlib/Tool.h"
#include "toolpath_sim.h"

namespace {

std::shared_ptr<CTool> MillimetreTool(double diameter, double corner, double taper = 0, double shaft = 0)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetDiameter(diameter);
    tool->SetCornerRadius(corner);
    tool->SetFluteLength(30);
    tool->SetTaperAngle(taper);
    tool->SetShaftDiameter(shaft);
    return tool;
}

// Sends every call to both outputs.
struct Both {
    CCutsimOutput& a;
    cltest::HeightGridSim& b;
    template <class F>
    void operator()(F&& call)
    {
        call(static_cast<COutput&>(a));
        call(static_cast<COutput&>(b));
    }
};

} // namespace

// The raster against the reference height-grid simulation of the safety kit,
// for random moves of every cutter kind. Both are read at the same cell
// centres; where the surface is steeper than 3 in 1, the kit's tabulated
// profile (a hair fatter than the cutter) may stand lower, so those cells are
// only counted. Elsewhere they agree within 2 microns (the bull-nose solver's
// relative stop and the flank's approximations being the largest parts).
TEST(CutsimCrossCheck, RandomMovesAgreeWithTheReferenceSimulation)
{
    struct Kind {
        const char* name;
        std::shared_ptr<CTool> tool;
    } kinds[] = {
        {"flat", MillimetreTool(4, 0)},
        {"ball", MillimetreTool(4, 2)},
        {"bull", MillimetreTool(4, 0.5)},
        {"tapered ball", MillimetreTool(3, 1.5, 10, 6)},
    };
    const Point min(0, 0, -4), max(10, 10, 0);
    std::mt19937 rng(2028);
    std::uniform_real_distribution<double> xy(-1.0, 11.0), z(-3.0, 1.0);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        CCutsimOutput sink(min, max, 1);
        const double cell = sink.GetSimulation().GetCellSize();
        const int n = sink.GetSimulation().GetWidth();
        // Shifted by half a cell, the kit's cell centres are the raster's.
        cltest::HeightGridSim kit(BoundingBox(min - Point(cell / 2, cell / 2, 0), max + Point(cell / 2, cell / 2, 0)),
                                  cell, 0.01);
        Both both{sink, kit};
        both([&](COutput& o) {
            o.SetRetractHeight(5);
            o.ToolChange(k.tool);
            o.Retract();
            o.Rapid({0, 0, 5});
        });
        for (int m = 0; m < 40; ++m) {
            const Point p(xy(rng), xy(rng), z(rng));
            const int what = m % 5;
            both([&](COutput& o) {
                if (what == 0)
                    o.Plunge(p.z);
                else
                    o.Linear(p);
            });
        }
        ASSERT_TRUE(kit.Problems().empty());

        const CutSimGrid& g = *sink.GetSimulation().GetGrid();
        int compared = 0, steep = 0;
        double worst = 0;
        for (int j = 1; j + 1 < n; ++j) {
            for (int i = 1; i + 1 < n; ++i) {
                const double h = g.HeightAt(i, j);
                double slope = 0;
                for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    slope = std::max(slope, std::fabs(g.HeightAt(i + di, j + dj) - h) / cell);
                if (slope > 3.0) {
                    ++steep;
                    continue;
                }
                ++compared;
                worst = std::max(worst, std::fabs(h - kit.StockHeight(i, j)));
            }
        }
        EXPECT_LT(worst, 0.002);
        EXPECT_GT(compared, 4 * steep);
    }
}
