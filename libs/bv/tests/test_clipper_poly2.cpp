/*
 * Pins down how clipper_poly2 takes outlines from millimetres into integer paths of a thousandth
 * of a millimetre, works on them and reads them back. Conversion truncates, and adding an outline
 * as outer or hole sets its direction, so the signed areas depend on both steps. Expected values
 * come from shapes small enough to work out by hand or, for Booleans on random self-crossing
 * rings, from sampled points.
 */
#include "bv/clipper_poly2.h"

#include "bv/Exception.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "region_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using region_oracle::Ring;

namespace {

constexpr double kUnits2 = 1e6; // integer units squared per square millimetre

CPolyline2d Outline2d(const Ring& ring)
{
    CPolyline2d out;
    for (const auto& [x, y] : ring)
        out.Add(x, y);
    return out;
}

CPolyline Outline(const Ring& ring, double z = 0.0)
{
    CPolyline out;
    for (const auto& [x, y] : ring)
        out.Add(x, y, z);
    return out;
}

// Runs counter-clockwise from the lower left corner and does not repeat the first point. Tests
// that need a clockwise outline pass it through Reversed.
Ring Square(double x0, double y0, double size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

Ring Reversed(Ring ring)
{
    return Ring(ring.rbegin(), ring.rend());
}

} // namespace

// 1.005 has no exact double and scales to just under 1005, hence 1004. Giving y the opposite sign
// tells truncation from rounding down: -0.0004 mm is -0.4 units, which must become 0 and not -1.
TEST(ClipperPoly2, CoordinatesAreTruncatedTowardZero)
{
    const struct {
        double mm;
        ClipperLib::cInt units;
    } cases[] = {{1.005, 1004}, {-0.0004, 0}, {-1.0019, -1001}, {0.0009, 0}, {2.5, 2500}, {-2.5, -2500}};
    for (const auto& c : cases) {
        CPolyline2d one;
        one.Add(c.mm, -c.mm);
        const ClipperLib::Path path = clipper_poly2::PolylineToPath(one);
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0].X, c.units) << c.mm;
        EXPECT_EQ(path[0].Y, -c.units) << c.mm;
        EXPECT_EQ(path[0].Z, 0);
    }
    CPolyline withZ;
    withZ.Add(0, 0, 1.005);
    EXPECT_EQ(clipper_poly2::PolylineToPath(withZ)[0].Z, 1004);
}

TEST(ClipperPoly2, OutAndInCanMoveACoordinateOneUnitTowardZero)
{
    // 1001 units read out as 1.001 mm, which scales back to 1000.9999999999999.
    const ClipperLib::Path path{{0, 0}, {1001, 0}, {1001, 1001}};
    const clipper_poly2 set(path);
    // GetOuters passes outlines through millimetres and back, which is why a coordinate can shrink
    // by a unit and why three points become four. Code that compares its paths with the originals
    // must allow for both.
    const clipper_poly2 outers = set.GetOuters();
    ASSERT_EQ(outers.Size(), 1);
    ASSERT_EQ(outers.paths[0].size(), 4u); // the closing copy is kept
    EXPECT_EQ(outers.paths[0][1].X, 1000);
}

TEST(ClipperPoly2, NonFiniteAndOutOfRangeCoordinatesAreRefused)
{
    // Clipper accepts coordinates up to about 4.6e18 units. 5e15 mm scales to 5e18 and is refused,
    // while the 4e15 mm tried further down gives 4e18 and fits.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 5e15, -5e15, 1e300};
    for (double v : bad) {
        clipper_poly2 set(Outline2d(Square(0, 0, 1)));
        CPolyline2d outline = Outline2d(Square(0, 0, 1));
        outline.At(2).y = v;
        EXPECT_THROW(set.AddPolyline(outline, false), bv::Exception) << v;
        EXPECT_EQ(set.Size(), 1) << "a refused outline leaves the set unchanged";
        // Here the bad value sits in z while x and y are fine, so heights have to pass the same
        // check even though the inset is worked out in the plane.
        CPolylinef f;
        f.Add(Pointf(0, 0, static_cast<float>(v))); // an end point: simplification keeps it
        f.Add(Pointf(1, 0, 0));
        f.Add(Pointf(1, 1, 0));
        std::vector<CPolylinef> out;
        EXPECT_THROW(clipper_poly2::InsetPolyline(f, out, 0.1), bv::Exception) << v;
    }
    // Just inside the library's range is still accepted.
    CPolyline2d far;
    far.Add(4e15, 0);
    EXPECT_EQ(clipper_poly2::PolylineToPath(far)[0].X, 4000000000000000000LL);

    const clipper_poly2 square(Outline2d(Square(0, 0, 1)));
    EXPECT_THROW(square.Offset(std::numeric_limits<double>::quiet_NaN()), bv::Exception);
    EXPECT_THROW(square.Offset(1e300), bv::Exception);
    std::vector<CPolyline2d> out;
    EXPECT_THROW(clipper_poly2::InsetPolyline(Outline2d(Square(0, 0, 1)), out,
                                              std::numeric_limits<double>::infinity()),
                 bv::Exception);
}

