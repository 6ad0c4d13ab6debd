// A drawing's part is its drawing (drawing_part_faults.h): on fixed
// drawings that once lost their outlines, and on drawings drawn from every
// family on both sides of the bound of a piece of the caps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "brenvik/DrawingPart.h"
#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/PolygonObject.h"
#include "camlib/Holes.h"
#include "drawing_families.h"
#include "drawing_part_faults.h"

// Named, so that the helpers here and their printer meet no other file's in a unity batch.
namespace drawing_part_rings {

using namespace drawing_families;
using drawing_part_faults::FaultsAgainst;
using drawing_part_faults::kThickness;
using drawing_part_faults::PartFaults;

struct Row {
    std::string name;
    std::vector<CPolyline> outlines;
};

std::vector<CPolyline> Plus(std::vector<CPolyline> outlines, const std::vector<CPolyline>& more)
{
    outlines.insert(outlines.end(), more.begin(), more.end());
    return outlines;
}

// Holes in every other cell (kind 0), along both diagonals (kind 1) or in a
// scattered pattern (kind 2), the outer ones on the plate's sides, turned.
std::vector<CPolyline> TurnedHolesOnTheSides(int cells, double cell, int kind, double degrees)
{
    auto outlines = HoleGrid(cells, cell, 0, [&](int i, int j) {
        return kind == 0 ? (i + j) % 2 == 0 : kind == 1 ? (i == j || i + j == cells - 1) : (3 * i + 5 * j) % 7 < 3;
    });
    Turn(outlines, degrees);
    return outlines;
}

std::vector<CPolyline> TurnedStar(int points, double r, double degrees)
{
    auto outlines = Star(points, points / 2, r);
    Turn(outlines, degrees);
    return outlines;
}

// The cases named when the part lost the drawing's outlines.
std::vector<Row> FixedRows()
{
    const CPolyline plate = Rectangle(0, 0, 40, 40);
    std::vector<Row> rows{
        {"square_plate", {plate}},
        {"square_plate_turned_45", [] {
             std::vector<CPolyline> o{Rectangle(-20, -20, 40, 40)};
             Turn(o, 45);
             return o;
         }()},
        {"three_holes_in_an_L",
         {plate, Rectangle(10, 10, 5, 5), Rectangle(15, 15, 5, 5), Rectangle(10, 20, 5, 5)}},
        {"five_holes_in_an_X",
         {plate, Rectangle(10, 10, 5, 5), Rectangle(15, 15, 5, 5), Rectangle(20, 20, 5, 5), Rectangle(10, 20, 5, 5),
          Rectangle(20, 10, 5, 5)}},
        {"checkerboard_of_50_holes", HoleGrid(10, 10, 10, [](int i, int j) { return (i + j) % 2 == 0; })},
        {"diamond_hole_on_the_side", {plate, Outline({{20, 0}, {30, 10}, {20, 20}, {10, 10}})}},
        {"slot_0.005_wide", {plate, Rectangle(10, 10, 20, 0.005)}},
        {"holes_0.005_apart", {plate, Rectangle(10, 10, 5, 5), Rectangle(15.005, 10, 5, 5)}},
        {"rows_of_0.01_slots", [] {
             std::vector<CPolyline> o{Rectangle(0, 0, 10, 10)};
             for (int i = 0; i < 8; ++i)
                 for (int j = 0; j < 10; ++j)
                     o.push_back(Rectangle(1 + i * 1.0, 0.5 + j * 0.9, 0.5, 0.01));
             return o;
         }()},
        {"round_plate_with_4_holes", [] {
             std::vector<CPolyline> o{Circle(0, 0, 50, 128)};
             for (int k = 0; k < 4; ++k)
                 o.push_back(Circle(25 * std::cos(k * M_PI / 2), 25 * std::sin(k * M_PI / 2), 5, 64));
             return o;
         }()},
        {"10_concentric_circles", Nested(10, 3, true)},
        {"comb_of_1000_teeth_leaning_45", LeaningComb(1000, 0.1, 0.05, 10, 45)},
        {"3000_spikes_leaning_across_100", LeaningSpikes(3000, 100, 20, 100)},
        {"gear_of_1500_teeth_pointed_every_way", Gear(1500, 25, 8, 0.3)},
        {"gear_of_1000_sawtooth_far_out", [] {
             auto o = Gear(1000, 10, 3, 0.97);
             Move(o, 2.5e6, -8.0e5);
             return o;
         }()},
        {"261_spikes_leaning_turned_164", [] {
             auto o = LeaningSpikes(261, 46.4, 30, 40);
             Turn(o, -163.95);
             return o;
         }()},
        {"checkerboard_of_holes_on_the_sides", HoleGrid(4, 1, 0, [](int i, int j) { return (i + j) % 2 == 0; })},
        {"plate_squares_among_holes", [] {
             // Rows from the top; '#' a hole.
             const char* const rows[] = {"..#.......", ".#..#.....", "#.###.#..#", ".#....#...", "..###....#",
                                         "###..##..#", "#.#.###...", "###...#..#", "..###.....", ".........#"};
             return HoleGrid(10, 4.166575724407132, 0, [&rows](int i, int j) { return rows[9 - j][i] == '#'; });
         }()},
        {"sunburst_of_3000_rays_on_a_hub_of_20", Sunburst(3000, 20, 30)},
        {"sunburst_of_4000_rays_on_a_hub_of_20", Sunburst(4000, 20, 30)},
        {"sunburst_of_3000_rays_half_the_pitch_wide_on_a_hub_of_20", Sunburst(3000, 20, 30, 0.5)},
        {"3000_spikes_leaning_45_touching_at_their_feet", SpikesTouchingAtTheirFeet(3000, 100, 20, 20)},
        // Rays whose points crowd every gap near the hub's middle: cut through it.
        {"sunburst_of_4000_rays_half_the_pitch_wide_on_a_hub_of_20", Sunburst(4000, 20, 30, 0.5)},
        {"sunburst_of_3000_rays_on_a_hub_of_5_turned_40", [] {
             auto o = Sunburst(3000, 5, 30);
             Turn(o, 40);
             return o;
         }()},
        {"sunburst_of_4000_rays_0.3_of_the_pitch_wide_on_a_hub_of_10", Sunburst(4000, 10, 30, 0.3)},
        {"3000_spikes_leaning_45_touching_at_their_feet_turned_117.3", [] {
             auto o = SpikesTouchingAtTheirFeet(3000, 100, 20, 20);
             Turn(o, 117.3);
             return o;
         }()},
        {"sunburst_of_4000_rays_0.64_of_the_pitch_wide_on_a_hub_of_11.3_turned_m157.7", [] {
             auto o = Sunburst(4000, 11.339, 34.36, 0.641);
             Turn(o, -157.73);
             return o;
         }()},
        {"holes_in_rows_far_out", [] {
             auto o = HoleGrid(6, 2, 2, [](int i, int j) { return (i % 2) == 0 && (j % 2) == 0; });
             Move(o, 3.0e6, 1.0e6);
             return o;
         }()},
    };
    // Turned, the sides of the holes on the plate's sides and the plate's own
    // lie apart by the rounding: they must still cancel, leaving notches.
    struct Grid {
        int cells;
        double cell;
        int kind;
        double turn;
    };
    for (const Grid& g : {Grid{5, 2.203, 0, -151.67}, Grid{4, 3.975, 0, -38.21}, Grid{7, 2.576, 0, -9.65},
                          Grid{10, 1.944, 0, 85.92}, Grid{12, 0.264, 0, 3.91}, Grid{10, 3.163, 1, -95.76},
                          Grid{12, 3.086, 1, 162.4}, Grid{13, 1.626, 1, -151.64}, Grid{13, 4.069, 2, 80.42},
                          Grid{13, 4.086, 2, -56.49}, Grid{2, 0.711, 1, -2.69}})
        rows.push_back({fmt::format("{}_cells_of_{}_kind_{}_on_the_sides_turned_{}", g.cells, g.cell, g.kind, g.turn),
                        TurnedHolesOnTheSides(g.cells, g.cell, g.kind, g.turn)});
    // Self-crossing stars, whose middle edges cross a few degrees apart:
    // where they cross moves by several times what the grid moves their ends.
    struct StarRow {
        int points;
        double r, turn;
    };
    for (const StarRow& star : {StarRow{23, 20.592, 0}, StarRow{19, 23.236, 0}, StarRow{19, 24.256, 6.404},
                                StarRow{23, 17.36257, 115.5826}, StarRow{55, 16.35201, 1.87}, StarRow{51, 15.49663, -144.72},
                                StarRow{49, 10.99096, 147.21882348306639}})
        rows.push_back({fmt::format("star_of_{}_points_of_{}_turned_{}", star.points, star.r, star.turn),
                        TurnedStar(star.points, star.r, star.turn)});
    // Drawn by the samples below: stars of many points and fans of many
    // bars, whose crossings pass the bound of a piece, turned and far out.
    struct CrossingRow {
        const char* kind;
        int count;
        double size, width, turn, far;
    };
    for (const CrossingRow& c : {CrossingRow{"star", 95, 4.89884, 0, 0, 0}, CrossingRow{"star", 115, 23.62669, 0, 0, 0},
                                 CrossingRow{"star", 99, 26.88597, 0, 59.06, 25431},
                                 CrossingRow{"fan", 66, 77.2, 1.76, -31.83, 0},
                                 CrossingRow{"fan", 78, 17.4, 0.765, 166.06, 13656},
                                 CrossingRow{"fan", 60, 22.2, 2.854, 168.94, 0}}) {
        std::vector<CPolyline> outlines =
            c.kind == std::string("star") ? Star(c.count, c.count / 2, c.size) : Fan(c.count, c.size, c.width);
        Turn(outlines, c.turn);
        Move(outlines, c.far, -c.far / 3);
        const std::string shape = c.kind == std::string("star")
                                      ? fmt::format("star_of_{}_points_of_{}", c.count, c.size)
                                      : fmt::format("fan_of_{}_bars_{}_long_{}_wide", c.count, c.size, c.width);
        rows.push_back({fmt::format("{}_turned_{}{}", shape, c.turn, c.far > 0 ? fmt::format("_{}_mm_out", c.far) : ""),
                        outlines});
    }
    // Seeds of the samples that once failed, drawn exactly: a cell of a
    // fan's middle round but for less than the part's rounding.
    rows.push_back({"fan_of_55_bars_past_the_bound_seed_505", DrawnFromSeed(505, 11, true).outlines});
    return rows;
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class DrawingPartRings : public ::testing::TestWithParam<Row> {};

TEST_P(DrawingPartRings, ThePartIsTheDrawing)
{
    EXPECT_EQ(PartFaults(GetParam().outlines), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawingPartRings, ::testing::ValuesIn(FixedRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             std::replace(name.begin(), name.end(), '-', 'm');
                             return name;
                         });

// Two bars crossing at 6 degrees leave a sliver between them whose tips
// are narrower than the weld, and the check lets the part's edges run
// anywhere there; a hole the drawing lacks is still told, far from the
// crossing or right beside a tip.
TEST(DrawingPartRings, TheCheckTellsALoopTooManyBesideAShallowCrossing)
{
    // The sliver's tips lie 0.5 / sin(3 degrees) from the middle (10, 0),
    // along the bisector: one at (19.537, 0.5).
    std::vector<CPolyline> turned{Rectangle(-20, -0.5, 60, 1)};
    Move(turned, -10, 0);
    Turn(turned, 6);
    Move(turned, 10, 0);
    const std::vector<CPolyline> drawing{Rectangle(-20, -0.5, 60, 1), turned.front()};
    const auto part = MakeDrawingPart(drawing, kThickness);
    ASSERT_TRUE(part);
    EXPECT_EQ(FaultsAgainst(part, drawing), "");
    const struct {
        const char* where;
        CPolyline hole;
    } holes[] = {
        {"far from the crossing", Outline({{-10, -0.2}, {-9.8, -0.2}, {-9.9, 0.1}})},
        {"beside a tip of the sliver", Outline({{19.56, 0.46}, {19.70, 0.46}, {19.63, 0.40}})},
    };
    for (const auto& [where, hole] : holes) {
        SCOPED_TRACE(where);
        std::vector<CPolyline> withHole = drawing;
        withHole.push_back(hole);
        const auto partWithHole = MakeDrawingPart(withHole, kThickness);
        ASSERT_TRUE(partWithHole);
        EXPECT_EQ(FaultsAgainst(partWithHole, withHole), "");
        const std::string faults = FaultsAgainst(partWithHole, drawing);
        EXPECT_NE(faults.find("stray from the region's boundary"), std::string::npos) << faults;
    }
}

// A drawing beyond the reach of the doubles it is read in is refused naming
// its distance; one outline out there is left out, counted, and the rest made.
TEST(DrawingPartRings, OutlinesOutOfReachAreNamed)
{
    std::vector<CPolyline> bowtie{Outline({{1e300, 1e300}, {1e300 + 1e285, 1e300 + 1e285}, {1e300 + 1e285, 1e300},
                                           {1e300, 1e300 + 1e285}})};
    try {
        MakeDrawingPart(bowtie, kThickness);
        ADD_FAILURE() << "a bowtie 1e300 mm out was made";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("1e+300 mm from the origin"), std::string::npos) << e.GetMessage();
    }
    std::vector<CPolyline> outlines{Rectangle(0, 0, 40, 40), Rectangle(10, 10, 5, 5), Rectangle(2e13, 0, 5, 5)};
    DrawingMove move;
    const auto part = MakeDrawingPart(outlines, kThickness, nullptr, &move);
    ASSERT_TRUE(part);
    EXPECT_EQ(move.outOfReach, 1u);
    EXPECT_DOUBLE_EQ(move.farthest, 2e13 + 5);
    EXPECT_FALSE(move.Moved());
    outlines.pop_back();
    EXPECT_EQ(PartFaults(outlines), "");
}

// A plate with 32 holes far out and a mark of a millimetre at the origin: the
// plate is taken near the origin, where the mesh's floats keep its holes;
// the mark, left far out, is named with how far the floats keep it.
TEST(DrawingPartRings, AFarPlateWithAMarkAtTheOriginKeepsItsHoles)
{
    for (const double far : {2e4, 1e7, 1e8, 1e9}) {
        SCOPED_TRACE(far);
        std::vector<CPolyline> outlines{Rectangle(0, 0, 1, 1)};
        std::vector<CPolyline> plate{Rectangle(0, 0, 100, 50)};
        for (int k = 0; k < 32; ++k)
            plate.push_back(Circle(6 + 12 * (k % 8), 7 + 12 * (k / 8), 2, 32));
        Move(plate, far, far / 3);
        outlines.insert(outlines.end(), plate.begin(), plate.end());
        DrawingMove move;
        const auto part = MakeDrawingPart(outlines, kThickness, nullptr, &move);
        ASSERT_TRUE(part);
        EXPECT_TRUE(move.Moved());
        const BoundingBox box = part->GetBounds();
        EXPECT_LE(box.max.x, 1100.0);
        EXPECT_GE(box.min.x, -far);
        std::vector<hole> holes;
        FindHoles(part, holes, 0.05);
        EXPECT_EQ(holes.size(), 32u);
        // The mark lies as far from the plate as the plate from the origin.
        EXPECT_EQ(move.leftFar, std::hypot(far, far / 3) > kDrawingFarFromOrigin + 1000 ? 1u : 0u);
        if (move.leftFar > 0)
            EXPECT_GE(FloatStepAt(move.leftFarthest), FloatStepAt(far / 3) / 2);
        // The plate alone, where the move took it, is its drawing.
        Move(plate, move.dx, move.dy);
        EXPECT_EQ(PartFaults(plate), "");
    }
}

// A sanitizer's build runs the part's code many times slower: its sample
// draws fewer of each family, still from both sides of the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// How many seeds a sample draws and the first: `usual` from 1, or what the
// variable asks for ("5000", or "5000:17" from seed 17).
struct SeedsAsked {
    unsigned long long count, first;
};

SeedsAsked SeedsOfTheSample(const char* variable, unsigned long long usual)
{
    SeedsAsked seeds{usual, 1};
    if (const char* asked = std::getenv(variable)) {
        char* end = nullptr;
        seeds.count = std::strtoull(asked, &end, 10);
        if (end && *end == ':')
            seeds.first = std::strtoull(end + 1, nullptr, 10);
    }
    return seeds;
}

void ExpectThePartIsTheDrawing(const Drawing& drawing)
{
    if (std::getenv("BRENVIK_RING_DEBUG"))
        std::printf("%s\n", drawing.name.c_str());
    EXPECT_EQ(PartFaults(drawing.outlines), "") << drawing.name;
}

// Drawings of every family in turn (seed s of family s modulo their number),
// at any size and turn: stars from 5 to 301 points, fans from 2 to 120 bars,
// the rest from a few to past the bound of a piece. The variable
// BRENVIK_DRAWING_RING_CASES asks for another sample.
TEST(DrawingPartRings, EveryFamilyAtAnySizeAndTurn)
{
    const SeedsAsked seeds = SeedsOfTheSample("BRENVIK_DRAWING_RING_CASES", kSanitized ? 24 : 48);
    for (unsigned long long seed = seeds.first; seed < seeds.first + seeds.count; ++seed)
        ExpectThePartIsTheDrawing(DrawnFromSeed(seed, static_cast<int>(seed % kDrawnFamilies), false));
}

// Every family whose sizes reach past the bound of a piece (combs, spikes
// leaning across and touching at their feet, stars to 301 points, gears,
// sunbursts, fans of crossing bars), only past it: a few drawings of each
// here; BRENVIK_DRAWING_RING_BOUND asks for another number of each (and a
// first seed after a colon). The fuzz target fuzz_drawing_part_rings draws
// them from any seed, as long as it is left to run.
TEST(DrawingPartRings, EveryFamilyPastThePieceBound)
{
    const SeedsAsked seeds = SeedsOfTheSample("BRENVIK_DRAWING_RING_BOUND", kSanitized ? 1 : 2);
    for (const int family : kFamiliesPastTheBound)
        for (unsigned long long seed = seeds.first; seed < seeds.first + seeds.count; ++seed)
            ExpectThePartIsTheDrawing(DrawnFromSeed(seed, family, true));
}

}  // namespace drawing_part_rings
