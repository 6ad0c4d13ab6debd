// Stars of many points and fans of crossing bars, whose crossings crowd
// closer together than the mesh's weld: no face of their caps folds two of
// its corners into one vertex of the weld (the drawing's points, its
// crossings, or the points the cuts between pieces make across its edges),
// and the welded solid is closed, every edge met as often one way as the
// other (where the region's cells touch at a point, four walls meet along
// one edge). The weld is reckoned here from its own rule (corners rounded to
// the same multiples of kCornerWeld are one vertex), not from the mesh's code.

#include "bv/ExtrudePolygons.h"
#include "bv/Polyline.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/Primitives.h"
#include "layout_drawings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Named, so that these helpers meet no other file's in a unity batch.
namespace extrusion_crowded_crossings {

using Ring = std::vector<std::pair<double, double>>;

// A star of `points` points on a circle of radius r, each joined to the
// point half way round, turned by `degrees` and moved out by (dx, dy).
Ring CrossedStar(int points, double r, double degrees, double dx, double dy)
{
    Ring ring;
    const double turn = degrees * M_PI / 180, c = std::cos(turn), s = std::sin(turn);
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * ((i * (points / 2)) % points) / points + 0.1;
        const double x = r * std::cos(a), y = r * std::sin(a);
        ring.emplace_back(dx + (c * x - s * y), dy + (s * x + c * y));
    }
    return ring;
}

// `bars` bars `length` long and `width` wide, turned evenly about their
// middles and the whole turned by `degrees`: they all cross about the middle.
std::vector<CPolyline> BarFan(int bars, double length, double width, double degrees)
{
    std::vector<CPolyline> outlines;
    for (int i = 0; i < bars; ++i) {
        const double a = M_PI * i / bars + degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
        const auto at = [&](double u, double v) { return std::pair{u * c - v * s, u * s + v * c}; };
        outlines.push_back(fixtures::ClosedOutline({at(-length / 2, -width / 2), at(length / 2, -width / 2),
                                                    at(length / 2, width / 2), at(-length / 2, width / 2)}));
    }
    return outlines;
}

struct WeldKey {
    std::int64_t x, y, z;
    auto operator<=>(const WeldKey&) const = default;
};

WeldKey KeyOf(const Pointf& p)
{
    const auto round = [](float c) { return static_cast<std::int64_t>(std::floor(0.5 + double(c) / kCornerWeld)); };
    return {round(p.x), round(p.y), round(p.z)};
}

struct WeldFaults {
    std::size_t folded = 0;  // faces two of whose corners weld into one
    std::size_t open = 0;    // welded edges not met as often one way as the other
};

WeldFaults FaultsOnceWelded(const std::vector<CFace2>& faces)
{
    WeldFaults faults;
    // Per edge between two vertices, the lower key first: how many faces
    // run along it that way, and the other way.
    std::map<std::pair<WeldKey, WeldKey>, std::pair<int, int>> edges;
    for (const CFace2& f : faces) {
        const WeldKey k[3] = {KeyOf(f.v[0]), KeyOf(f.v[1]), KeyOf(f.v[2])};
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) {
            ++faults.folded;
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            const WeldKey& a = k[i];
            const WeldKey& b = k[(i + 1) % 3];
            auto& ways = edges[a < b ? std::pair{a, b} : std::pair{b, a}];
            ++(a < b ? ways.first : ways.second);
        }
    }
    for (const auto& [edge, ways] : edges)
        faults.open += ways.first == ways.second ? 0 : 1;
    return faults;
}

TEST(ExtrusionCrowdedCrossings, CapsKeepEveryFaceOnceWeldedAndCloseTheSolid)
{
    struct Case {
        std::string what;
        std::vector<CPolyline> outlines;
    };
    const auto star = [](int points, double r, double degrees, double dx = 0, double dy = 0) {
        return std::vector<CPolyline>{fixtures::ClosedOutline(CrossedStar(points, r, degrees, dx, dy))};
    };
    const std::vector<Case> cases{
        // Crossings a unit or two apart about the middle.
        {"star of 95 points of 4.9", star(95, 4.89884, 0)},
        {"star of 115 points of 23.6", star(115, 23.62669, 0)},
        {"star of 179 points of 23.1, turned", star(179, 23.14217, -103.42)},
        {"star of 261 points of 2.4, turned", star(261, 2.44579, -106.37)},
        {"star of 115 points of 19.9, turned", star(115, 19.86431, -158.43)},
        {"star of 149 points of 21.0, turned", star(149, 20.96268, -74.36)},
        // Far out, where a unit is near the last place of a float.
        {"star of 99 points of 26.9, 2 km out", star(99, 26.88597, 59.06, 2431, -810)},
        {"fan of 66 bars 77.2 long", BarFan(66, 77.2, 1.76, -31.83)},
        {"fan of 78 bars 17.4 long, 0.765 wide", BarFan(78, 17.4, 0.765, 166.06)},
        // Few crossings, on the grid of units as before.
        {"star of 23 points", star(23, 20.592, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CFace2> faces = BuildExtrusionFaces(c.outlines, 3.0f, 0.0f);
        ASSERT_FALSE(faces.empty());
        const WeldFaults faults = FaultsOnceWelded(faces);
        EXPECT_EQ(faults.folded, 0u);
        EXPECT_EQ(faults.open, 0u);
    }
}

// Stars past the bound of a piece and fans of many bars, at any size and
// turn and some out as far as the mesh's floats keep a tenth of the weld,
// drawn from seeds: the cuts between their pieces cross edges among the
// crossings, and wherever one passes within a cell of the weld of a point,
// the pieces must still agree.
TEST(ExtrusionCrowdedCrossings, StarsAndFansOfAnySizeAndTurnCloseOnceWelded)
{
    std::mt19937 random(20238);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int drawing = 0; drawing < 24; ++drawing) {
        std::vector<CPolyline> outlines;
        std::string what;
        const double turn = uniform(-180, 180);
        const double far = drawing % 4 == 3 ? uniform(500, 3000) : 0;
        if (drawing % 6 == 5) {
            const int bars = std::uniform_int_distribution<int>(40, 120)(random);
            const double length = uniform(5, 80), width = uniform(0.05, 2);
            outlines = BarFan(bars, length, width, turn);
            for (CPolyline& outline : outlines)
                outline.Translate(far, -far / 3);
            what = "fan of " + std::to_string(bars) + " bars " + std::to_string(length) + " long, " +
                   std::to_string(width) + " wide";
        } else {
            const int points = 2 * std::uniform_int_distribution<int>(50, 150)(random) + 1;
            const double r = uniform(2, 30);
            outlines = {fixtures::ClosedOutline(CrossedStar(points, r, turn, far, -far / 3))};
            what = "star of " + std::to_string(points) + " points of " + std::to_string(r);
        }
        SCOPED_TRACE(what + ", turned " + std::to_string(turn) + ", " + std::to_string(far) + " mm out");
        const WeldFaults faults = FaultsOnceWelded(BuildExtrusionFaces(outlines, 3.0f, 0.0f));
        EXPECT_EQ(faults.folded, 0u);
        EXPECT_EQ(faults.open, 0u);
    }
}

}  // namespace extrusion_crowded_crossings