// Halves round upwards, as floor(1000 d + 0.5) does: 0.5 units become 1, but -0.5 become 0 and
// -2.5 become -2. Coordinates truncate instead, so the two conversions must not be swapped.
TEST(ClipperPoly2, OffsetRoundsItsDistanceToWholeUnits)
{
    // A 10 mm square grows by about its perimeter times delta (in units).
    const clipper_poly2 square(Outline2d(Square(0, 0, 10)));
    const double perimeter = 40000.0;
    const struct {
        double d;
        int delta;
    } cases[] = {{0.0004, 0}, {0.0005, 1}, {-0.0005, 0}, {-0.0006, -1}, {0.0024, 2}, {-0.0025, -2}};
    for (const auto& c : cases) {
        // Corners add only a few square units, which lround removes. For a delta of -2 the side
        // goes from 10000 to 9996, the area drops by 79984, and dividing by 40000 gives -1.9996,
        // hence -2.
        const double grown = square.Offset(c.d).GetArea() - square.GetArea();
        EXPECT_EQ(std::lround(grown / perimeter), c.delta) << c.d;
    }
    // Positive d grows outers, with round corners: 10 x 10 + 4 x 10 x 1 + pi.
    EXPECT_NEAR(square.Offset(1.0).GetArea() / kUnits2, 140.0 + std::numbers::pi, 0.01);
    // Shrinking leaves the square's corners sharp, so the result is exactly 8 x 8, with no arc to
    // approximate and a much tighter tolerance.
    EXPECT_NEAR(square.Offset(-1.0).GetArea() / kUnits2, 64.0, 1e-9);
}

TEST(ClipperPoly2, ReadingClosesPathsOfMoreThanTwoPoints)
{
    clipper_poly2 set;
    set.paths.push_back({{0, 0, 7000}, {1000, 0, 7000}, {1000, 1000, 7000}});
    set.paths.push_back({{0, 0}, {2000, 0}});

    CPolyline three;
    // Starts as true so that the false expected below must have been written by the call.
    bool hole = true;
    ASSERT_TRUE(set.GetPolyline(0, three, hole));
    ASSERT_EQ(three.Size(), 4);
    EXPECT_EQ(three.At(3).x, three.At(0).x);
    EXPECT_EQ(three.At(3).y, three.At(0).y);
    EXPECT_DOUBLE_EQ(three.At(1).z, 7.0);
    EXPECT_FALSE(hole);
    // The form without the hole flag gives z as 0 although the path holds 7000 units; the form
    // with the flag, used above, gives the stored height of 7 mm.
    CPolyline flat;
    ASSERT_TRUE(set.GetPolyline(0, flat));
    EXPECT_EQ(flat.At(1).z, 0.0);

    CPolyline2d two;
    ASSERT_TRUE(set.GetPolyline(1, two));
    EXPECT_EQ(two.Size(), 2);

    // An index one past the end or below zero returns false and leaves the caller's outline as it
    // was, and GetArea gives 0 for such an index instead of throwing.
    CPolyline2d untouched;
    untouched.Add(5, 5);
    EXPECT_FALSE(set.GetPolyline(set.Size(), untouched));
    EXPECT_FALSE(set.GetPolyline(-1, untouched, hole));
    EXPECT_EQ(untouched.Size(), 1);
    EXPECT_EQ(set.GetArea(2), 0.0);
    EXPECT_EQ(set.GetArea(-1), 0.0);

    int count = 0;
    for (const CPolyline2d& outline : set) {
        EXPECT_EQ(outline.Size(), count == 0 ? 4 : 2);
        ++count;
    }
    EXPECT_EQ(count, 2);
}

