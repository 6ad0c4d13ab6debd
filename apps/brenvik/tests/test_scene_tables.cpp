// Bookkeeping of the two display-object registries: ids, removal, bounds and
// handle lifetimes. Drawing is checked in the view's pixel tests.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "view/Scene.h"
#include "view/Scene2.h"
#include "view/SceneShapes.h"

namespace {

// Fills the two registries with small shapes whose corners are easy to work out, then reads back
// ids, counts and boxes. An object_table hands out plain numbers, and an object stays until it is
// removed by number or the table is cleared. A scene hands out handles instead, and an object
// stops counting towards the bounds once its handle is released.
std::vector<CFace2> Cube(const Point& centre, double edge)
{
    std::vector<CFace2> faces;
    AddCube(centre, edge, faces);
    return faces;
}

TEST(SceneTable, IdsCountOnThroughRemovalAndClear)
{
    scene2::object_table table;
    EXPECT_EQ(table.AddMesh(Cube(Point(), 1), GLColor::Gold), 0u);
    EXPECT_EQ(table.AddPolyline(CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0)), GLColor::Red), 1u);
    // An empty list still takes an id.
    std::uint32_t id = table.AddPolylines({}, GLColor::Red);
    EXPECT_EQ(id, 2u);
    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    // Numbering goes on after Clear, so an id kept from before cannot name a newer object.
    EXPECT_EQ(table.AddMesh({}, GLColor::Gold), 3u);

    std::uint32_t present = 3;
    // Remove takes the id by reference and sets it to kNoObject whether or not the object was
    // found, so it needs a variable.
    EXPECT_TRUE(table.Remove(present));
    EXPECT_EQ(present, scene2::kNoObject);
    std::uint32_t missing = 3;
    EXPECT_FALSE(table.Remove(missing));
    EXPECT_EQ(missing, scene2::kNoObject);

    const std::uint32_t a = table.AddMesh({}, GLColor::Gold);
    const std::uint32_t b = table.AddMesh({}, GLColor::Gold);
    // Ids that are not in the table, placed between and after the real ones, must not stop the
    // removal of b.
    std::vector<std::uint32_t> ids{a, 999, b, scene2::kNoObject};
    table.RemoveAll(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(table.Count(), 0u);
}

TEST(SceneTable, OperationsOnAMissingIdChangeNothing)
{
    scene2::object_table table;
    const std::uint32_t id = table.AddMesh(Cube(Point(), 2), GLColor::Gold);
    EXPECT_TRUE(table.IsVisible(id));
    EXPECT_TRUE(table.SetVisible(id, false));
    EXPECT_FALSE(table.IsVisible(id));
    EXPECT_TRUE(table.SetDepthTest(id, false));
    EXPECT_TRUE(table.SetTransform(id, glm::mat4(1.0f)));
    const std::uint32_t other = id + 1;
    EXPECT_FALSE(table.SetVisible(other, true));
    EXPECT_FALSE(table.IsVisible(other));
    EXPECT_FALSE(table.SetDepthTest(other, true));
    EXPECT_FALSE(table.SetTransform(other, glm::mat4(1.0f)));
    EXPECT_EQ(table.Count(), 1u);
}

TEST(SceneTable, BoundsIgnoreTransformsAndCountHiddenObjects)
{
    scene2::object_table table;
    const std::uint32_t cube = table.AddMesh(Cube(Point(0, 0, 0), 2), GLColor::Gold);
    const std::uint32_t line = table.AddPolyline(CPolylinef(Pointf(5, 5, 5), Pointf(6, 7, 8)), GLColor::Red);
    table.AddMesh({}, GLColor::Gold);  // empty: adds nothing
    table.SetTransform(cube, glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)));
    table.SetVisible(line, false);
    const BoundingBox box = table.GetBounds();
    EXPECT_EQ(box.min, Point(-1, -1, -1));
    // The cube gives -1 to 1 and the hidden line extends the box to (6, 7, 8). If the translation
    // counted, the largest x would be 101.
    EXPECT_EQ(box.max, Point(6, 7, 8));
}

TEST(Scene, BoundsCountFacesOfLiveObjectsThroughTheirTransform)
{
    bv::scene s;
    bv::scene_handle lines = s.AddPolylines({CPolylinef(Pointf(50, 50, 50), Pointf(60, 60, 60))}, GLColor::Red);
    // Polylines do not count here, so a scene holding only lines has no valid box.
    EXPECT_FALSE(s.GetBounds().IsValid());

    bv::scene_handle faces = s.AddFaces(Cube(Point(0, 0, 0), 2), GLColor::Gold);
    // Hiding the faces does not take them out of the bounds.
    faces->SetVisible(false);
    EXPECT_EQ(s.GetBounds().min, Point(-1, -1, -1));
    EXPECT_EQ(s.GetBounds().max, Point(1, 1, 1));

    CPolylinef points(Pointf(10, 0, 0), Pointf(20, 0, 0));
    bv::scene_handle cubes = s.AddCubes(points, 0.5, GLColor::Yellow);
    // The size given to AddCubes is half an edge, unlike AddCube's: 20 + 0.5 = 20.5. The 1 in y
    // and z still comes from the first cube.
    EXPECT_EQ(s.GetBounds().max, Point(20.5, 1, 1));

    // A released handle no longer counts, though its entry waits for the next draw.
    cubes.reset();
    EXPECT_EQ(s.GetBounds().max, Point(1, 1, 1));
    // The lines, the faces and the released cubes.
    EXPECT_EQ(s.EntryCount(), 3u);
}

} // namespace
