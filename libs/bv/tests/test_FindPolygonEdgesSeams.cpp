// SeamCases whose two sides do not meet vertex for vertex: a T-junction, where one
// side has a vertex the other lacks, and a sliver of no area lying along the
// seam, as a tessellator leaves where corners line up. Neither is an edge of
// the surface; the edge finder must see through both.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bv/FindPolygonEdges.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"

namespace {

struct SeamCase {
    std::string name;
    std::vector<Point> vertices;
    std::vector<IndexedFace> faces;
};

// A flat 2 x 2 square cut along x = 1: the left side is two triangles whose
// seam edge runs 1-4 whole, the right side meets it at vertex 5 (1, 1) too.
// Vertices: 0 (0,0) 1 (1,0) 2 (2,0) 3 (2,2) 4 (1,2) 5 (0,2) 6 (1,1) 7 (1, 0.5).
std::vector<Point> SeamSquareVertices(double z)
{
    return {{0, 0, z}, {1, 0, z}, {2, 0, z}, {2, 2, z}, {1, 2, z}, {0, 2, z}, {1, 1, z}, {1, 0.5, z}};
}

const std::vector<IndexedFace> kSeamLeft{{0, 1, 4}, {0, 4, 5}};
const std::vector<IndexedFace> kSeamRight{{1, 2, 6}, {6, 2, 3}, {6, 3, 4}};

std::vector<SeamCase> SeamCases()
{
    std::vector<SeamCase> seams;
    std::vector<IndexedFace> tjunction = kSeamLeft;
    tjunction.insert(tjunction.end(), kSeamRight.begin(), kSeamRight.end());
    seams.push_back({"t_junction", SeamSquareVertices(0), tjunction});
    // The same with a sliver 1-6-4 filling the seam: every triangle now meets
    // its neighbours vertex for vertex, but the sliver has no normal.
    std::vector<IndexedFace> sliver = tjunction;
    sliver.push_back({1, 6, 4});
    seams.push_back({"sliver", SeamSquareVertices(0), sliver});
    // A fan of slivers along the seam, each side with a vertex of its own
    // (7 on the left's side, 6 on the right's), far from the origin.
    std::vector<IndexedFace> fan{{0, 1, 7}, {0, 7, 4}, {0, 4, 5}, {1, 2, 6}, {6, 2, 3}, {6, 3, 4},
                                 {1, 6, 7}, {7, 6, 4}};
    std::vector<Point> far = SeamSquareVertices(0);
    for (Point& p : far)
        p = p + Point(4000, -2500, 30);
    seams.push_back({"sliver_fan_far", far, fan});
    return seams;
}

void PrintTo(const SeamCase& seam, std::ostream* os)
{
    *os << seam.name;
}

class SeamEdges : public ::testing::TestWithParam<SeamCase> {};

TEST_P(SeamEdges, TheSquareIsOneLoopRoundItsOutsideOnly)
{
    const SeamCase& seam = GetParam();
    std::vector<CPolylinef> loops, chains;
    FindPolygonEdges(seam.vertices, seam.faces, loops, chains, 20);
    EXPECT_TRUE(chains.empty()) << chains.size() << " open chains";
    ASSERT_EQ(loops.size(), 1u);
    // Its points all lie on the square's outside: none on the seam inside.
    const Point origin = seam.vertices[0];
    for (const Pointf& p : loops[0].points) {
        const Point q = Point(p) - origin;
        const bool onOutside = std::fabs(q.x) < 1e-3 || std::fabs(q.x - 2) < 1e-3 || std::fabs(q.y) < 1e-3 ||
                               std::fabs(q.y - 2) < 1e-3;
        EXPECT_TRUE(onOutside) << q.x << ", " << q.y;
    }
    EXPECT_GE(loops[0].Size(), 7);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SeamEdges, ::testing::ValuesIn(SeamCases()),
                         [](const ::testing::TestParamInfo<SeamCase>& info) { return info.param.name; });

TEST(SeamEdgeFolds, ASharpSeamMetAtDifferentVerticesIsOneEdge)
{
    // The square's right half folded up at x = 1: the fold is sharp and its
    // two sides meet at different vertices; it is one chain 1-6-4, not a
    // boundary on each side.
    std::vector<Point> v = SeamSquareVertices(0);
    for (int i : {2, 3})
        v[i] = Point(1, v[i].y, 1);
    std::vector<IndexedFace> faces = kSeamLeft;
    faces.insert(faces.end(), kSeamRight.begin(), kSeamRight.end());
    std::vector<CPolylinef> loops, chains;
    FindPolygonEdges(v, faces, loops, chains, 20);
    int onFold = 0;
    for (const auto* list : {&loops, &chains})
        for (const CPolylinef& line : *list)
            for (int k = 0; k + 1 < line.Size(); ++k) {
                const Pointf a = line.At(k), b = line.At(k + 1);
                if (a.x == 1 && b.x == 1 && a.z == 0 && b.z == 0)
                    ++onFold;
            }
    // The fold's pieces 1-6 and 6-4, each once.
    EXPECT_EQ(onFold, 2);
}

// A flat strip 400 long and 0.1 wide whose long top side has 2,001 points,
// each step fanned to one far corner (as a tessellator fills a base under
// many spikes): the fan's triangles are far thinner than a float's steps
// at 400 let a slanted normal be trusted, but lying flat they have theirs
// exactly, and the strip's outline is its one loop.
TEST(SeamEdgeFolds, AFlatFanOfThinTrianglesIsOutlinedRoundItsOutside)
{
    constexpr int kSteps = 2000;
    constexpr double kLength = 400, kWidth = 0.1, kHeight = 3;
    std::vector<Point> v;
    for (int i = 0; i <= kSteps; ++i)
        v.emplace_back(kLength * i / kSteps, 0, kHeight);
    const int left = static_cast<int>(v.size()), right = left + 1;
    v.emplace_back(0, -kWidth, kHeight);
    v.emplace_back(kLength, -kWidth, kHeight);
    std::vector<IndexedFace> faces;
    for (int i = 0; i < kSteps; ++i)
        faces.push_back({i, left, i + 1});
    faces.push_back({kSteps, left, right});
    std::vector<CPolylinef> loops, chains;
    FindPolygonEdges(v, faces, loops, chains, 20);
    EXPECT_TRUE(chains.empty()) << chains.size() << " open chains";
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].Size(), kSteps + 4);
}

} // namespace
