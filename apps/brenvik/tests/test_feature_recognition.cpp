// Feature recognition: welding to the 0.001 mm grid, the region growth and
// the command by name, which leaves the document as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include "brenvik/ReliefModel.h"
#include "commands/FeatureAnalysis.h"
#include "place_part_fixtures.h"
#include "relief_edit_fixtures.h"

namespace {

// A 40 x 40 x 10 plate with a 20 x 20 pocket 5 deep in its middle: the top
// ring, the pocket's walls and floor, and the bottom (the outer walls left out).
std::vector<CFace2> PlateWithPocket()
{
    std::vector<CFace2> faces;
    const auto add = [&faces](const std::vector<CFace2>& more) { faces.insert(faces.end(), more.begin(), more.end()); };
    // The ring is two strips of 40 x 10 and two side pieces of 10 x 20, so 400 + 400 + 200 + 200 =
    // 1200. Strips and side pieces meet along edges of different length, and the region growth has
    // to join them all the same.
    add(RectangleMesh(0, 0, 40, 10, 10));
    add(RectangleMesh(0, 30, 40, 40, 10));
    add(RectangleMesh(0, 10, 10, 30, 10));
    add(RectangleMesh(30, 10, 40, 30, 10));
    add(RectangleMesh(10, 10, 30, 30, 5));
    // The lower corners of each wall, going round the pocket so that one wall starts where the
    // last ended. Adding 5 in z brings the upper corners to 10, level with the ring.
    const Point wall[4][2] = {{{10, 10, 5}, {30, 10, 5}}, {{30, 10, 5}, {30, 30, 5}},
                              {{30, 30, 5}, {10, 30, 5}}, {{10, 30, 5}, {10, 10, 5}}};
    for (const auto& w : wall) {
        const Point up(0, 0, 5);
        faces.emplace_back(w[0], w[1], w[1] + up, Point(0, 0, 0));
        faces.emplace_back(w[0], w[1] + up, w[0] + up, Point(0, 0, 0));
    }
    // Only the walls still have a zero normal here. Theirs comes from the cross product of two
    // edges and has no z part, so a wall can't count as horizontal.
    for (CFace2& f : faces)
        if (f.normal.z == 0) {
            Pointf n = (f.v[1] - f.v[0]).Cross(f.v[2] - f.v[0]);
            n.Normalize();
            f.normal = n;
        }
    // Kept apart until its normals are turned down by hand; the corner order stays as
    // RectangleMesh made it.
    auto bottom = RectangleMesh(0, 0, 40, 40, 0);
    for (CFace2& f : bottom)
        f.normal = Pointf(0, 0, -1);
    add(bottom);
    return faces;
}

TEST(FeatureAnalysis, WeldsByRoundingToTheGrid)
{
    struct Case {
        double x1, x2;
        std::size_t vertices;
    };
    // Rounding decides, not distance. 0 and 0.0004 both round to 0 and share a vertex, while
    // 0.0004 and 0.0006 round to 0 and 0.001 and stay apart, though they are only 0.0002 from each
    // other.
    const Case cases[] = {{0.0, 0.0004, 3}, {0.0004, 0.0006, 4}, {0.0, 0.0, 3}};
    for (const Case& c : cases) {
        // The other two corners are the same in both triangles, so the count is 3 if the first
        // corners weld and 4 if they don't.
        const std::vector<CFace2> faces = {
            CFace2(Point(c.x1, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)),
            CFace2(Point(c.x2, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1))};
        FeatureAnalysis analysis;
        analysis.Build(*ModelOf({faces}));
        EXPECT_EQ(analysis.vertices.size(), c.vertices) << c.x1 << " and " << c.x2;
    }

    FeatureAnalysis cube;
    cube.Build(*ModelOf({BoxMesh(Point(0, 0, 0), Point(20, 20, 20))}));
    EXPECT_EQ(cube.vertices.size(), 8u);
    double area = 0;
    for (const auto& t : cube.triangles)
        area += t.area;
    EXPECT_NEAR(area, 6 * 400.0, 1e-9);
    for (const auto& v : cube.vertices)
        EXPECT_FALSE(v.triangles.empty());
}

TEST(FeatureAnalysis, ARegionOfExactlyTheMinimumAreaIsKept)
{
    struct Case {
        double area;
        bool kept;
    };
    for (const Case c : {Case{0.1, true}, Case{0.0999, false}}) {
        FeatureAnalysis analysis;
        // Filled in by hand instead of through Build, so that the area is exactly the number under
        // test. Vertex 3 belongs to no triangle and serves as the empty seed.
        analysis.vertices.resize(4);
        analysis.triangles.resize(1);
        analysis.triangles[0].corners[0] = 0;
        analysis.triangles[0].corners[1] = 1;
        analysis.triangles[0].corners[2] = 2;
        analysis.triangles[0].normal = Point(0, 0, 1);
        analysis.triangles[0].area = c.area;
        for (int v = 0; v < 3; ++v)
            analysis.vertices[static_cast<std::size_t>(v)].triangles = {0};
        // Tried first, so the region count below also shows that a refused seed left nothing
        // behind.
        EXPECT_FALSE(analysis.GrowRegion(3, FeatureAnalysis::OrientationLimit(), 0.1)) << "a seed without triangles";
        EXPECT_EQ(analysis.GrowRegion(0, FeatureAnalysis::OrientationLimit(), 0.1), c.kept) << c.area;
        EXPECT_EQ(analysis.regions.size(), c.kept ? 1u : 0u);
    }
}

TEST(FeatureAnalysis, FlatPatchesAreFoundOnce)
{
    EXPECT_DOUBLE_EQ(FeatureAnalysis::OrientationLimit(), 0.9999999847691547);
    // A face looking down is as horizontal as one looking up; the sign of z doesn't matter.
    EXPECT_TRUE(FeatureAnalysis::IsHorizontal(Point(0, 0, -1), FeatureAnalysis::OrientationLimit()));
    // At unit length this normal has a z of about 0.9999995, which is under the limit.
    EXPECT_FALSE(FeatureAnalysis::IsHorizontal(Point(0.001, 0, 1), FeatureAnalysis::OrientationLimit()))
        << "0.06 degree off";
    // A zero normal has no direction and must not pass as flat.
    EXPECT_FALSE(FeatureAnalysis::IsHorizontal(Point(0, 0, 0), FeatureAnalysis::OrientationLimit()));

    FeatureAnalysis cube;
    cube.Build(*ModelOf({BoxMesh(Point(0, 0, 0), Point(20, 20, 20))}));
    cube.FindRegions();
    ASSERT_EQ(cube.regions.size(), 2u) << "top and bottom";
    EXPECT_DOUBLE_EQ(cube.regions[0].area, 400.0);
    EXPECT_DOUBLE_EQ(cube.regions[1].area, 400.0);

    FeatureAnalysis plate;
    plate.Build(*ModelOf({PlateWithPocket()}));
    plate.FindRegions();
    std::vector<double> areas;
    for (const auto& region : plate.regions)
        areas.push_back(region.area);
    // Sorted because the order in which regions are found is not part of the check.
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(areas, (std::vector<double>{400.0, 1200.0, 1600.0})) << "pocket floor, top ring, bottom";
}

using FeatureRecognition = PlacePartDoc;

TEST_F(FeatureRecognition, LeavesTheDocumentAsItWas)
{
    const auto model = Load({BoxMesh(Point(0, 0, 0), Point(20, 20, 20))});
    const auto stockBefore = doc->GetJob()->GetStock();
    const int count = model->GetChangeCount().GetCount();
    // With one older entry on the stack, a count of 1 afterwards shows that the command neither
    // added an undo step nor dropped one.
    doc->PushUndo(bvUndoFunction::Create(L"older", [] { return true; }));
    EXPECT_TRUE(RunCommandJson("feature_recognition"));
    EXPECT_EQ(doc->GetGeometry(), model);
    EXPECT_EQ(model->GetChangeCount().GetCount(), count);
    EXPECT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
    EXPECT_TRUE(platform().shown.empty());

    // A model without any mesh is answered like no file at all, with a warning.
    Load({});
    EXPECT_FALSE(RunCommandJson("feature_recognition"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No file loaded");
    EXPECT_EQ(platform().shown[0].title, L"Warning");

    // The warning from the run before must go, or the check for silence below would fail on it.
    platform().shown.clear();
    doc->SetGeometry(SteppedRelief());
    EXPECT_FALSE(RunCommandJson("feature_recognition"));
    EXPECT_TRUE(platform().shown.empty()) << "a relief is refused silently";
}

}  // namespace
