// A model's edges are the feature edges its mesh holds, at any scale and
// place: each rim and side edge of a prism is on exactly one edge polyline,
// and no polyline runs where the mesh has no feature edge, whether the model
// is a hundred-thousandth of a millimetre across (a file in metres read as
// millimetres) or kilometres, after the Open's weld and after a reopening's
// rebuild. The oracle is the test's own list of the prisms' rim and side
// segments, by their float corners; it shares no code or rule with the edge
// finder, the chain joining or their distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"

namespace {

using Corner = std::array<float, 3>;
using Segment = std::pair<Corner, Corner>;

Segment SegmentOf(const Corner& a, const Corner& b) { return a < b ? Segment{a, b} : Segment{b, a}; }

struct PrismScene {
    std::vector<CFace2> faces;
    // Every feature edge, one entry per segment.
    std::vector<Segment> edges;
};

CFace2 PrismFacet(const Corner& a, const Corner& b, const Corner& c)
{
    CFace2 f;
    f.v[0] = Pointf(a[0], a[1], a[2]);
    f.v[1] = Pointf(b[0], b[1], b[2]);
    f.v[2] = Pointf(c[0], c[1], c[2]);
    f.ComputeNormal();
    return f;
}

// A right prism over a regular n-gon, its caps fans about their centres,
// each side two facets. Its rims are feature edges; its side edges are when
// neighbouring sides turn by more than the edge angle (20 degrees), so for
// n below 18. `upright` stands it on z, otherwise it lies along x.
void AddPrism(PrismScene& scene, int n, double radius, double height, const std::array<double, 3>& at,
              bool upright, double turn)
{
    const auto place = [&](double u, double v, double w) -> Corner {
        const std::array<double, 3> local = upright ? std::array<double, 3>{u, v, w} : std::array<double, 3>{w, u, v};
        return {float(at[0] + local[0]), float(at[1] + local[1]), float(at[2] + local[2])};
    };
    std::vector<Corner> bottom, top;
    for (int k = 0; k < n; ++k) {
        const double a = turn + 2 * M_PI * k / n;
        bottom.push_back(place(radius * std::cos(a), radius * std::sin(a), 0));
        top.push_back(place(radius * std::cos(a), radius * std::sin(a), height));
    }
    const Corner low = place(0, 0, 0), high = place(0, 0, height);
    for (int k = 0; k < n; ++k) {
        const int m = (k + 1) % n;
        scene.faces.push_back(PrismFacet(low, bottom[m], bottom[k]));
        scene.faces.push_back(PrismFacet(high, top[k], top[m]));
        scene.faces.push_back(PrismFacet(bottom[k], bottom[m], top[m]));
        scene.faces.push_back(PrismFacet(bottom[k], top[m], top[k]));
        scene.edges.push_back(SegmentOf(bottom[k], bottom[m]));
        scene.edges.push_back(SegmentOf(top[k], top[m]));
        if (n < 18)
            scene.edges.push_back(SegmentOf(bottom[k], top[k]));
    }
}

// Prisms of 3 to 12 sides, and fine ones of 36 (whose rims are loops of
// their own), side by side along x with gaps from a thousandth of their size
// up; some flat (a hundredth as high as wide), all at `scale` and moved by
// `offset`.
PrismScene MakePrismScene(std::mt19937& rng, double scale, double offset, bool upright)
{
    std::uniform_int_distribution<int> sides(3, 13), count(2, 5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    PrismScene scene;
    double x = 0;
    for (int i = count(rng); i > 0; --i) {
        int n = sides(rng);
        n = n == 13 ? 36 : n;
        const double radius = 0.5 + unit(rng);
        const double height = unit(rng) < 0.3 ? 0.01 * radius : 0.2 + 2 * unit(rng);
        x += radius;
        AddPrism(scene, n, radius * scale, height * scale, {x * scale + offset, offset, -offset}, upright,
                 unit(rng));
        x += radius * (1 + std::pow(10.0, -3 * unit(rng)));
    }
    return scene;
}

std::vector<Segment> SortedSegments(std::vector<Segment> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The segments of the object's edge polylines, one entry each.
std::vector<Segment> EdgeSegments(const bvPolygonObject& object)
{
    std::vector<Segment> out;
    const auto edges = object.GetEdges();
    if (!edges)
        return out;
    for (const PolygonEdge& edge : *edges) {
        const std::vector<Pointf>& p = edge.polyline.points;
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            out.push_back(SegmentOf({p[k].x, p[k].y, p[k].z}, {p[k + 1].x, p[k + 1].y, p[k + 1].z}));
    }
    return SortedSegments(std::move(out));
}

// How many of the wanted segments the edges miss, and how many they hold
// that the mesh has no feature edge for (or hold twice).
std::pair<std::size_t, std::size_t> SegmentDifferences(const std::vector<Segment>& want,
                                                       const std::vector<Segment>& got)
{
    std::vector<Segment> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    return {missing.size(), extra.size()};
}

TEST(EdgesKept, EveryFeatureEdgeOnceAtAnyScaleAfterTheOpenAndAReopening)
{
    std::mt19937 rng(1570);
    std::uniform_real_distribution<double> exponent(-5.0, 6.0), shift(-100.0, 100.0);
    std::size_t rounds = 0, wanted = 0, missed = 0, extra = 0;
    for (int round = 0; round < 48; ++round) {
        const double scale = std::pow(10.0, exponent(rng));
        const double offset = round % 3 == 0 ? shift(rng) * scale : 0.0;
        const bool upright = round % 2 == 0;
        const PrismScene scene = MakePrismScene(rng, scale, offset, upright);
        const std::vector<Segment> want = SortedSegments(scene.edges);
        SCOPED_TRACE(fmt::format("round {}: {} facets, {} edge segments, scale {:g}, offset {:g}, {}", round,
                                 scene.faces.size(), want.size(), scale, offset, upright ? "upright" : "lying"));

        std::size_t collapsed = 0;
        const auto opened = WeldFileTriangles(kPolygonPart, scene.faces, collapsed);
        ASSERT_EQ(collapsed, 0u);
        ASSERT_EQ(opened->GetTriangleCount(), scene.faces.size());
        const auto [openMissed, openExtra] = SegmentDifferences(want, EdgeSegments(*opened));
        EXPECT_EQ(openMissed, 0u) << "opened";
        EXPECT_EQ(openExtra, 0u) << "opened";

        // A job's reopening rebuilds the polylines from the triangles alone.
        std::vector<CPolylinef> open, closed;
        RebuildPolylines(opened->GetTriangles(), open, closed);
        const auto reopened = MakePolygonObject(kPolygonPart, opened->GetTriangles(), open, closed);
        reopened->BuildEdges(true);
        const auto [againMissed, againExtra] = SegmentDifferences(want, EdgeSegments(*reopened));
        EXPECT_EQ(againMissed, 0u) << "reopened";
        EXPECT_EQ(againExtra, 0u) << "reopened";
        ++rounds;
        wanted += 2 * want.size();
        missed += openMissed + againMissed;
        extra += openExtra + againExtra;
    }
    // The figure the property is judged by, over the whole family.
    RecordProperty("rounds", int(rounds));
    RecordProperty("segments_wanted", int(wanted));
    RecordProperty("segments_missed", int(missed));
    RecordProperty("segments_extra", int(extra));
}

}  // namespace
