/*
 * Checks how a relief, a grid of heights with a start point and a pitch, is made from a picture
 * and how it behaves afterwards. The first group sends small pictures through SetImage and
 * compares heights, pitch and progress reports with values worked out by hand. The second starts
 * from the default relief or from heights given to MakeRelief. Some tests keep a change stamp or a
 * grid handle across a call, to show that a refusal changes nothing and that a held grid is not
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ReliefTestSupport.h"
#include "bv/Exception.h"
#include "bv/Matrix.h"
#include "bv/json.h"

namespace {

// One colour everywhere makes the darkest and the brightest grey coincide, the case where scaling
// by their difference would divide by zero.
ReliefImage Uniform(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    ReliefImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, r, g, b);
    return image;
}

void ExpectPoint(const Point& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

} // namespace

TEST(ReliefFromImage, UniformGreyGivesZerosAndFlatExtents)
{
    bvReliefModel relief;
    ASSERT_TRUE(relief.SetImage(Uniform(4, 3, 90, 90, 90), 0.5, 2.0, false, nullptr));
    ASSERT_EQ(relief.GetWidth(), 4);
    ASSERT_EQ(relief.GetHeight(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(relief.HeightAt(i, j), 0.0);
    Point min, max;
    ASSERT_TRUE(relief.CalcExtents(min, max));
    EXPECT_EQ(min.z, max.z);
    // The extents run between cell points, not over whole cells: (4 - 1) * 0.5 = 1.5.
    ExpectPoint(max, 1.5, 1.0, 0.0);
}

TEST(ReliefFromImage, BrightestIsDepthDarkestZeroAndInvertSwapsThem)
{
    // Column 0 dark, column 2 bright, the top picture row brighter than the bottom.
    ReliefImage image(3, 2);
    // The extremes are those of the whole picture, not of a row: 10 at bottom left and 240 at top
    // right become 0 and 5.
    const unsigned char top[3] = {20, 100, 240}, bottom[3] = {10, 60, 200};
    for (int x = 0; x < 3; ++x) {
        image.SetRGB(x, 0, top[x], top[x], top[x]);
        image.SetRGB(x, 1, bottom[x], bottom[x], bottom[x]);
    }
    for (bool invert : {false, true}) {
        bvReliefModel relief;
        ASSERT_TRUE(relief.SetImage(image, 1.0, 5.0, invert, nullptr));
        // The top picture row is the last grid row.
        const double bright = relief.HeightAt(2, 1), dark = relief.HeightAt(0, 0);
        EXPECT_FLOAT_EQ(invert ? dark : bright, 5.0f) << invert;
        EXPECT_FLOAT_EQ(invert ? bright : dark, 0.0f) << invert;
        // Grey 60 of 10..240 lies at 50/230 of the depth.
        const double mid = invert ? (240 - 60) / 230.0 * 5 : (60 - 10) / 230.0 * 5;
        EXPECT_NEAR(relief.HeightAt(1, 0), mid, 1e-5);
    }
}

TEST(ReliefFromImage, EndsAreExactForGreysAndDepthsWithoutAnExactBinaryForm)
{
    // Greys such as 61/3 and depths such as 0.3 round when stored as float; the
    // darkest cell must still be exactly 0 (never a hair below) and the brightest
    // exactly the depth.
    const struct {
        unsigned char dark[3], bright[3];
        double depth;
    } cases[] = {
        {{10, 20, 31}, {233, 200, 101}, 0.3},
        {{17, 17, 17}, {233, 233, 233}, 0.3},
        {{1, 2, 2}, {254, 255, 255}, 7.1},
        {{33, 44, 55}, {66, 77, 89}, 0.7},
    };
    for (const auto& c : cases)
        for (bool invert : {false, true}) {
            SCOPED_TRACE(testing::Message() << "depth " << c.depth << " invert " << invert);
            ReliefImage image(3, 1);
            image.SetRGB(0, 0, c.dark[0], c.dark[1], c.dark[2]);
            image.SetRGB(1, 0, c.bright[0], c.bright[1], c.bright[2]);
            // Bright green with dark red and blue lies strictly between the ends: in the first
            // case 241/3, between 61/3 and 178.
            image.SetRGB(2, 0, c.dark[0], c.bright[1], c.dark[2]);
            bvReliefModel relief;
            ASSERT_TRUE(relief.SetImage(image, 1.0, c.depth, invert, nullptr));
            const float dark = relief.GetGrid()->GetData(0, 0), bright = relief.GetGrid()->GetData(1, 0);
            EXPECT_EQ(invert ? dark : bright, static_cast<float>(c.depth));
            EXPECT_EQ(invert ? bright : dark, 0.0f);
            const float between = relief.GetGrid()->GetData(2, 0);
            EXPECT_GT(between, 0.0f);
            EXPECT_LT(between, static_cast<float>(c.depth));
        }
}

// The plain mean of 10, 20 and 30 is 20, level with the second pixel; luminance weights that
// favour green would separate them. The pixel of 200 gives the picture a range, so the equality
// does not come from the flat case.
TEST(ReliefFromImage, GreyIsThePlainMeanOfTheChannels)
{
    ReliefImage image(3, 1);
    image.SetRGB(0, 0, 10, 20, 30);
    image.SetRGB(1, 0, 20, 20, 20);
    image.SetRGB(2, 0, 200, 200, 200);
    bvReliefModel relief;
    ASSERT_TRUE(relief.SetImage(image, 1.0, 1.0, false, nullptr));
    EXPECT_EQ(relief.HeightAt(0, 0), relief.HeightAt(1, 0));
}

TEST(ReliefFromImage, ReportsProgressAndACancelKeepsTheOldPicture)
{
    bvReliefModel relief;
    const ReliefImage before = relief.GetImage();
    auto bar = std::make_shared<ScriptedBar>();
    bar->childCancelAt = 3;  // in the second pass of a 2-row picture
    ReliefImage image(5, 2);
    image.SetRGB(4, 1, 255, 255, 255);
    EXPECT_FALSE(relief.SetImage(image, 2.0, 1.0, false, bar));
    EXPECT_EQ(relief.GetImage().GetWidth(), before.GetWidth());
    // A cancel leaves a mixture: the picture is the old one, but the grid already has the new size
    // and pitch, with zero heights. The white pixel is in the bottom picture row, which is grid
    // row 0, so a height written there would show at column 4.
    ASSERT_EQ(relief.GetWidth(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(relief.HeightAt(i, 0), 0.0);
    EXPECT_EQ(relief.GetDx(), 2.0);

    auto ok = std::make_shared<ScriptedBar>();
    EXPECT_TRUE(relief.SetImage(image, 2.0, 1.0, false, ok));
    auto part = std::static_pointer_cast<ScriptedBar>(ok->next);
    // Two passes over 2 rows make 4 steps, reported on the child bar rather than on the bar passed
    // in.
    EXPECT_EQ(part->rangeMax, 4);
    EXPECT_EQ(part->positions, (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(ok->doneCalls, 1);
}

TEST(ReliefModel, DefaultIsA100By100GridOfZeros)
{
    bvReliefModel relief;
    EXPECT_FALSE(relief.IsEmpty());
    EXPECT_EQ(relief.GetWidth(), 100);
    EXPECT_EQ(relief.GetImage().GetWidth(), 100);
    Point min, max;
    ASSERT_TRUE(relief.GetExtents(min, max));
    ExpectPoint(min, 0, 0, 0);
    ExpectPoint(max, 0.99, 0.99, 0);
}

TEST(ReliefModel, TransformTranslatesOnlyAndRefusesRotations)
{
    bvReliefModel relief;
    CoordFrame frame;
    frame.origin = Point(1, 2, 3);
    const int before = relief.GetChangeCount().GetCount();
    // With false the inverse of the frame is applied, so the start becomes minus the origin. The
    // two calls with true then add the origin twice: -1 + 1 + 1 = 1. Each call counts as one
    // change.
    relief.Transform(frame, false);
    ExpectPoint(relief.GetStart(), -1, -2, -3);
    relief.Transform(frame, true);
    relief.Transform(frame, true);
    ExpectPoint(relief.GetStart(), 1, 2, 3);
    EXPECT_EQ(relief.GetChangeCount().GetCount(), before + 3);

    CoordFrame turned;
    // Even a very small turn is refused rather than ignored, and the refusal must leave the start
    // and the change count as they were.
    turned.SetRotation(Point(0, 0, 1), 1e-3);
    const changecount stamp = relief.GetChangeCount();
    EXPECT_THROW(relief.Transform(turned, true), bv::Exception);
    EXPECT_THROW(relief.GetBoundingBox(turned, false), bv::Exception);
    EXPECT_THROW(relief.RotateX(Point(), 90), bv::Exception);
    EXPECT_THROW(relief.RotateY(Point(), 90), bv::Exception);
    EXPECT_THROW(relief.RotateZ(Point(), 90), bv::Exception);
    EXPECT_TRUE(relief.GetChangeCount() == stamp);
    ExpectPoint(relief.GetStart(), 1, 2, 3);

    const BoundingBox box = relief.GetBoundingBox(frame, false);
    ExpectPoint(box.min, 0, 0, 0);
    ExpectPoint(box.max, 0.99, 0.99, 0);
}

TEST(ReliefModel, InterpolateHeightIsBilinearInsideAndFalseOutside)
{
    // h = i + 10 j on a 3 x 2 grid, pitch 0.5, start (1, 1, 0).
    auto relief = MakeRelief(3, 2, {0, 1, 2, 10, 11, 12}, 0.5);
    relief->Translate(Point(1, 1, 0));
    double z = 0;
    // An offset of 0.25 at pitch 0.5 is half a cell each way: 0.5 + 10 * 0.5 = 5.5.
    ASSERT_TRUE(relief->InterpolateHeight(1.25, 1.25, z));
    EXPECT_NEAR(z, 5.5, 1e-9);
    // The far corner, column 2 and row 1, still counts as inside.
    ASSERT_TRUE(relief->InterpolateHeight(2.0, 1.5, z));
    EXPECT_NEAR(z, 12.0, 1e-9);
    for (auto [x, y] : {std::pair{0.999999, 1.2}, {2.000001, 1.2}, {1.2, 0.999999}, {1.2, 1.500001}})
        EXPECT_FALSE(relief->InterpolateHeight(x, y, z)) << x << " " << y;
}

TEST(ReliefModel, CalcNormalOfASlopedPlane)
{
    const double a = 0.5, dx = 2.0;
    std::vector<float> heights;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            heights.push_back(float(a * j * dx));
    auto relief = MakeRelief(4, 4, heights, dx);
    Point n;
    // These cells have neighbours on all four sides. The cross product of one quadrant is (0, -2,
    // 4), and four of them add up to (0, -8, 16), so the result is not of unit length.
    for (auto [i, j] : {std::pair{1, 1}, {2, 2}, {1, 2}}) {
        relief->CalcNormal(i, j, n);
        ExpectPoint(n, 0, -4 * a * dx * dx, 4 * dx * dx);
    }
    // A corner has a single quadrant, hence a quarter of the length. The lone cell below has none
    // and gives the zero vector, which cannot be normalised.
    relief->CalcNormal(0, 0, n);
    ExpectPoint(n, 0, -a * dx * dx, dx * dx);

    auto single = MakeRelief(1, 1, {3});
    single->CalcNormal(0, 0, n);
    ExpectPoint(n, 0, 0, 0);
}

TEST(ReliefModel, ScaleKeepsTheCentreOfTheExtents)
{
    auto relief = MakeRelief(2, 1, {0, 10});
    const std::shared_ptr<ReliefGrid> held = relief->GetGrid();
    // The heights become 0 and 20 and the start drops to -5, so the extents go from 0..10 to
    // -5..15 and stay centred on 5.
    ASSERT_TRUE(relief->Scale(1, 1, 2));
    EXPECT_EQ(relief->HeightAt(1, 0) - relief->HeightAt(0, 0), 20.0);
    EXPECT_EQ(relief->GetStart().z, -5.0);
    // A holder of the old grid still sees the old heights.
    EXPECT_EQ(held->GetData(1, 0), 10.0f);
    Point min, max;
    relief->GetExtents(min, max);
    EXPECT_DOUBLE_EQ((min.z + max.z) / 2, 5.0);
}

TEST(ReliefModel, ReplaceGridTakesTheHandleOnlyAtTheSameSize)
{
    auto relief = MakeRelief(3, 2, {});
    const changecount before = relief->GetChangeCount();
    // 2 by 3 has as many cells as 3 by 2, so comparing cell counts would let it in; width and
    // height must each match.
    EXPECT_FALSE(relief->ReplaceGrid(std::make_shared<ReliefGrid>(2, 3, 1.0f)));
    EXPECT_FALSE(relief->ReplaceGrid(nullptr));
    EXPECT_TRUE(relief->GetChangeCount() == before);
    auto same = std::make_shared<ReliefGrid>(3, 2, 1.0f);
    EXPECT_TRUE(relief->ReplaceGrid(same));
    EXPECT_EQ(relief->GetGrid(), same);
    EXPECT_FALSE(relief->GetChangeCount() == before);
    // The extents cache notices the change.
    Point min, max;
    relief->GetExtents(min, max);
    EXPECT_EQ(max.z, 1.0);
}

TEST(ReliefModel, CloneHasItsOwnGridAndIdentityButSharesThePicture)
{
    auto relief = MakeRelief(2, 2, {1, 2, 3, 4});
    auto copy = std::static_pointer_cast<bvReliefModel>(relief->Clone());
    EXPECT_NE(copy->GetGrid(), relief->GetGrid());
    EXPECT_EQ(copy->HeightAt(1, 1), 4.0);
    EXPECT_NE(copy->GetUUID(), relief->GetUUID());
    EXPECT_TRUE(copy->GetImage().SharesPixelsWith(relief->GetImage()));
}

TEST(ReliefModel, FlatExportHasPointsAndNormalsWithoutTheLastRow)
{
    auto relief = MakeRelief(3, 2, {0, 1, 2, 0, 1, 2});
    const json_value out = relief->ToJSON(2.0);
    int w = 0, h = 0;
    EXPECT_TRUE(out.Get("width").GetInt(w));
    EXPECT_TRUE(out.Get("height").GetInt(h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    std::string type;
    out.Get("type").GetString(type);
    EXPECT_EQ(type, "relief");
    ASSERT_EQ(out.Get("points").Size(), 6);
    // Each row but the last gets normals: 3 * (2 - 1) = 3, against 6 points.
    ASSERT_EQ(out.Get("normals").Size(), 3);
    double v = 0;
    // Item 5 is column 2, row 1. The factor 2.0 given to ToJSON doubles position and height alike,
    // so both come out as 4.
    out.Get("points").Item(5).Get("x").GetDouble(v, true);
    EXPECT_EQ(v, 4.0);
    out.Get("points").Item(5).Get("z").GetDouble(v, true);
    EXPECT_EQ(v, 4.0);
    const json_value& third = out.Get("normals").Item(2);
    double x = 1, y = 1, z = 0;
    third.Get("x").GetDouble(x, true);
    third.Get("y").GetDouble(y, true);
    third.Get("z").GetDouble(z, true);
    // The last column has no neighbour to its right and gets an upright normal, although the
    // heights rise towards it.
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 1.0);
    // The first normal leans away from the rise along x, and is a unit vector.
    out.Get("normals").Item(0).Get("x").GetDouble(x, true);
    out.Get("normals").Item(0).Get("z").GetDouble(z, true);
    EXPECT_NEAR(x, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(z, std::sqrt(0.5), 1e-9);
}
