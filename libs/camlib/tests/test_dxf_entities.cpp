// The geometry each DXF entity gives, and the entities that must be refused.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <random>

#include "dxf_text.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"

namespace {

constexpr double kTwoPi = 6.28318530718;

struct Read {
    DXFReader reader;
    std::vector<CPolyline> polylines;
    std::vector<Point> points;
};

Read ReadEntities(const DxfPairs& entities)
{
    Read result;
    result.reader.ReadDxfText(DxfEntities(entities));
    for (const DxfLayer& layer : result.reader.GetLayers()) {
        result.polylines.insert(result.polylines.end(), layer.polylines.begin(), layer.polylines.end());
        result.points.insert(result.points.end(), layer.points.begin(), layer.points.end());
    }
    return result;
}

DxfPairs Arc(double r, double start, double end, const DxfPairs& extra = {})
{
    DxfPairs arc = {{0, "ARC"}, {8, "a"}, {10, "0"}, {20, "0"}, {30, "5"}, {40, DxfNumber(r)},
                    {50, DxfNumber(start)}, {51, DxfNumber(end)}};
    return arc + extra;
}

double AngleOf(const Point& p) { return std::atan2(p.y, p.x); }

TEST(DxfEntities, ArcPointCountsAndEnds)
{
    // Smaller than the chord tolerance, an arc is still drawn from end to end.
    Read tiny = ReadEntities(Arc(0.0005, 0, 90));
    ASSERT_EQ(tiny.polylines.size(), 1u);
    EXPECT_TRUE(tiny.reader.GetErrors().empty());
    EXPECT_NEAR(tiny.polylines[0].First().x, 0.0005, 1e-15);
    EXPECT_NEAR(tiny.polylines[0].Last().y, 0.0005, 1e-15);

    // Chords of a sagitta of the tolerance (0.001): a quarter of radius 1000
    // needs 555.4 of them, so 556, the last point exactly on the end angle.
    Read large = ReadEntities(Arc(1000, 0, 90));
    ASSERT_EQ(large.polylines.size(), 1u);
    const CPolyline& arc = large.polylines[0];
    EXPECT_EQ(arc.Size(), 557);
    EXPECT_NEAR(AngleOf(arc.Last()), kTwoPi / 4, 1e-12);
    EXPECT_NEAR(arc.First().x, 1000, 1e-9);
    // The centre's z is the arc's elevation.
    EXPECT_EQ(arc.First().z, 5.0);

    // 350 to 10 degrees sweeps 20 through zero.
    Read wrap = ReadEntities(Arc(1, 350, 10));
    ASSERT_EQ(wrap.polylines.size(), 1u);
    const CPolyline& small = wrap.polylines[0];
    EXPECT_NEAR(AngleOf(small.First()), -kTwoPi * 10 / 360, 1e-9);
    EXPECT_NEAR(AngleOf(small.Last()), kTwoPi * 10 / 360, 1e-9);
    for (int i = 1; i < small.Size(); ++i)
        EXPECT_GT(AngleOf(small.At(i)), AngleOf(small.At(i - 1)));
}

TEST(DxfEntities, ArcWithDownwardNormalIsMirroredInX)
{
    Read read = ReadEntities(Arc(2, 0, 90, {{210, "0"}, {220, "0"}, {230, "-1"}}));
    ASSERT_EQ(read.polylines.size(), 1u);
    // The elevation (5 along the normal) is world z -5.
    EXPECT_EQ(read.polylines[0].First(), Point(-2, 0, -5));
    EXPECT_EQ(read.polylines[0].Last(), Point(0, 2, -5));
}

TEST(DxfEntities, HostileArcsAreBoundedOrRefused)
{
    // An infinite radius is refused with an error instead of an endless loop.
    Read infinite = ReadEntities({{0, "ARC"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1e999"}, {50, "0"}, {51, "90"}});
    EXPECT_TRUE(infinite.polylines.empty());
    EXPECT_EQ(infinite.reader.GetErrors().size(), 1u);
    // A huge finite radius is flattened with a capped number of points.
    Read huge = ReadEntities(Arc(1e9, 0, 360));
    ASSERT_EQ(huge.polylines.size(), 1u);
    EXPECT_EQ(huge.polylines[0].Size(), DXFReader::kMaxArcPoints + 1);
    // Angles past a turn: the arc still goes round at most once, from the start
    // angle to where the end angle points (1e8 degrees is 280 past whole turns).
    const struct {
        double start, end, sweep;
    } turns[] = {{0, 1e8, 280}, {1e8, 0, 80}, {-1e8, 1e8, 200}, {0, 720, 360}, {0, 360, 360}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.end);
        Read wound = ReadEntities(Arc(1000, t.start, t.end));
        ASSERT_EQ(wound.polylines.size(), 1u);
        const CPolyline& arc = wound.polylines[0];
        // The widest chord of radius 1000 whose sagitta is 0.001.
        const double radiansPerPoint = 2 * std::acos(1 - 0.001 / 1000);
        EXPECT_NEAR(arc.Size() - 1, t.sweep / 360 * kTwoPi / radiansPerPoint, 2);
        const double end = (std::fmod(t.start, 360.0) + t.sweep) / 360 * kTwoPi;
        EXPECT_NEAR(arc.Last().x, 1000 * std::cos(end), 1e-6);
        EXPECT_NEAR(arc.Last().y, 1000 * std::sin(end), 1e-6);
    }
    // A missing group is an error and no geometry.
    Read missing = ReadEntities({{0, "ARC"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {50, "0"}});
    EXPECT_TRUE(missing.polylines.empty());
    ASSERT_EQ(missing.reader.GetErrors().size(), 1u);
    EXPECT_NE(missing.reader.GetErrors()[0].find(L"Arc error"), std::wstring::npos);
}

// A drawing is read whole, however many entities it has, as long as this
// computer holds its points; one it cannot hold is refused with its need named
// (the entities past the memory are counted, not kept). A single curve is
// still flattened with at most what a circle as wide as the largest part needs.
TEST(DxfEntities, DrawingsAreReadWholeOrRefusedNamingTheNeed)
{
    DxfPairs circles, hugeArcs;
    const auto append = [](DxfPairs& to, const DxfPairs& more) { to.insert(to.end(), more.begin(), more.end()); };
    for (int i = 0; i < 9000; ++i)
        append(circles, {{0, "CIRCLE"}, {8, "c"}, {10, DxfNumber(5 * (i % 100))}, {20, DxfNumber(5 * (i / 100))},
                         {30, "0"}, {40, "1.5"}});
    for (int i = 0; i < 100; ++i)
        append(hugeArcs, Arc(1e12, i, 359 + i));
    {
        // A perforated panel of 9,000 holes: 1.8 M points, every one kept.
        const Read read = ReadEntities(circles);
        EXPECT_EQ(read.polylines.size(), 9000u);
        EXPECT_TRUE(read.reader.GetErrors().empty());
        const Read arcs = ReadEntities(hugeArcs);
        ASSERT_EQ(arcs.polylines.size(), 100u);
        for (const CPolyline& arc : arcs.polylines)
            EXPECT_LE(arc.Size(), DXFReader::kMaxArcPoints);
    }
    // On a computer of 32 MB the 1.4 M points of the arcs are past what it holds.
    bv::ScopedComputerMemory small(32ull << 20);
    try {
        ReadEntities(hugeArcs);
        ADD_FAILURE() << "the arcs were not refused";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("The drawing needs about "), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find(" MB to be read; this computer has 32 MB."), std::string::npos) << e.GetMessage();
    }
}

TEST(DxfEntities, CircleEllipsePoint)
{
    Read read = ReadEntities({{0, "CIRCLE"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "10"},
                              {0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {30, "7"}, {11, "0"}, {21, "4"}, {40, "0.5"},
                              {41, "0"}, {42, "6.283185307179586"},
                              {0, "POINT"}, {10, "4"}, {20, "5"}, {30, "6"}});
    ASSERT_EQ(read.polylines.size(), 2u);
    const CPolyline& circle = read.polylines[0];
    EXPECT_TRUE(circle.First().IsIdentical(circle.Last()));
    EXPECT_EQ(circle.First(), Point(11, 2, 3));
    EXPECT_EQ(circle.At(50).z, 3.0);
    const CPolyline& ellipse = read.polylines[1];
    EXPECT_TRUE(ellipse.First().IsIdentical(ellipse.Last()));
    // Major axis along +Y (length 4), minor 2: the point a quarter turn on lies at -X.
    EXPECT_EQ(ellipse.First(), Point(0, 4, 7));
    double minX = 0;
    for (const Point& p : ellipse)
        minX = std::min(minX, p.x);
    EXPECT_NEAR(minX, -2.0, 1e-3);
    ASSERT_EQ(read.points.size(), 1u);
    EXPECT_EQ(read.points[0], Point(4, 5, 6));
}

TEST(DxfEntities, BulgeArcs)
{
    // Bulge 1 over a chord of 2: a half circle of radius 1 around the chord's middle,
    // on the right of the direction of travel (counter-clockwise from p1);
    // only the points between the ends.
    CPolyline half;
    AddBulgeArc(Point(0, 0, 0), Point(2, 0, 0), 1.0, 0.001, half);
    ASSERT_GT(half.Size(), 20);
    EXPECT_NE(half.First(), Point(0, 0, 0));
    EXPECT_NE(half.Last(), Point(2, 0, 0));
    for (const Point& p : half) {
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-12);
        EXPECT_LT(p.y, 0.0);
    }
    // The negative bulge goes the other way.
    CPolyline other;
    AddBulgeArc(Point(0, 0, 0), Point(2, 0, 0), -1.0, 0.001, other);
    EXPECT_GT(other.At(other.Size() / 2).y, 0.5);
    // A bow within the tolerance (0.0001 here) stays straight; coincident ends add nothing (no NaN).
    CPolyline straight, coincident;
    AddBulgeArc(Point(0, 0, 0), Point(2, 0, 0), 0.0001, 0.001, straight);
    AddBulgeArc(Point(1, 1, 0), Point(1, 1, 0), 0.5, 0.001, coincident);
    EXPECT_TRUE(straight.Empty());
    EXPECT_TRUE(coincident.Empty());
}

TEST(DxfEntities, LightweightPolylines)
{
    // Closed, with a bulge on the last vertex: the closing arc, then the first point once.
    Read closed = ReadEntities({{0, "LWPOLYLINE"}, {8, "p"}, {100, "AcDbPolyline"}, {90, "3"}, {70, "1"},
                                {10, "0"}, {20, "0"}, {10, "2"}, {20, "0"}, {10, "2"}, {20, "2"}, {42, "0.4142135623731"},
                                {0, "LINE"}, {8, "p"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    ASSERT_EQ(closed.polylines.size(), 2u);
    const CPolyline& outline = closed.polylines[0];
    EXPECT_EQ(outline.At(0), Point(0, 0, 0));
    EXPECT_EQ(outline.At(1), Point(2, 0, 0));
    EXPECT_EQ(outline.At(2), Point(2, 2, 0));
    EXPECT_GT(outline.Size(), 5);
    EXPECT_EQ(outline.Last(), Point(0, 0, 0));
    EXPECT_NE(outline.At(outline.Size() - 2), Point(0, 0, 0));
    // The closing arc (a quarter circle) bows away from the chord.
    EXPECT_GT(std::fabs(outline.At(outline.Size() / 2 + 1).x - outline.At(outline.Size() / 2 + 1).y), 0.1);

    // Every coordinate is one, 123456.0 too; a vertex without its y is refused.
    Read any = ReadEntities({{0, "LWPOLYLINE"}, {90, "2"}, {10, "123456.0"}, {20, "1"}, {10, "6"}, {20, "7"}});
    ASSERT_EQ(any.polylines.size(), 1u);
    ASSERT_EQ(any.polylines[0].Size(), 2);
    EXPECT_EQ(any.polylines[0].At(0), Point(123456, 1, 0));
    EXPECT_EQ(any.polylines[0].At(1), Point(6, 7, 0));
    Read half = ReadEntities({{0, "LWPOLYLINE"}, {90, "2"}, {10, "1"}, {20, "1"}, {10, "5"}, {10, "6"}, {20, "7"}});
    EXPECT_TRUE(half.polylines.empty());
    EXPECT_EQ(half.reader.GetErrors().size(), 1u);

    // A vertex that does not read as a finite number refuses the whole polyline.
    Read bad = ReadEntities({{0, "LWPOLYLINE"}, {90, "2"}, {10, "1e999"}, {20, "1"}, {10, "5"}, {20, "7"}});
    EXPECT_TRUE(bad.polylines.empty());
    EXPECT_EQ(bad.reader.GetErrors().size(), 1u);
}

TEST(DxfEntities, VertexPolylines)
{
    const auto polyline = [](const char* layer, const DxfPairs& header) {
        DxfPairs p = DxfPairs{{0, "POLYLINE"}, {8, layer}} + header;
        for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {3, 3}})
            p = p + DxfPairs{{0, "VERTEX"}, {8, layer}, {10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0"}};
        return p + DxfPairs{{0, "SEQEND"}, {8, layer}};
    };
    // The order of the polyline's own groups is free, and its group 66 may be missing.
    Read read = ReadEntities(polyline("v", {{66, "1"}, {70, "1"}}) + polyline("w", {{70, "1"}, {66, "1"}}) +
                             polyline("x", {{70, "1"}}));
    for (const char* layer : {"v", "w", "x"}) {
        SCOPED_TRACE(layer);
        const DxfLayer* v = FindLayer(read.reader, layer);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->polylines.size(), 1u);
        EXPECT_EQ(v->polylines[0].Size(), 4);
        EXPECT_EQ(v->polylines[0].At(2), Point(3, 3, 0));
        EXPECT_EQ(v->polylines[0].Last(), Point(0, 0, 0));
    }
    // Its vertices and end are its own, not entities the reader does not know.
    EXPECT_TRUE(read.reader.GetUnreadEntities().empty());
    EXPECT_TRUE(read.reader.GetErrors().empty());
}

// A polyline smoothed into a spline (a PEDIT spline-fit polyline) keeps the
// frame it was fitted to among its vertices: the frame's points are not
// drawn, only the fitted vertices are, whichever comes first in the file.
TEST(DxfEntities, SplineFitPolylinesDrawTheirFittedVerticesOnly)
{
    const auto vertex = [](double x, double y, int flags, double bulge = 0.0) {
        DxfPairs v = {{0, "VERTEX"}, {8, "p"}, {10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0"}, {70, std::to_string(flags)}};
        if (bulge != 0.0)
            v.push_back({42, DxfNumber(bulge)});
        return v;
    };
    DxfPairs frame, fitted;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {40.0, 0.0}, {40.0, 40.0}, {0.0, 40.0}})
        frame = frame + vertex(x, y, 16);
    std::vector<Point> expected;
    for (int i = 0; i < 12; ++i) {
        const double a = kTwoPi * i / 12;
        expected.push_back(Point(20 + 12 * std::cos(a), 20 + 12 * std::sin(a), 0));
        fitted = fitted + vertex(expected.back().x, expected.back().y, 8);
    }
    const DxfPairs header = {{0, "POLYLINE"}, {8, "p"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "5"}, {75, "6"}};
    const DxfPairs end = {{0, "SEQEND"}, {8, "p"}};
    const struct {
        const char* what;
        DxfPairs entity;
        std::vector<Point> drawn;
        bool closed;
    } cases[] = {
        {"frame first", header + frame + fitted + end, expected, true},
        {"frame last", header + fitted + frame + end, expected, true},
        // Vertices that are not frame points are drawn as they were.
        {"a plain polyline with vertex flags 0",
         DxfPairs{{0, "POLYLINE"}, {8, "p"}, {66, "1"}, {70, "0"}} + vertex(0, 0, 0) + vertex(5, 0, 0) + vertex(5, 5, 0) + end,
         {Point(0, 0, 0), Point(5, 0, 0), Point(5, 5, 0)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = ReadEntities(c.entity);
        ASSERT_EQ(read.polylines.size(), 1u);
        const CPolyline& line = read.polylines[0];
        ASSERT_EQ(line.Size(), static_cast<int>(c.drawn.size()) + (c.closed ? 1 : 0));
        for (std::size_t i = 0; i < c.drawn.size(); ++i)
            EXPECT_LT(line.At(static_cast<int>(i)).Distance(c.drawn[i]), 1e-9) << i;
        if (c.closed)
            EXPECT_EQ(line.Last(), line.First());
    }
}

DxfPairs Spline(int degree, const std::vector<double>& knots, const std::vector<std::pair<double, double>>& controls,
                int knotCount = -1, int controlCount = -1, int flags = 8)
{
    DxfPairs s = {{0, "SPLINE"}, {8, "s"}, {100, "AcDbEntity"}, {100, "AcDbSpline"}, {70, std::to_string(flags)},
                  {71, std::to_string(degree)},
                  {72, std::to_string(knotCount < 0 ? static_cast<int>(knots.size()) : knotCount)},
                  {73, std::to_string(controlCount < 0 ? static_cast<int>(controls.size()) : controlCount)},
                  {74, "0"}};
    for (double k : knots)
        s.push_back({40, DxfNumber(k)});
    for (auto [x, y] : controls)
        s = s + DxfPairs{{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0"}};
    return s;
}

// The largest distance from the cubic Bezier (0,0) (1,2) (3,2) (4,0) to the
// polyline's chords, measured at the middle of each chord's parameter span.
double BezierChordError(const CPolyline& curve)
{
    const auto at = [](double t) {
        const double u = 1 - t;
        return Point(3 * u * u * t * 1 + 3 * u * t * t * 3 + t * t * t * 4, 3 * u * u * t * 2 + 3 * u * t * t * 2, 0);
    };
    const int n = curve.Size() - 1;
    double worst = 0;
    for (int k = 0; k < n; ++k) {
        double u = 0;
        const Point mid = at((k + 0.5) / n);
        worst = std::max(worst, curve.At(k).ProjectOntoSegment(curve.At(k + 1), mid, nullptr, u, true));
        EXPECT_NEAR(curve.At(k).Distance(at(static_cast<double>(k) / n)), 0.0, 1e-12) << k;
    }
    return worst;
}

TEST(DxfEntities, ClampedCubicSpline)
{
    const std::vector<std::pair<double, double>> controls = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    Read read = ReadEntities(Spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, controls));
    ASSERT_EQ(read.polylines.size(), 1u);
    const CPolyline& curve = read.polylines[0];
    EXPECT_EQ(curve.First(), Point(0, 0, 0));
    EXPECT_EQ(curve.Last(), Point(4, 0, 0));
    // Sampled evenly along the curve, as finely as the chord tolerance needs
    // and no finer: a curve 4 units across needs tens of points, not hundreds.
    EXPECT_LE(BezierChordError(curve), 0.001);
    EXPECT_LT(curve.Size(), 100);
    EXPECT_TRUE(read.reader.GetErrors().empty());

    // A thousand times as large it needs far more, as an arc that large does.
    std::vector<std::pair<double, double>> large;
    for (auto [x, y] : controls)
        large.push_back({1000 * x, 1000 * y});
    Read wide = ReadEntities(Spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, large));
    ASSERT_EQ(wide.polylines.size(), 1u);
    EXPECT_GT(wide.polylines[0].Size(), 351);
    CPolyline shrunk;
    for (const Point& p : wide.polylines[0])
        shrunk.Add(p.x / 1000, p.y / 1000, 0);
    EXPECT_LE(BezierChordError(shrunk), 0.001 / 1000 * 1.0001);
}

// A spline is sampled by its bend, not by its speed: a straight one is its
// two ends however many control points it has and however they are spaced,
// so that a drawing of many straight splines costs what it draws.
TEST(DxfEntities, StraightSplinesOfManyControlPointsGiveTwoPoints)
{
    const auto straight = [](int degree, int controls, bool bunched) {
        std::vector<double> knots(static_cast<std::size_t>(degree + 1), 0.0);
        for (int k = 1; k < controls - degree; ++k)
            knots.push_back(k);
        knots.insert(knots.end(), static_cast<std::size_t>(degree + 1), controls - degree);
        std::vector<std::pair<double, double>> points;
        for (int c = 0; c < controls; ++c) {
            const double t = static_cast<double>(c) / (controls - 1);
            const double along = bunched ? 20 * t * t : 20 * t;
            points.push_back({3 + along * 0.6, 4 + along * 0.8});
        }
        return Spline(degree, knots, points);
    };
    const struct {
        const char* what;
        DxfPairs spline;
    } cases[] = {
        {"16 evenly spaced control points", straight(3, 16, false)},
        {"25 evenly spaced control points", straight(3, 25, false)},
        {"25 control points bunched at one end", straight(3, 25, true)},
        {"degree 5, 40 control points", straight(5, 40, false)},
        {"degree 1, 8 control points", straight(1, 8, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = ReadEntities(c.spline);
        ASSERT_EQ(read.polylines.size(), 1u);
        const CPolyline& line = read.polylines[0];
        ASSERT_EQ(line.Size(), 2);
        EXPECT_NEAR(line.First().x, 3, 1e-9);
        EXPECT_NEAR(line.First().y, 4, 1e-9);
        EXPECT_NEAR(line.Last().x, 15, 1e-9);
        EXPECT_NEAR(line.Last().y, 20, 1e-9);
    }
    // 20,000 of them, and 50,000 lines besides, are read whole.
    DxfPairs drawing;
    const DxfPairs one = straight(3, 16, false);
    for (int i = 0; i < 20000; ++i)
        drawing.insert(drawing.end(), one.begin(), one.end());
    for (int i = 0; i < 50000; ++i) {
        const DxfPairs line = DxfLine(i, 0, i, 1, "l");
        drawing.insert(drawing.end(), line.begin(), line.end());
    }
    const Read read = ReadEntities(drawing);
    EXPECT_EQ(read.polylines.size(), 70000u);
    EXPECT_TRUE(read.reader.GetErrors().empty());
}

TEST(DxfEntities, SplinesThatCannotBeSampledAreRefused)
{
    const std::vector<std::pair<double, double>> four = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    const std::vector<double> clamped = {0, 0, 0, 0, 1, 1, 1, 1};
    struct Case {
        const char* name;
        DxfPairs spline;
        const wchar_t* message;
    } cases[] = {
        {"group 73 disagrees", Spline(3, clamped, four, -1, 5), L"Incorrect number of control points"},
        {"group 72 disagrees", Spline(3, clamped, four, 9), L"Incorrect number of knot points"},
        {"huge degree", Spline(100000, clamped, four), L"Unsupported spline degree"},
        {"negative degree", Spline(-2, clamped, four), L"Unsupported spline degree"},
        {"more controls than knots allow", Spline(3, {0, 0, 0, 1, 1, 1}, four), L"Incorrect knot sequence"},
        {"decreasing knots", Spline(3, {0, 0, 0, 0, 1, 0.5, 1, 1}, four), L"Incorrect knot sequence"},
        {"no knots", Spline(3, {}, four), L"Incorrect knot sequence"},
        {"infinite control", Spline(3, clamped, {{0, 0}, {1, 2}, {std::numeric_limits<double>::infinity(), 2}, {4, 0}}), L"Number out of range"},
    };
    for (const Case& c : cases) {
        Read read = ReadEntities(c.spline + DxfLine(0, 0, 1, 1, "after"));
        EXPECT_EQ(FindLayer(read.reader, "s") ? FindLayer(read.reader, "s")->polylines.size() : 0u, 0u) << c.name;
        ASSERT_EQ(read.reader.GetErrors().size(), 1u) << c.name;
        EXPECT_NE(read.reader.GetErrors()[0].find(c.message), std::wstring::npos) << c.name;
        // The entity after it still reads.
        ASSERT_NE(FindLayer(read.reader, "after"), nullptr) << c.name;
    }
}

// A closed spline as CAD programs write it: uniform knots that are not
// clamped and its first control points repeated at its end. The curve is
// the part of the knot range where a full set of basis functions lives; the
// spans before and after it are no part of the drawing.
struct UniformSplineCase {
    const char* what;
    int degree;
    bool closed;
    bool weighted;
    double knotStep, knotStart;
};

// A point of the uniform B-spline piece by the matrix form of its blending
// functions, in homogeneous coordinates: no knot recursion.
Point UniformPiece(int degree, const std::vector<double>& xs, const std::vector<double>& ys,
                   const std::vector<double>& ws, int first, double u)
{
    std::vector<double> b;
    if (degree == 2)
        b = {0.5 * (1 - u) * (1 - u), 0.5 * (-2 * u * u + 2 * u + 1), 0.5 * u * u};
    else
        b = {(1 - u) * (1 - u) * (1 - u) / 6, (3 * u * u * u - 6 * u * u + 4) / 6,
             (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6, u * u * u / 6};
    double x = 0, y = 0, w = 0;
    for (int i = 0; i <= degree; ++i) {
        x += b[i] * ws[first + i] * xs[first + i];
        y += b[i] * ws[first + i] * ys[first + i];
        w += b[i] * ws[first + i];
    }
    return Point(x / w, y / w, 0);
}

double DistanceToPolyline(const CPolyline& line, const Point& p)
{
    double best = HUGE_VAL;
    for (int k = 0; k + 1 < line.Size(); ++k) {
        double u = 0;
        best = std::min(best, line.At(k).ProjectOntoSegment(line.At(k + 1), p, nullptr, u, true));
    }
    return best;
}

TEST(DxfEntities, UnclampedSplinesAreTheirCurveOnly)
{
    const UniformSplineCase cases[] = {
        {"closed cubic, knots 0..n", 3, true, false, 1.0, 0.0},
        {"closed quadratic", 2, true, false, 1.0, 0.0},
        {"closed cubic, weighted", 3, true, true, 1.0, 0.0},
        {"closed cubic, knots from -3 by 0.25", 3, true, false, 0.25, -3.0},
        {"open cubic, uniform knots", 3, false, false, 1.0, 0.0},
        {"open quadratic, weighted, knots from 10", 2, false, true, 2.0, 10.0},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> radius(0.8, 1.3), weight(0.4, 3.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int distinct = 7;
        std::vector<double> xs, ys, ws;
        for (int i = 0; i < distinct; ++i) {
            const double a = kTwoPi * i / distinct, r = 20 * radius(random);
            xs.push_back(100 + r * std::cos(a));
            ys.push_back(-50 + r * std::sin(a));
            ws.push_back(c.weighted ? weight(random) : 1.0);
        }
        if (c.closed)
            for (int i = 0; i < c.degree; ++i) {
                xs.push_back(xs[i]);
                ys.push_back(ys[i]);
                ws.push_back(ws[i]);
            }
        const int controls = static_cast<int>(xs.size());
        std::vector<double> knots;
        for (int i = 0; i < controls + c.degree + 1; ++i)
            knots.push_back(c.knotStart + c.knotStep * i);
        DxfPairs spline = Spline(c.degree, knots, {}, -1, controls, c.closed ? 11 : 8);
        for (int i = 0; i < controls; ++i)
            spline = spline + DxfPairs{{10, DxfNumber(xs[i])}, {20, DxfNumber(ys[i])}, {30, "0"}};
        if (c.weighted)
            for (double w : ws)
                spline.push_back({41, DxfNumber(w)});
        const Read read = ReadEntities(spline);
        ASSERT_EQ(read.polylines.size(), 1u);
        const CPolyline& curve = read.polylines[0];
        ASSERT_GT(curve.Size(), 10);
        const int pieces = controls - c.degree;
        // Ends where the curve ends: a closed one on its start.
        EXPECT_NEAR(curve.First().Distance(UniformPiece(c.degree, xs, ys, ws, 0, 0)), 0, 1e-6);
        EXPECT_NEAR(curve.Last().Distance(UniformPiece(c.degree, xs, ys, ws, pieces - 1, 1)), 0, 1e-6);
        if (c.closed)
            EXPECT_EQ(curve.First(), curve.Last());
        // Every point read lies on the curve, and the curve is read whole.
        CPolyline truth;
        for (int piece = 0; piece < pieces; ++piece)
            for (int k = piece == 0 ? 0 : 1; k <= 400; ++k)
                truth.Add(UniformPiece(c.degree, xs, ys, ws, piece, k / 400.0));
        double off = 0, missed = 0;
        for (const Point& p : curve)
            off = std::max(off, DistanceToPolyline(truth, p));
        for (const Point& p : truth)
            missed = std::max(missed, DistanceToPolyline(curve, p));
        EXPECT_LT(off, 0.002);
        EXPECT_LT(missed, 0.002);
    }
}

// A SPLINE by its fit points alone, as some programs write it.
DxfPairs FitSpline(const std::vector<std::pair<double, double>>& fits, int flags = 8, int degree = 3)
{
    DxfPairs s = {{0, "SPLINE"}, {8, "s"}, {100, "AcDbEntity"}, {100, "AcDbSpline"}, {70, std::to_string(flags)},
                  {71, std::to_string(degree)}, {72, "0"}, {73, "0"}, {74, std::to_string(fits.size())},
                  {44, "1e-10"}};
    for (auto [x, y] : fits)
        s = s + DxfPairs{{11, DxfNumber(x)}, {21, DxfNumber(y)}, {31, "0"}};
    return s;
}

TEST(DxfEntities, SplinesByFitPointsAloneRunThroughThem)
{
    const auto circle = [](int count, double r, bool closing) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < count + (closing ? 1 : 0); ++i)
            points.push_back({5000 + r * std::cos(kTwoPi * i / count), -300 + r * std::sin(kTwoPi * i / count)});
        return points;
    };
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> fits;
        int flags, degree;
        double roundness;  // how far from the circle of radius 10 the curve may stray; < 0: not a circle
    } cases[] = {
        {"a quarter circle by 7 points", circle(28, 10, false), 8, 3, 0.002},
        {"a whole circle ending on its start", circle(24, 10, true), 8, 3, 0.02},
        {"closed, ending on its start, degree 2", circle(36, 10, true), 9, 2, 0.02},
        {"a degree no spline has", circle(36, 10, true), 8, 0, 0.02},
        {"three points, cubic lowered to quadratic", {{0, 0}, {5, 5}, {10, 0}}, 8, 3, -1},
        {"two points: a line", {{1, 2}, {7, 10}}, 8, 3, -1},
        {"a point written twice", {{0, 0}, {4, 3}, {4, 3}, {9, 1}, {12, 6}}, 8, 3, -1},
        {"uneven spacing", {{0, 0}, {0.1, 0.2}, {5, 3}, {5.2, 3.1}, {20, -4}}, 8, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<double, double>> fits = c.fits;
        if (std::string(c.what).find("quarter") != std::string::npos)
            fits.resize(8);
        const Read read = ReadEntities(FitSpline(fits, c.flags, c.degree));
        EXPECT_TRUE(read.reader.GetErrors().empty());
        ASSERT_EQ(read.polylines.size(), 1u);
        const CPolyline& curve = read.polylines[0];
        ASSERT_GE(curve.Size(), 2);
        // It starts and ends on its first and last fit point and passes through every other one.
        EXPECT_NEAR(curve.First().Distance(Point(fits.front().first, fits.front().second, 0)), 0, 1e-6);
        EXPECT_NEAR(curve.Last().Distance(Point(fits.back().first, fits.back().second, 0)), 0, 1e-6);
        for (auto [x, y] : fits)
            EXPECT_LT(DistanceToPolyline(curve, Point(x, y, 0)), 0.001) << x << " " << y;
        if (c.roundness > 0)
            for (const Point& p : curve)
                EXPECT_NEAR(std::hypot(p.x - 5000, p.y + 300), 10, c.roundness);
        if (fits.size() == 2)
            EXPECT_EQ(curve.Size(), 2);
    }
    // With control points the curve is theirs, whatever fit points say.
    DxfPairs both = Spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    both[8].second = "2";
    both = both + DxfPairs{{11, "50"}, {21, "50"}, {31, "0"}, {11, "60"}, {21, "40"}, {31, "0"}};
    const Read withControls = ReadEntities(both);
    ASSERT_EQ(withControls.polylines.size(), 1u);
    EXPECT_EQ(withControls.polylines[0].Last(), Point(4, 0, 0));
    // Fit points that give no curve are refused by name, and what follows still reads.
    const DxfPairs refused[] = {FitSpline({{3, 3}, {3, 3}}),
                                FitSpline({{0, 0}, {std::numeric_limits<double>::infinity(), 1}, {2, 0}})};
    for (const DxfPairs& spline : refused) {
        const Read read = ReadEntities(spline + DxfLine(0, 0, 1, 1, "after"));
        EXPECT_EQ(read.polylines.size(), 1u);
        EXPECT_EQ(read.reader.GetErrors().size(), 1u);
    }
}

// The windowed evaluation agrees exactly with the full recursion over every knot.
TEST(DxfEntities, SplineEvaluationMatchesTheFullRecursion)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-10, 10), weight(0.2, 3.0);
    for (int degree = 1; degree <= 5; ++degree) {
        const int controls = degree + 4;
        std::vector<double> knots, weights, xs, ys;
        for (int i = 0; i < controls + degree + 1; ++i)
            knots.push_back(i < degree + 1 ? 0.0 : (i >= controls ? 5.0 : i - degree + (i % 2) * 0.25));
        std::sort(knots.begin(), knots.end());
        for (int i = 0; i < controls; ++i) {
            xs.push_back(coordinate(random));
            ys.push_back(coordinate(random));
            weights.push_back(weight(random));
        }
        for (int k = 0; k < 100; ++k) {
            const double t = 5.0 * k / 100.0;
            const std::vector<double> basis = SplineBasis(t, degree, knots);
            double x = 0, y = 0, w = 0;
            for (int j = 0; j < controls; ++j) {
                const double b = weights[j] * basis[j];
                x += b * xs[j];
                y += b * ys[j];
                w += b;
            }
            Point p;
            ASSERT_TRUE(EvaluateSpline(t, degree, knots, weights, xs, ys, p)) << degree << " " << t;
            EXPECT_EQ(p.x, x / w) << degree << " " << t;
            EXPECT_EQ(p.y, y / w) << degree << " " << t;
        }
    }
}

TEST(DxfEntities, InsertAndBrokenEntitiesAddNothing)
{
    Read read = ReadEntities({{0, "INSERT"}, {8, "i"}, {2, "blk"}, {10, "0"}, {20, "0"}, {30, "0"},
                              {0, "INSERT"}, {8, "i"}, {10, "0"}, {20, "0"},
                              {0, "CIRCLE"}, {8, "i"}, {10, "0"}, {20, "0"}, {30, "0"},
                              {0, "POINT"}, {8, "i"}, {10, "0"}});
    EXPECT_TRUE(read.polylines.empty());
    EXPECT_TRUE(read.points.empty());
    ASSERT_EQ(read.reader.GetErrors().size(), 4u);
    EXPECT_NE(read.reader.GetErrors()[0].find(L"INSERT BLOCK NOT IMPLEMENTED"), std::wstring::npos);
    EXPECT_NE(read.reader.GetErrors()[1].find(L"Insert Block Error"), std::wstring::npos);
    EXPECT_NE(read.reader.GetErrors()[2].find(L"Circle error"), std::wstring::npos);
    EXPECT_NE(read.reader.GetErrors()[3].find(L"Point error"), std::wstring::npos);
}

}  // namespace
