/*
 * Checks the rectangular block that MakeRectStock builds, through the CStock interface: its text
 * line, triangles, bounding boxes, comparison, JSON form and resized copies. Operations that move
 * or resize return new stock as a CStock pointer, which Rect casts back so that ExpectCorners can
 * compare the corners. OtherStock is a second CStock implementation that gives the equality test
 * the same box under another type. Each test builds its own blocks, so nothing depends on the
 * order in which the tests run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bv/Exception.h"
#include "bv/Matrix.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "camlib/Stock.h"

namespace {

// The cast gives null for a stock of another type, which the expectation reports as a failure.
std::shared_ptr<CRectStock> Rect(const std::shared_ptr<CStock>& s)
{
    auto r = std::dynamic_pointer_cast<CRectStock>(s);
    EXPECT_NE(r, nullptr);
    return r;
}

// The streamed coordinates show the actual corner when a comparison fails.
void ExpectCorners(const std::shared_ptr<CStock>& s, Point min, Point max)
{
    auto r = Rect(s);
    EXPECT_EQ(r->min, min) << r->min.x << " " << r->min.y << " " << r->min.z;
    EXPECT_EQ(r->max, max) << r->max.x << " " << r->max.y << " " << r->max.z;
}

// Another kind of stock whose box is the same block.
class OtherStock : public CStock {
public:
    // Same corners as the block in the equality test, so that only the type can tell the two
    // apart.
    CRectStock block{BoundingBox(Point(0, 0, 0), Point(100, 50, 20))};

    BoundingBox GetBoundingBox() const override { return block.GetBoundingBox(); }
    BoundingBox GetBoundingBox(const CoordFrame& f) const override { return block.GetBoundingBox(f); }
    std::shared_ptr<CStock> Translated(const Point& o) const override { return block.Translated(o); }
    // From here on the overrides answer with null, empty or false values, except GetTriangles,
    // which forwards to the block like the boxes above.
    std::shared_ptr<CStock> ScaledAboutCentre(double, double, double) const override { return nullptr; }
    std::shared_ptr<CStock> Scaled(double, double, double) const override { return nullptr; }
    std::shared_ptr<CStock> FromBox(const BoundingBox&) const override { return nullptr; }
    std::shared_ptr<CStock> CentredOn(const BoundingBox&) const override { return nullptr; }
    std::shared_ptr<CStock> PlacedBelow(const BoundingBox&, double) const override { return nullptr; }
    std::string Description(const CoordFrame&, int, int) const override { return {}; }
    std::string Description() const override { return {}; }
    bool IsBelow(double, const ProgramZero&) const override { return false; }
    json_value ToJSON(int) const override { return json_value(); }
    bool IsEqual(const std::shared_ptr<CStock>&) const override { return false; }
    std::vector<CFace2> GetTriangles(const CoordFrame& f) const override { return block.GetTriangles(f); }
};

}  // namespace

TEST(Stock, BlockLineKeepsTheSignOfANegatedZero)
{
    auto s = MakeRectStock(Point(0, 0, 0), Point(100, 50, 20));
    EXPECT_EQ(s->Description(CoordFrame(), Dimension::kMM, Dimension::kMM),
              "STOCK/BLOCK, 100.000, 50.000, 20.000, -0.000, -0.000, -0.000");
    // The third argument is the unit of the output: 100 / 25.4 = 3.937, 50 / 25.4 = 1.969 and 20 /
    // 25.4 = 0.787.
    EXPECT_EQ(s->Description(CoordFrame(), Dimension::kMM, Dimension::kInch),
              "STOCK/BLOCK, 3.937, 1.969, 0.787, -0.000, -0.000, -0.000");

    // The last three numbers are the lowest corner seen from the frame, negated: with this origin
    // the corner lies at (-10, -5, -20) and prints as 10, 5, 20. With the default frame the corner
    // is 0 and its negation prints as -0.000.
    CoordFrame frame;
    frame.SetOrigin(Point(10, 5, 20));  // program zero on the top face
    EXPECT_EQ(s->Description(frame, Dimension::kMM, Dimension::kMM),
              "STOCK/BLOCK, 100.000, 50.000, 20.000, 10.000, 5.000, 20.000");
    EXPECT_THROW(s->Description(), bv::Exception);
}

TEST(Stock, TrianglesFaceOutwardInTheFixedOrder)
{
    // Sizes 10, 5 and 2 differ on each axis, so a mix-up of axes shows in the distances below.
    auto s = MakeRectStock(Point(1, 2, 3), Point(11, 7, 5));
    const std::vector<CFace2> faces = s->GetTriangles(CoordFrame());
    // Has to stop the test when it fails, since the loop indexes twelve triangles.
    ASSERT_EQ(faces.size(), 12u);
    // Triangles come in pairs, one pair a face: 0 and 1 are the top, 2 and 3 the bottom, and so
    // on, hence the index i / 2.
    const Point normals[] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    const Point centre(6, 4.5, 4);
    for (int i = 0; i < 12; ++i) {
        const CFace2& f = faces[i];
        const Point n(f.normal);
        EXPECT_EQ(n, normals[i / 2]) << "triangle " << i;
        EXPECT_TRUE(f.CheckOrder()) << "triangle " << i;
        // Every vertex lies on the face whose normal it carries.
        for (const Pointf& v : f.v) {
            const Point d = Point(v) - centre;
            const double reach = std::fabs(d.x * n.x + d.y * n.y + d.z * n.z);
            // The normal is a unit vector along one axis, so just one term remains: half the
            // block's size on that axis, for example 1 for the top face.
            const double half = std::fabs(n.x) * 5 + std::fabs(n.y) * 2.5 + std::fabs(n.z) * 1;
            EXPECT_NEAR(reach, half, 1e-5) << "triangle " << i;
        }
    }
    // The two triangles of a face cover it: their areas add up to the face's.
    double top = 0;
    for (int i = 0; i < 2; ++i) {
        const Point a(faces[i].v[0]), b(faces[i].v[1]), c(faces[i].v[2]);
        // Half the cross product's length is the triangle's area; the top is 10 by 5, so the two
        // must add up to 50.
        top += (b - a).Cross(c - a).Length() / 2;
    }
    EXPECT_NEAR(top, 50.0, 1e-4);
}

TEST(Stock, BoxesPassThroughSinglePrecision)
{
    // 0.1 has no exact binary form, and its float value widened to double is 0.100000001490116, so
    // the box is not bit for bit the corner that was passed in.
    auto s = MakeRectStock(Point(0.1, 0.1, 0.1), Point(1, 1, 1));
    const BoundingBox box = s->GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    EXPECT_EQ(box.GetMin().x, static_cast<double>(0.1f));
    EXPECT_NEAR(box.GetMin().x, 0.100000001490116, 1e-15);

    CoordFrame rotated;
    rotated.SetRotation(Point(0, 0, 1), 3.14159265358979323846 / 4);
    // Seen from a frame turned by 45 degrees about Z, the 10 by 10 square spans its diagonal,
    // 14.142, while the height stays 1.
    const BoundingBox turned = MakeRectStock(Point(0, 0, 0), Point(10, 10, 1))->GetBoundingBox(rotated);
    EXPECT_NEAR(turned.GetSize().x, 10 * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(turned.GetSize().z, 1.0, 1e-5);
}

TEST(Stock, FlatBlocksHaveNoSurface)
{
    // Both corners have z = 5. Without height there are no triangles and no valid box, and IsBelow
    // answers true at both extremes, whatever the height asked.
    auto flat = MakeRectStock(Point(0, 0, 5), Point(10, 10, 5));
    EXPECT_TRUE(flat->GetTriangles(CoordFrame()).empty());
    EXPECT_FALSE(flat->GetBoundingBox().IsValid());
    EXPECT_TRUE(flat->IsBelow(-1e9, ProgramZero()));
    EXPECT_TRUE(flat->IsBelow(1e9, ProgramZero()));
}

TEST(Stock, IsBelowIsStrictAndSeenFromProgramZero)
{
    // The top is at z = 0. A height equal to the top does not count as above it; 0.001 does.
    auto s = MakeRectStock(Point(0, 0, -20), Point(100, 50, 0));
    EXPECT_FALSE(s->IsBelow(0.0, ProgramZero()));
    EXPECT_TRUE(s->IsBelow(0.001, ProgramZero()));
    // Program zero 20 down puts the top of the block at +20.
    const ProgramZero low = ProgramZero::FromOrigin(Point(0, 0, -20));
    EXPECT_FALSE(s->IsBelow(10.0, low));
    EXPECT_TRUE(s->IsBelow(20.5, low));
}

TEST(Stock, MovedAndResizedCopies)
{
    auto s = MakeRectStock(Point(10, 0, 0), Point(0, 20, 10));  // corners sorted
    ExpectCorners(s, Point(0, 0, 0), Point(10, 20, 10));
    ExpectCorners(s->Translated(Point(1, 2, 3)), Point(1, 2, 3), Point(11, 22, 13));
    // Mirroring about the centre maps the block onto itself; the swapped corners come back sorted.
    ExpectCorners(s->ScaledAboutCentre(-1, 1, 1), Point(0, 0, 0), Point(10, 20, 10));
    // The centre is (5, 10, 5): the half size in x grows from 5 to 10, giving -5 to 15, and in z
    // shrinks to 2.5, giving 2.5 to 7.5.
    ExpectCorners(s->ScaledAboutCentre(2, 1, 0.5), Point(-5, 0, 2.5), Point(15, 20, 7.5));
    // Scaled works about the origin instead, so z from 0 to 10 becomes -10 to 0.
    ExpectCorners(s->Scaled(2, 1, -1), Point(0, 0, -10), Point(20, 20, 0));

    const BoundingBox model(Point(100, 100, 5), Point(104, 106, 9));
    // The model's centre is (102, 103, 7); the block keeps its half sizes 5, 10 and 5 around it.
    ExpectCorners(s->CentredOn(model), Point(97, 93, 2), Point(107, 113, 12));
    // Only z changes: the block's bottom goes the given distance below the model's bottom, 5 - 2 =
    // 3.
    ExpectCorners(s->PlacedBelow(model, 2), Point(0, 0, 3), Point(10, 20, 13));
    ExpectCorners(s->PlacedBelow(model, 0), Point(0, 0, 5), Point(10, 20, 15));
    ExpectCorners(s, Point(0, 0, 0), Point(10, 20, 10));  // the original is untouched

    ExpectCorners(s->FromBox(model), Point(100, 100, 5), Point(104, 106, 9));
    // A box never extended in z gives a block with both corners at the origin, not a copy of s.
    BoundingBox xyOnly;
    xyOnly.ExtendX(4);
    xyOnly.ExtendY(5);
    ExpectCorners(s->FromBox(xyOnly), Point(0, 0, 0), Point(0, 0, 0));
}

TEST(Stock, EqualityWithinThePointTolerance)
{
    auto a = MakeRectStock(Point(0, 0, 0), Point(100, 50, 20));
    // The tolerance lies between these two offsets: 5e-6 still counts as equal, 2e-5 does not.
    EXPECT_TRUE(a->IsEqual(MakeRectStock(Point(0, 0, 5e-6), Point(100, 50, 20))));
    EXPECT_FALSE(a->IsEqual(MakeRectStock(Point(0, 0, 2e-5), Point(100, 50, 20))));
    EXPECT_FALSE(a->IsEqual(nullptr));
    // Same corners, another kind of stock.
    EXPECT_FALSE(a->IsEqual(std::make_shared<OtherStock>()));
}

TEST(Stock, HelpersOfTheBlock)
{
    CRectStock r(BoundingBox(Point(0, 0, -5), Point(10, 20, 0)));
    EXPECT_EQ(r.GetCentre(), Point(5, 10, -2.5));
    EXPECT_EQ(r.GetTopAt(10, 20), 0.0);  // the border is inside
    // Just outside the outline the answer is the block's bottom, -5, instead of its top.
    EXPECT_EQ(r.GetTopAt(10.001, 5), -5.0);
    r.CentreAt(Point(0, 0, 0));
    EXPECT_EQ(r.min, Point(-5, -10, -2.5));
    // Swapping x alone leaves y and z in order, so the sort has to work on each coordinate by
    // itself.
    std::swap(r.min.x, r.max.x);
    r.SortCorners();
    EXPECT_EQ(r.min, Point(-5, -10, -2.5));
    EXPECT_EQ(r.max, Point(5, 10, 2.5));
}

TEST(Stock, JsonNumbersAgreeWithTheirUnitFlag)
{
    auto s = MakeRectStock(Point(0, 0, 0), Point(254, 50.8, 25.4));
    const json_value mm = s->ToJSON(Dimension::kMM);
    double x = 0;
    bool flag = false;
    ASSERT_TRUE(mm.Get("MAX").Get("x").GetDouble(x));
    EXPECT_DOUBLE_EQ(x, 254.0);
    ASSERT_TRUE(mm.Get("UNITS_MM").GetBool(flag));
    EXPECT_TRUE(flag);

    // The numbers must be converted along with the flag: 254 mm is written as 10 with UNITS_MM
    // false.
    const json_value inch = s->ToJSON(Dimension::kInch);
    ASSERT_TRUE(inch.Get("MAX").Get("x").GetDouble(x));
    EXPECT_NEAR(x, 10.0, 1e-12);
    ASSERT_TRUE(inch.Get("UNITS_MM").GetBool(flag));
    EXPECT_FALSE(flag);
}
