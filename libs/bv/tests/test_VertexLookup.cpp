#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

#include "bv/VertexLookup.h"
#include "bv/fileutil.h"
#include "temp_dir.h"

namespace {

TEST(VertexLookup, RepeatedPointKeepsItsIndexAndToleranceZeroNeverWelds)
{
    VertexLookup table(0.01f);
    EXPECT_EQ(table.GetIndex({1, 2, 3}), 0u);
    EXPECT_EQ(table.GetIndex({1, 2, 3}), 0u);
    EXPECT_EQ(table.GetVertexCount(), 1u);
    EXPECT_EQ(table.GetIndex({1, 2, 3.5f}), 1u);

    VertexLookup exact(0.0f);
    EXPECT_EQ(exact.GetIndex({1, 2, 3}), 0u);
    EXPECT_EQ(exact.GetIndex({1, 2, 3}), 1u);
    EXPECT_EQ(exact.GetVertexCount(), 2u);
}

TEST(VertexLookup, PointExactlyAtTheToleranceGetsANewIndex)
{
    VertexLookup table(0.5f);
    table.GetIndex({0, 0, 0});
    EXPECT_EQ(table.GetIndex({0.5f, 0, 0}), 1u);  // distance² 0.25 is not below 0.25
    EXPECT_EQ(table.GetIndex({0, -0.49f, 0}), 0u);
}

TEST(VertexLookup, NearerCandidateWinsAndStoredPositionsNeverMove)
{
    VertexLookup table(0.8f);
    table.GetIndex({0, 0, 0});
    table.GetIndex({1, 0, 0});
    EXPECT_EQ(table.GetIndex({0.6f, 0, 0}), 1u);
    EXPECT_EQ(table.GetIndex({0.4f, 0, 0}), 0u);
    // A candidate on the far side of the root's split plane is still found.
    EXPECT_EQ(table.GetIndex({-0.1f, 0, 0}), 0u);

    VertexLookup chain(0.5f);
    EXPECT_EQ(chain.GetIndex({0, 0, 0}), 0u);
    EXPECT_EQ(chain.GetIndex({0.3f, 0, 0}), 0u);
    EXPECT_EQ(chain.GetIndex({0.6f, 0, 0}), 1u);
    EXPECT_EQ(chain.GetVertices()[3], 0.6f);
}

// The tree search against testing every stored vertex.
TEST(VertexLookup, AgreesWithBruteForceOnRandomPoints)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coord(0.0f, 2.0f);
    const float tolerance = 0.15f;
    VertexLookup table(tolerance);
    std::vector<Pointf> stored;
    for (int i = 0; i < 3000; ++i) {
        const Pointf p(coord(random), coord(random), coord(random));
        int expected = -1;
        float best = 0;
        for (std::size_t k = 0; k < stored.size(); ++k) {
            const float dx = p.x - stored[k].x, dy = p.y - stored[k].y, dz = p.z - stored[k].z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (tolerance * tolerance > d2 && (expected < 0 || d2 < best)) {
                expected = static_cast<int>(k);
                best = d2;
            }
        }
        if (expected < 0) {
            expected = static_cast<int>(stored.size());
            stored.push_back(p);
        }
        ASSERT_EQ(table.GetIndex(p), static_cast<uint32_t>(expected)) << "point " << i;
    }
}

void CheckSaveAsObj()
{
    VertexLookup table(0.01f);
    table.GetIndex({0, 0, 0});
    table.GetIndex({1, 0, 0});
    table.GetIndex({0, 1.5f, -2});
    TempDir dir;
    const uint32_t face[3] = {0, 1, 2};
    ASSERT_TRUE(table.SaveAsObj((dir / "mesh.obj").c_str(), 1, face));
    std::string text;
    ASSERT_TRUE(ReadFileToString(dir / "mesh.obj", text));
    EXPECT_EQ(text,
              "v 0.000000000 0.000000000 0.000000000\r\n"
              "v 1.000000000 0.000000000 0.000000000\r\n"
              "v 0.000000000 1.500000000 -2.000000000\r\n"
              "f 1 2 3\r\n");
    EXPECT_FALSE(table.SaveAsObj((dir / "missing/mesh.obj").c_str(), 1, face));
}

TEST(VertexLookup, SaveAsObjWritesVerticesThenOneBasedFacesWithCrLf) { CheckSaveAsObj(); }

TEST(VertexLookup, SaveAsObjWritesPointsUnderACommaLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    CheckSaveAsObj();
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