// The flag, not the direction given, decides how a path is stored. The counter-clockwise square
// added as a hole is turned and counts -16 square mm, the clockwise one added as an outer is
// turned and counts +16, so the signed total is 0.
TEST(ClipperPoly2, HolesAreStoredClockwiseAndFlatPathsCountAsOuters)
{
    clipper_poly2 set;
    set.AddPolyline(Outline(Square(0, 0, 4)), true);
    set.AddPolyline(Outline2d(Reversed(Square(10, 0, 4))), false);
    EXPECT_FALSE(ClipperLib::Orientation(set.paths[0]));
    EXPECT_TRUE(ClipperLib::Orientation(set.paths[1]));
    EXPECT_NEAR(set.GetArea(), 0.0, 1e-9);

    CPolyline read;
    bool hole = false;
    ASSERT_TRUE(set.GetPolyline(0, read, hole));
    EXPECT_TRUE(hole);
    EXPECT_EQ(read.Orientation(), -1);

    // A path without area has no direction to mark it as a hole, so it is taken as an outer.
    // GetOuters therefore keeps the flat line and leaves out the square.
    clipper_poly2 flat;
    flat.AddPolyline(Outline2d({{0, 0}, {1, 1}, {2, 2}}), false);
    flat.AddPolyline(Outline2d(Square(5, 5, 1)), true);
    bool flatHole = true;
    CPolyline2d outline;
    flat.GetPolyline(0, outline, flatHole);
    EXPECT_FALSE(flatHole);
    EXPECT_EQ(flat.GetOuters().Size(), 1);
}

TEST(ClipperPoly2, GetOrientationTellsHowOutlinesLie)
{
    const Ring big = Square(0, 0, 10);
    const Ring small = Square(3, 3, 2);
    // Two C-shapes, each overlapping the other at both tips: together they
    // enclose the middle, so their union is an outer and a hole.
    const Ring lowerC = {{0, 0}, {10, 0}, {10, 4}, {8, 4}, {8, 2}, {2, 2}, {2, 4}, {0, 4}};
    const Ring upperC = {{0, 3}, {2, 3}, {2, 8}, {8, 8}, {8, 3}, {10, 3}, {10, 10}, {0, 10}};
    const struct {
        const char* name;
        Ring a;
        Ring b;
        clipper_poly2::Placement expected;
    } cases[] = {
        {"equal squares", big, big, clipper_poly2::Same},
        {"equal squares, opposite directions", big, Reversed(big), clipper_poly2::Same},
        {"small inside large, large first", big, small, clipper_poly2::SecondInsideFirst},
        {"small inside large, small first", small, big, clipper_poly2::FirstInsideSecond},
        {"crossing squares", big, Square(5, 5, 10), clipper_poly2::Overlapping},
        {"far apart", big, Square(50, 50, 1), clipper_poly2::Separate},
        {"touching at an edge", big, Square(10, 0, 10), clipper_poly2::Overlapping},
        {"C-shapes enclosing a hole", lowerC, upperC, clipper_poly2::Overlapping},
        {"empty second", big, {}, clipper_poly2::Separate},
    };
    // Both settings of the box test must agree on these shapes. The squares sharing the side x =
    // 10 are the delicate case: boxes that merely touch must not be dismissed as separate.
    for (const auto& c : cases) {
        EXPECT_EQ(clipper_poly2::GetOrientation(Outline2d(c.a), Outline2d(c.b), false), c.expected) << c.name;
        EXPECT_EQ(clipper_poly2::GetOrientation(Outline(c.a), Outline(c.b), true), c.expected) << c.name;
    }
    // Two paths would also result from outlines lying apart, so the number of paths in a union
    // cannot by itself tell Overlapping from Separate.
    EXPECT_EQ(clipper_poly2::Union(Outline2d(lowerC), Outline2d(upperC)).Size(), 2);

    // With the box test, a flat outline's box never overlaps, even inside the other.
    const Ring flat = {{2, 5}, {4, 5}, {6, 5}};
    EXPECT_EQ(clipper_poly2::GetOrientation(Outline2d(big), Outline2d(flat), true), clipper_poly2::Separate);
    EXPECT_EQ(clipper_poly2::GetOrientation(Outline2d(big), Outline2d(small), true),
              clipper_poly2::SecondInsideFirst);

    // The path form tags the caller's paths.
    ClipperLib::Path a = clipper_poly2::PolylineToPath(Outline2d(big));
    ClipperLib::Path b = clipper_poly2::PolylineToPath(Outline2d(small));
    // PolylineToPath leaves Z at 0 for flat outlines, so the 1 and 2 below are written by this
    // call into the caller's own paths, over whatever Z held.
    clipper_poly2::GetOrientation(a, b);
    EXPECT_EQ(a[0].Z, 1);
    EXPECT_EQ(b[0].Z, 2);
}

