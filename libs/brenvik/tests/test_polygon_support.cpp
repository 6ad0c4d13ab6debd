/*
 * Checks how a support record builds its body, either between two fixed ends or from a point out
 * to a side of the stock box. A record is first given its ends or point, its size and its
 * direction; Build then makes the triangles that the bounds, the transform, the JSON form and the
 * indexed form work from. Where Build cannot find a body it returns false and the record has no
 * triangles.
 */
#include "brenvik/PolygonModel.h"
#include "brenvik/PolygonSupport.h"
#include "bv/BoundingBox.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"

#include "MeshFixtures.h"
#include "../../bv/tests/point_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(PolygonSupport, FixedSupportIsAClosedStartAndAnOpenEndOfOneHundredTwentyTriangles)
{
    CPolygonModel2 model;
    PolygonSupport s;
    s.SetFixed(Point(0, 0, 0), Point(10, 0, 0));
    s.SetSize(2, 4);
    // A fixed support needs neither a part to meet nor a stock box, so both are empty here. Size 2
    // by 4 means half of each to either side of the line: y from -1 to 1 and z from -2 to 2.
    ASSERT_TRUE(s.Build(model, BoundingBox()));
    ASSERT_EQ(s.GetTriangles().size(), 120u);
    const BoundingBox box = s.GetBounds();
    ExpectNear(box.GetMin(), Point(0, -1, -2), 1e-5);
    ExpectNear(box.GetMax(), Point(10, 1, 2), 1e-5);
    // Every face agrees with its normal, and the cap faces away from the end.
    int caps = 0;
    for (const CFace2& f : s.GetTriangles()) {
        EXPECT_TRUE(f.CheckOrder());
        if (f.normal.x < -0.99f)
            ++caps;
    }
    // The start is at x = 0 and the body runs towards larger x, so the cap's normals point to -x.
    // Its 40 triangles leave 80 of the 120 for the wall.
    EXPECT_EQ(caps, 40);
    // A frame in which x is 5 further on.
    CoordFrame frame;
    frame.SetOrigin(Point(5, 0, 0));
    ExpectNear(s.GetBoundsInFrame(frame).GetMin(), Point(-5, -1, -2), 1e-5);
}

TEST(PolygonSupport, DegenerateFixedSupports)
{
    CPolygonModel2 model;
    // Start and end in one point: no direction, refused.
    PolygonSupport point;
    point.SetFixed(Point(1, 1, 1), Point(1, 1, 1));
    EXPECT_FALSE(point.Build(model, BoundingBox()));
    EXPECT_FALSE(point.HasTriangles());

    // Vertical: the rings collapse onto the vertical line through each end.
    PolygonSupport vertical;
    vertical.SetFixed(Point(2, 3, 0), Point(2, 3, 5));
    vertical.SetSize(1, 4);
    // A vertical line has no sideways direction of its own, so the width vanishes and only the
    // height of 4 remains, along z: -2 to 2 about the start and 3 to 7 about the end. Success
    // therefore means triangles, not a body with volume.
    ASSERT_TRUE(vertical.Build(model, BoundingBox()));
    ASSERT_EQ(vertical.GetTriangles().size(), 120u);
    for (const CFace2& f : vertical.GetTriangles())
        for (const Pointf& p : f.v) {
            EXPECT_NEAR(p.x, 2, 1e-6);
            EXPECT_NEAR(p.y, 3, 1e-6);
            EXPECT_TRUE((p.z >= -2 - 1e-5 && p.z <= 2 + 1e-5) || (p.z >= 3 - 1e-5 && p.z <= 7 + 1e-5)) << p.z;
        }
    // Its collapsed faces still follow a frame.
    CoordFrame shift;
    shift.SetOrigin(Point(1, 0, 0));
    // Here the frame's origin is added, taking x from 2 to 3, whereas GetBoundsInFrame subtracts
    // it.
    vertical.Transform(shift, true);
    EXPECT_NEAR(vertical.GetBounds().GetMin().x, 3, 1e-6);
}

TEST(PolygonSupport, FromPointReachesTheChosenBoxSideAndOverlapsThePart)
{
    CPolygonModel2 model;
    model.AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(10, 4, 2))));
    const BoundingBox stock(Point(-5, -5, -1), Point(15, 9, 3));
    struct Case {
        bool horizontal, maxDir;
        double lo, hi;  // expected span along the direction
    };
    // The body begins 0.25 inside the part's side and ends at the stock's. Towards larger x that
    // is 10 - 0.25 = 9.75 to 15; towards smaller y it is -5 to 0 + 0.25.
    for (const Case& c : {Case{true, true, 10 - 0.25, 15}, Case{true, false, -5, 0.25}, Case{false, true, 4 - 0.25, 9},
                          Case{false, false, -5, 0.25}}) {
        SCOPED_TRACE(testing::Message() << c.horizontal << c.maxDir);
        PolygonSupport s;
        s.SetHorizontal(c.horizontal);
        s.SetFromPoint(Point(5, 2, 1), c.maxDir);
        s.SetSize(0.5, 0.5);
        ASSERT_TRUE(s.Build(model, stock));
        const BoundingBox box = s.GetBounds();
        // Horizontal supports run along x, the others along y, so the span is read from that axis.
        const double lo = c.horizontal ? box.GetMin().x : box.GetMin().y;
        const double hi = c.horizontal ? box.GetMax().x : box.GetMax().y;
        EXPECT_NEAR(lo, c.lo, 1e-5);
        EXPECT_NEAR(hi, c.hi, 1e-5);
        // The height of 0.5 lies evenly about the point's z of 1, giving 0.75 to 1.25.
        EXPECT_NEAR(box.GetMin().z, 0.75, 1e-5);
        EXPECT_NEAR(box.GetMax().z, 1.25, 1e-5);
    }
}

