// Meshes far from the origin, where survey and site coordinates put them: the
// welds key their corners wherever they lie, so a far mesh keeps its
// vertices and its edges as it has them near the origin.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "HolePlateMesh.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "edge_settings_guard.h"
#include "mesh_fixtures.h"

namespace {

std::vector<CFace2> MovedBy(std::vector<CFace2> faces, const Point& by)
{
    for (CFace2& f : faces)
        for (Pointf& v : f.v)
            v = Pointf(Point(v) + by);
    return faces;
}

std::size_t ClosedEdgeCount(const bvPolygonObject& object)
{
    std::size_t closed = 0;
    for (const PolygonEdge& edge : *object.GetEdges())
        closed += edge.polyline.Size() > 3 && edge.polyline.First() == edge.polyline.Last();
    return closed;
}

TEST(FarMeshes, APlateOfHolesKeepsItsEdgeLoopsKilometresAway)
{
    EdgeSettingsGuard settings;
    SetShowEdges(true);
    PlateLayout layout;
    layout.segments = 24;
    layout.features = {{PlateFeature::Through, 30, 30, 20}, {PlateFeature::Through, 70, 30, 16}};
    const std::vector<CFace2> plate = HolePlateMesh(layout);
    const auto near = WeldTriangles(0, plate);
    const std::size_t loops = ClosedEdgeCount(*near);
    ASSERT_GE(loops, 6u);  // the plate and both holes, at the top and the bottom
    // Beyond where 32-bit keys of the 0.0025 weld ended (5.4 km), on either
    // side; floats there step by half a millimetre, which the holes survive.
    for (const Point& by : {Point(6.0e6, 0, 0), Point(-6.0e6, 6.5e6, 0), Point(0, -7.0e6, 0)}) {
        const auto far = WeldTriangles(0, MovedBy(plate, by));
        EXPECT_EQ(far->Triangles().size(), near->Triangles().size()) << by.x << ", " << by.y;
        EXPECT_EQ(ClosedEdgeCount(*far), loops) << by.x << ", " << by.y;
    }
}

TEST(FarMeshes, TheIndexedObjectKeepsABoxHundredsOfMetresAway)
{
    // The indexed object welded at 0.0001, whose 32-bit keys ended 214 m out.
    const std::vector<CFace2> box = fixtures::Faces(fixtures::BoxIndexed(10));
    for (const Point& by : {Point(0, 0, 0), Point(300000, 0, 0), Point(-2.0e6, 2.0e6, 500)}) {
        const auto object = BuildIndexedPolygonObject(MovedBy(box, by), false);
        EXPECT_EQ(object->GetVertexCount(), 8u) << by.x;
        EXPECT_EQ(object->GetTriangleCount(), 12u) << by.x;
    }
}

} // namespace