TEST(ClipperPoly2, BooleanBasicsAndEmptySets)
{
    const clipper_poly2 a(Outline2d(Square(0, 0, 2)));
    const clipper_poly2 b(Outline2d(Square(5, 0, 2)));
    const clipper_poly2 empty;
    EXPECT_EQ(a.Union(b).Size(), 2);
    EXPECT_TRUE(a.Contains(empty));
    EXPECT_FALSE(a.Intersects(empty));
    EXPECT_TRUE(empty.Equals(empty));
    EXPECT_FALSE(a.Equals(empty));
    EXPECT_FALSE(a.Intersects(b));

    const clipper_poly2 inner(Outline2d(Square(0.5, 0.5, 1)));
    EXPECT_TRUE(a.Contains(inner));
    EXPECT_FALSE(inner.Contains(a));
    EXPECT_TRUE(a.Intersects(inner));
    EXPECT_TRUE(a.Equals(clipper_poly2(Outline2d(Reversed(Square(0, 0, 2))))));
    EXPECT_NEAR(a.Difference(inner).GetArea() / kUnits2, 3.0, 1e-9);
    // The squares share a strip of 1 x 2, so the part in just one of them is 4 + 4 - 2 x 2 = 4.
    EXPECT_NEAR(clipper_poly2::Xor(Outline(Square(0, 0, 2)), Outline(Square(1, 0, 2))).GetArea() / kUnits2, 4.0,
                1e-9);
    EXPECT_NEAR(clipper_poly2::Intersection(Outline2d(Square(0, 0, 2)), Outline2d(Square(1, 1, 2))).GetArea() /
                    kUnits2,
                1.0, 1e-9);
}

// Every Boolean against membership sampled point by point (even-odd rule for
// both operands), on self-crossing random outlines.
TEST(ClipperPoly2, BooleansMatchSampledMembership)
{
    std::mt19937 rng(20261212);
    const double h = 0.02;
    for (int trial = 0; trial < 12; ++trial) {
        const Ring ra = region_oracle::RandomRing(rng, 6 + trial, 0, 0, 10);
        const Ring rb = region_oracle::RandomRing(rng, 5 + trial, 2, 1, 10);
        const clipper_poly2 a(Outline2d(ra));
        const clipper_poly2 b(Outline2d(rb));
        // Sampling error is bounded by the boundary length times a cell.
        const double tolerance = (region_oracle::Perimeter(ra) + region_oracle::Perimeter(rb)) * h;
        auto inA = [&](double x, double y) { return region_oracle::InsideEvenOdd(ra, x, y); };
        auto inB = [&](double x, double y) { return region_oracle::InsideEvenOdd(rb, x, y); };
        // The sampled window must cover both rings, since area outside it would be missing from
        // the sum and look like an error in the Boolean.
        auto sampled = [&](auto inside) { return region_oracle::SampledArea(0, 0, 12, 11, h, inside); };

        const double u = a.Union(b).GetArea() / kUnits2;
        const double i = a.Intersection(b).GetArea() / kUnits2;
        const double d = a.Difference(b).GetArea() / kUnits2;
        const double x = a.Xor(b).GetArea() / kUnits2;
        EXPECT_NEAR(u, sampled([&](double px, double py) { return inA(px, py) || inB(px, py); }), tolerance);
        EXPECT_NEAR(i, sampled([&](double px, double py) { return inA(px, py) && inB(px, py); }), tolerance);
        EXPECT_NEAR(d, sampled([&](double px, double py) { return inA(px, py) && !inB(px, py); }), tolerance);
        EXPECT_NEAR(x, sampled([&](double px, double py) { return inA(px, py) != inB(px, py); }), tolerance);
        // Exact laws, up to the rounding of crossing vertices to whole units.
        EXPECT_NEAR(u, i + x, 0.01);
        // The area of a is taken after intersecting it with itself, because the signed area of a
        // self-crossing path adds or cancels its lobes by direction and is not the area of the
        // even-odd region.
        EXPECT_NEAR(d + i, a.Intersection(a).GetArea() / kUnits2, 0.01);
    }
}