TEST(PolygonSupport, FromPointThatMissesTheModelOrLiesOutsideTheBoxChangesNothing)
{
    CPolygonModel2 model;
    model.AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(10, 4, 2))));
    const BoundingBox stock(Point(-5, -5, -1), Point(15, 9, 3));
    const int count = model.GetChangeCount().GetCount();

    PolygonSupport miss;           // along x at y = 6: beside the part
    miss.SetFromPoint(Point(5, 6, 1), true);
    PolygonSupport above;          // along x above the part
    above.SetFromPoint(Point(5, 2, 2.5), true);
    PolygonSupport outside;        // hits the part but lies outside the box in y
    outside.SetHorizontal(false);
    outside.SetFromPoint(Point(5, 20, 1), false);
    PolygonSupport noRoom;         // the part reaches past the box's larger x side
    noRoom.SetFromPoint(Point(5, 2, 1), true);
    // The part's side is at x = 10 and this box ends at 8, so there is no way outward from the
    // part to the box.
    const BoundingBox narrow(Point(-5, -5, -1), Point(8, 9, 3));
    EXPECT_FALSE(noRoom.Build(model, narrow));
    EXPECT_FALSE(model.AddSupport(noRoom, narrow));
    for (PolygonSupport* s : {&miss, &above, &outside}) {
        EXPECT_FALSE(s->Build(model, stock));
        EXPECT_FALSE(s->HasTriangles());
        // AddSupport must refuse what Build refuses. The two checks after the loop show that a
        // refused record is neither stored nor counted as a change.
        EXPECT_FALSE(model.AddSupport(*s, stock));
    }
    EXPECT_EQ(model.GetSupportCount(), 0);
    EXPECT_EQ(model.GetChangeCount().GetCount(), count);
}

TEST(PolygonSupport, JsonRoundTripKeepsFlagsSizesPointsAndBody)
{
    CPolygonModel2 model;
    PolygonSupport s;
    s.SetFixed(Point(1, 2, 3), Point(4, 6, 3));
    s.SetSize(0.5, 0.75);
    // A new record is horizontal, so false can come back only if the flag is really stored.
    s.SetHorizontal(false);
    ASSERT_TRUE(s.Build(model, BoundingBox()));
    json_value v;
    ASSERT_TRUE(JsonArchive(v, 0, s));

    PolygonSupport back;
    ASSERT_TRUE(JsonArchive(v, 1, back));
    EXPECT_TRUE(back.IsFixed());
    EXPECT_FALSE(back.IsHorizontal());
    EXPECT_EQ(back.GetWidth(), 0.5);
    EXPECT_EQ(back.GetHeight(), 0.75);
    EXPECT_EQ(back.GetStart(), Point(1, 2, 3));
    EXPECT_EQ(back.GetEnd(), Point(4, 6, 3));
    ASSERT_EQ(back.GetTriangles().size(), s.GetTriangles().size());
    for (std::size_t i = 0; i < s.GetTriangles().size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(back.GetTriangles()[i].v[k].IsIdentical(s.GetTriangles()[i].v[k]));

    // A bad triangle entry stops the read; what came before it is kept.
    json_value broken;
    broken.Assign(v);
    // Entries count from 0, so the bad one is the sixth and the five before it, 0 to 4, are kept.
    broken["triangles"][5].SetInt(3);
    PolygonSupport partial;
    EXPECT_FALSE(JsonArchive(broken, 1, partial));
    EXPECT_EQ(partial.GetTriangles().size(), 5u);
}

TEST(PolygonSupport, IndexedFormIsAuxiliary)
{
    CPolygonModel2 model;
    PolygonSupport s;
    s.SetFixed(Point(0, 0, 0), Point(10, 0, 0));
    // No size is set, so the record's own starting size must be enough to build from.
    ASSERT_TRUE(s.Build(model, BoundingBox()));
    auto indexed = s.ToIndexed();
    ASSERT_TRUE(indexed);
    // The mark keeps a support apart from the part once both are in one target, and every one of
    // the 120 triangles must survive the change of form.
    EXPECT_TRUE(indexed->IsAuxiliary());
    EXPECT_EQ(indexed->GetTriangleCount(), 120u);
}

} // namespace
