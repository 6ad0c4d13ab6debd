// A model's edges are the feature edges its mesh holds, at any scale, turn
// and place: each rim and side edge of a prism is run along by exactly one
// edge polyline, and no polyline runs where the mesh has no feature edge,
// whether the model is a hundred-thousandth of a millimetre across (a file in
// metres read as millimetres) or kilometres, after the Open's weld and after
// a reopening's rebuild; the flat outlines are loops of their own, those of
// prisms standing corner to corner too. The scenes hold thin triangles and
// seams whose sides meet at different vertices, as real meshes do. The oracle
// is the test's own list of the prisms' rim and side stretches, by their
// float corners (edge_scenes.h, edge_coverage.h); it shares no code or rule
// with the edge finder, the chain joining or their distances.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "edge_coverage.h"
#include "edge_scenes.h"

namespace {

using edge_scenes::Coverage;
using edge_scenes::Placement;
using edge_scenes::Scene;

std::vector<CPolylinef> EdgePolylines(const bvPolygonObject& object)
{
    std::vector<CPolylinef> out;
    if (const auto edges = object.GetEdges())
        for (const PolygonEdge& edge : *edges)
            out.push_back(edge.polyline);
    return out;
}

enum class Stance { Upright, Lying, Turned };

const char* StanceName(Stance stance)
{
    return stance == Stance::Upright ? "upright" : stance == Stance::Lying ? "lying" : "turned";
}

// The scene's placement: upright prisms turned about z, lying ones along x,
// or turned about any axis.
Placement PlaceScene(std::mt19937& rng, Stance stance, double scale, double offset)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Placement place;
    place.scale = scale;
    place.offset = {offset, offset, -offset};
    if (stance == Stance::Upright) {
        place.turn = edge_scenes::RotationAbout(0, 0, 1, 2 * M_PI * unit(rng));
    } else if (stance == Stance::Lying) {
        place.turn = edge_scenes::RotationAbout(0, 1, 0, M_PI / 2);
    } else {
        const double z = 2 * unit(rng) - 1, a = 2 * M_PI * unit(rng), r = std::sqrt(1 - z * z);
        place.turn = edge_scenes::RotationAbout(r * std::cos(a), r * std::sin(a), z, 0.2 + 2.8 * unit(rng));
    }
    return place;
}

// The property's figures over a family, recorded with the test.
struct Totals {
    std::size_t rounds = 0, wanted = 0, missed = 0, twice = 0, extra = 0, outlines = 0, outlinesWrong = 0;

    void Record() const
    {
        ::testing::Test::RecordProperty("rounds", int(rounds));
        ::testing::Test::RecordProperty("stretches_wanted", int(wanted));
        ::testing::Test::RecordProperty("stretches_missed", int(missed));
        ::testing::Test::RecordProperty("stretches_twice", int(twice));
        ::testing::Test::RecordProperty("segments_extra", int(extra));
        ::testing::Test::RecordProperty("outlines", int(outlines));
        ::testing::Test::RecordProperty("outlines_not_their_own", int(outlinesWrong));
    }
};

// One scene through the Open's weld and a job's reopening, each edge list
// held against the scene's own.
void ExpectEdgesOf(const Scene& scene, bool flat, Totals& totals)
{
    std::size_t collapsed = 0;
    const auto opened = WeldFileTriangles(kPolygonPart, scene.faces, collapsed);
    ASSERT_EQ(collapsed, 0u);
    ASSERT_EQ(opened->GetTriangleCount(), scene.faces.size());
    // A job's reopening rebuilds the polylines from the triangles alone.
    std::vector<CPolylinef> openLines, closedLines;
    RebuildPolylines(opened->GetTriangles(), openLines, closedLines);
    const auto reopened = MakePolygonObject(kPolygonPart, opened->GetTriangles(), openLines, closedLines);
    reopened->BuildEdges(true);
    ++totals.rounds;
    for (const auto& [object, when] : {std::pair{opened.get(), "opened"}, std::pair{reopened.get(), "reopened"}}) {
        const Coverage got = edge_scenes::CoverageOf(scene, EdgePolylines(*object));
        EXPECT_EQ(got.missed, 0u) << when;
        EXPECT_EQ(got.twice, 0u) << when;
        EXPECT_EQ(got.extra, 0u) << when;
        totals.wanted += got.wanted;
        totals.missed += got.missed;
        totals.twice += got.twice;
        totals.extra += got.extra;
        // Only flat outlines are kept as loops whatever their corners meet.
        if (flat) {
            const std::size_t wrong = edge_scenes::OutlinesNotTheirOwn(scene, got);
            EXPECT_EQ(wrong, 0u) << when;
            totals.outlines += edge_scenes::OutlineCount(scene);
            totals.outlinesWrong += wrong;
        }
    }
}

TEST(EdgesKept, EveryFeatureEdgeOnceAtAnyScaleTurnAndPlaceAfterTheOpenAndAReopening)
{
    std::mt19937 rng(1570);
    std::uniform_real_distribution<double> exponent(-5.0, 6.0), shift(-100.0, 100.0);
    Totals totals;
    for (int round = 0; round < 96; ++round) {
        const double scale = std::pow(10.0, exponent(rng));
        const double offset = round % 3 == 0 ? shift(rng) * scale : 0.0;
        const Stance stance = static_cast<Stance>(round % 3);
        const Placement place = PlaceScene(rng, stance, scale, offset);
        const bool chequer = round % 4 == 3;
        const Scene scene =
            chequer ? edge_scenes::MakeChequerScene(rng, place) : edge_scenes::MakePrismScene(rng, place);
        SCOPED_TRACE(fmt::format("round {}: {}{} facets, {} edge stretches, scale {:g}, offset {:g}, {}", round,
                                 chequer ? "chequer, " : "", scene.faces.size(), scene.edges.size(), scale, offset,
                                 StanceName(stance)));
        ExpectEdgesOf(scene, stance == Stance::Upright, totals);
    }
    totals.Record();
}

// Where square caps fanned from their centres meet at a corner, the side two
// of a cap's triangles share bisects the corner: the flat junction's test of
// which gaps between the outlines' ends the caps cover must not hang on the
// rounding of that one direction, which a far place makes as likely as not.
TEST(EdgesKept, OutlinesMeetingAtCornersAreTheBordersOfTheirOpenRegionsAtAnyScaleAndPlace)
{
    std::mt19937 rng(1571);
    std::uniform_real_distribution<double> exponent(-5.0, 6.0), shift(-100.0, 100.0);
    Totals totals;
    for (int round = 0; round < 240; ++round) {
        const double scale = std::pow(10.0, exponent(rng));
        const double offset = round % 4 == 0 ? 0.0 : shift(rng) * scale;
        const Placement place = PlaceScene(rng, Stance::Upright, scale, offset);
        const Scene scene = edge_scenes::MakeChequerScene(rng, place);
        SCOPED_TRACE(fmt::format("round {}: {} facets, {} edge stretches, scale {:g}, offset {:g}", round,
                                 scene.faces.size(), scene.edges.size(), scale, offset));
        ExpectEdgesOf(scene, true, totals);
    }
    totals.Record();
}

}  // namespace