TEST(ClipperPoly2, IsCleanFindsRepeatedAndCollinearVertices)
{
    EXPECT_TRUE(clipper_poly2(Outline2d(Square(0, 0, 1))).IsClean());
    EXPECT_FALSE(clipper_poly2(Outline2d({{0, 0}, {1, 0}, {1, 0}, {1, 1}})).IsClean());
    EXPECT_FALSE(clipper_poly2(Outline2d({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}})).IsClean());
    EXPECT_TRUE(clipper_poly2(Outline2d(Square(0, 0, 1))).Clean().IsClean());
    EXPECT_TRUE(clipper_poly2(Outline2d({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}})).Clean().IsClean());
    EXPECT_TRUE(clipper_poly2().IsClean());
}

TEST(ClipperPoly2, LargestPieceKeepsTheLargerLobe)
{
    // A figure-of-eight crossing at (3, 1.5): lobes of 3 and 27 square mm.
    const Ring eight = {{0, 0}, {12, 6}, {12, 0}, {0, 2}};
    const clipper_poly2 largest = clipper_poly2::LargestPiece(Outline(eight));
    ASSERT_EQ(largest.Size(), 1);
    // The lobes run in opposite directions, so the raw outline has a signed area of -24, the
    // difference of 27 and 3. Splitting at the crossing has to come before sizes are compared;
    // fabs leaves the direction of the kept lobe open.
    EXPECT_NEAR(std::fabs(largest.GetArea()) / kUnits2, 27.0, 1e-3);
    EXPECT_TRUE(largest.Contains(clipper_poly2(Outline2d(Square(10, 2, 1)))));
    EXPECT_EQ(clipper_poly2::CleanLargest(Outline(eight)).paths, largest.paths);

    // A simple outline comes back cleaned of its collinear vertex.
    const clipper_poly2 simple = clipper_poly2::LargestPiece(Outline2d({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}));
    ASSERT_EQ(simple.Size(), 1);
    EXPECT_EQ(simple.paths[0].size(), 4u);
    EXPECT_TRUE(clipper_poly2::LargestPiece(CPolyline()).IsEmpty());
}

TEST(ClipperPoly2, UnitePiecesFillsHolesAndDropsSmallPieces)
{
    // A square whose boundary runs in along a slit and round an inner square:
    // simplification splits it into an outer and a hole.
    const Ring slit = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {3, 5}, {3, 7}, {7, 7},
                       {7, 3}, {3, 3}, {3, 5}, {0, 5}};
    ASSERT_EQ(clipper_poly2::Simplify(Outline(slit)).Size(), 2);
    // The hole is the inner 4 x 4 square, so the region covers 84 square mm before filling and 100
    // after.
    const clipper_poly2 filled = clipper_poly2::UnitePieces(Outline(slit), 0.0);
    ASSERT_EQ(filled.Size(), 1);
    EXPECT_NEAR(filled.GetArea() / kUnits2, 100.0, 1e-6);

    const Ring eight = {{0, 0}, {12, 6}, {12, 0}, {0, 2}};
    // The minimum area applies to single lobes, in square mm: 1 keeps both (3 + 27), 5 drops the
    // lobe of 3, and 50 drops both and leaves nothing.
    EXPECT_NEAR(clipper_poly2::UnitePieces(Outline(eight), 1.0).GetArea() / kUnits2, 30.0, 1e-3);
    EXPECT_NEAR(clipper_poly2::UnitePieces(Outline(eight), 5.0).GetArea() / kUnits2, 27.0, 1e-3);
    EXPECT_TRUE(clipper_poly2::CleanPieces(Outline(eight), 50.0).IsEmpty());
    // A single piece is kept whatever its area.
    EXPECT_EQ(clipper_poly2::UnitePieces(Outline(Square(0, 0, 1)), 100.0).Size(), 1);
}

TEST(ClipperPoly2, ClipPolylinesKeepsInsidePiecesInConvertedDirection)
{
    const clipper_poly2 square(Outline2d(Square(0, 0, 10)));
    // Clockwise as a ring (right, then down): it is reversed on the way in.
    const std::vector<CPolyline2d> cw = square.ClipPolylines(Outline2d({{-5, 2}, {15, 2}, {15, -5}}));
    ASSERT_EQ(cw.size(), 1u);
    ASSERT_EQ(cw[0].Size(), 2);
    EXPECT_NEAR(cw[0].At(0).x, 10.0, 1e-9);
    EXPECT_NEAR(cw[0].At(1).x, 0.0, 1e-9);
    EXPECT_NEAR(cw[0].At(0).y, 2.0, 1e-9);

    const std::vector<CPolyline2d> ccw = square.ClipPolylines(Outline2d({{-5, 2}, {15, 2}, {15, 20}}));
    ASSERT_EQ(ccw.size(), 1u);
    EXPECT_NEAR(ccw[0].At(0).x, 0.0, 1e-9);
    EXPECT_NEAR(ccw[0].At(ccw[0].Size() - 1).x, 10.0, 1e-9);

    // Two crossings of a square with a hole give two pieces.
    clipper_poly2 ring = square;
    // The hole spans x from 3 to 7 at the height of the line, which leaves the stretches 0 to 3
    // and 7 to 10.
    ring.AddPolyline(Outline2d(Square(3, 0.5, 4)), true);
    EXPECT_EQ(ring.ClipPolylines(Outline2d({{-1, 2}, {11, 2}})).size(), 2u);
}

// The sign is the reverse of Offset's: a positive distance shrinks here and a negative one grows.
// On the 10 mm square, 1 gives 8 x 8 = 64 and -1 gives the rounded 140 + pi.
TEST(ClipperPoly2, InsetPolylineShrinksWhateverTheDirection)
{
    for (const Ring& ring : {Square(0, 0, 10), Reversed(Square(0, 0, 10))}) {
        std::vector<CPolyline2d> out(1); // kept: results are appended
        ASSERT_TRUE(clipper_poly2::InsetPolyline(Outline2d(ring), out, 1.0));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].Size(), 0);
        EXPECT_NEAR(out[1].Area(), 64.0, 1e-6);
        EXPECT_TRUE(out[1].At(0) == out[1].At(out[1].Size() - 1));

        std::vector<CPolyline2d> grown;
        clipper_poly2::InsetPolyline(Outline2d(ring), grown, -1.0);
        ASSERT_EQ(grown.size(), 1u);
        EXPECT_NEAR(grown[0].Area(), 140.0 + std::numbers::pi, 1e-3);
    }
    std::vector<CPolyline2d> gone;
    // Taking 0.6 mm from both sides of a 1 mm square leaves no width, so nothing is appended, not
    // even an empty outline.
    clipper_poly2::InsetPolyline(Outline2d(Square(0, 0, 1)), gone, 0.6);
    EXPECT_TRUE(gone.empty());
}

TEST(ClipperPoly2, InsetPolylinefLiesAtTheLowestZ)
{
    // Rises from z 2 to z 5 along its way round.
    CPolylinef rising;
    rising.Add(Pointf(0, 0, 2));
    rising.Add(Pointf(10, 0, 3));
    rising.Add(Pointf(10, 10, 4));
    rising.Add(Pointf(0, 10, 5));
    std::vector<CPolylinef> out;
    ASSERT_TRUE(clipper_poly2::InsetPolyline(rising, out, 2.0));
    ASSERT_EQ(out.size(), 1u);
    // An inset of 2 leaves the square from 2 to 8, whose four corners and closing point make five.
    ASSERT_GT(out[0].Size(), 4);
    for (int i = 0; i < out[0].Size(); ++i) {
        EXPECT_EQ(out[0].At(i).z, 2.0f);
        EXPECT_GE(out[0].At(i).x, 2.0f - 1e-3f);
        EXPECT_LE(out[0].At(i).x, 8.0f + 1e-3f);
    }
    std::vector<CPolylinef> alias;
    ASSERT_TRUE(OffsetPolyline(rising, alias, 2.0));
    ASSERT_EQ(alias.size(), 1u);
    // Growing would round the corners and add many points, so the equal count shows that
    // OffsetPolyline also shrinks for a positive distance.
    EXPECT_EQ(alias[0].Size(), out[0].Size());
}
