/*
 * Checks a model that holds a flat region as spans along the rows and columns of a grid and traces
 * them into closed outlines. The small tests compare spans or outline points with values worked
 * out by hand. The larger ones fill both directions with the cross-sections of shapes, may invert
 * or grow the region, trace it, and test many points of the outlines against an exact description
 * of the same shapes. Outer boundaries come back clockwise in the second list, holes
 * counter-clockwise in the first.
 */
#include "bv/areamodel.h"

#include "bv/Exception.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "region_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <numbers>

namespace {


struct Disc
{
    double x, y, r;
};

// Signed distance bound to the union of discs: negative inside, and never larger
// in magnitude than the true distance to its boundary.
double Depth(const std::vector<Disc>& discs, double x, double y)
{
    // An empty list leaves infinity, so every point counts as outside. Where discs overlap, the
    // true boundary can lie further off than either circle, which is why the inside value is only
    // a bound.
    double f = std::numeric_limits<double>::infinity();
    for (const Disc& d : discs)
        f = std::min(f, std::hypot(x - d.x, y - d.y) - d.r);
    return f;
}

// Fills rows and columns with the cross-sections of the discs, the way the
// cutter-location net hands its fibres over: overlapping, in any order.
void AddDiscs(area_model& model, const std::vector<Disc>& discs)
{
    for (int i = 0; i < model.RowCount(); ++i) {
        const double y = model.y0 + i * model.step;
        for (const Disc& d : discs)
            if (std::fabs(y - d.y) <= d.r) {
                // Half the chord at this height: a disc of radius 2 cut 1 away from its centre
                // gives sqrt(3), about 1.73. The test above keeps the root's argument from going
                // negative, and a line that just touches the disc adds a span of length zero.
                const double w = std::sqrt(d.r * d.r - (y - d.y) * (y - d.y));
                model.AddRowSpan(i, d.x - w, d.x + w);
            }
    }
    for (int j = 0; j < model.ColumnCount(); ++j) {
        const double x = model.x0 + j * model.step;
        for (const Disc& d : discs)
            if (std::fabs(x - d.x) <= d.r) {
                const double w = std::sqrt(d.r * d.r - (x - d.x) * (x - d.x));
                model.AddColumnSpan(j, d.y - w, d.y + w);
            }
    }
}

std::vector<Disc> RandomDiscs(std::mt19937& rng, int n, double size)
{
    std::uniform_real_distribution<double> radius(0.5, 2.0);
    std::vector<Disc> discs;
    for (int i = 0; i < n; ++i) {
        const double r = radius(rng);
        // Keeps each disc at least 1 inside the square from 0 to size, so clamping at the range's
        // edge does not alter it. The size must be at least 2r + 2, at most 6 here, or the
        // distribution's bounds would cross.
        std::uniform_real_distribution<double> centre(r + 1.0, size - r - 1.0);
        const double x = centre(rng);
        discs.push_back({x, centre(rng), r});
    }
    return discs;
}

region_oracle::Ring RingOf(const CPolyline& outline)
{
    region_oracle::Ring ring;
    for (int i = 0; i < outline.Size(); ++i)
        ring.emplace_back(outline.At(i).x, outline.At(i).y);
    return ring;
}

// Shoelace sum, positive for counter-clockwise outlines: the unit square (0,0), (1,0), (1,1),
// (0,1) adds up 0 + 1 + 1 + 0 and gives 1. An outline that repeats its first point at the end
// gains only a zero term, and an empty one gives 0.
double SignedArea(const CPolyline& outline)
{
    double a = 0.0;
    for (int i = 0, n = outline.Size(); i < n; ++i) {
        const Point& p = outline.At(i);
        const Point& q = outline.At((i + 1) % n);
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

struct Contours
{
    std::vector<CPolyline> first; // counter-clockwise
    std::vector<CPolyline> second; // clockwise or flat

    // Both lists go in together because the even-odd test ignores direction: a point in a hole
    // lies within the outer ring and the hole's ring, two in all, and so counts as outside.
    std::vector<region_oracle::Ring> Rings() const
    {
        std::vector<region_oracle::Ring> rings;
        for (const auto* list : {&first, &second})
            for (const CPolyline& outline : *list)
                rings.push_back(RingOf(outline));
        return rings;
    }
};

// Takes the model by non-const reference because tracing marks the span ends it has visited. A
// failed trace is recorded by EXPECT, as ASSERT would need a function returning void.
Contours Trace(area_model& model)
{
    Contours c;
    EXPECT_TRUE(model.GetContours(c.first, c.second));
    return c;
}

std::vector<std::pair<double, double>> Spans(const std::vector<span>& line)
{
    std::vector<std::pair<double, double>> out;
    for (const span& sp : line)
        out.emplace_back(sp.s, sp.e);
    return out;
}

using SpanList = std::vector<std::pair<double, double>>;

// Rows 0..n-1 and columns 0..n-1 at unit spacing from the origin: range [0, n - 1].
area_model UnitGrid(int n)
{
    area_model model;
    model.Init(0.0, 0.0, n, n, 1.0);
    return model;
}

} // namespace

TEST(AreaModel, SpansMergeWhenTheyTouchOrOverlap)
{
    // The second case leaves a gap of 0.000001, which has to survive. In the third, (0,1) and
    // (0.5,3) join to (0,3), (2,2.5) lies inside and must not pull the end back, and (5,6) stays
    // apart though it came first. The last shows that equal zero-length spans collapse to one.
    const struct {
        SpanList in;
        SpanList merged;
    } cases[] = {
        {{{0, 1}, {1, 2}}, {{0, 2}}},
        {{{0, 1}, {1.000001, 2}}, {{0, 1}, {1.000001, 2}}},
        {{{5, 6}, {0, 1}, {0.5, 3}, {2, 2.5}}, {{0, 3}, {5, 6}}},
        {{{4, 4}, {4, 4}}, {{4, 4}}},
    };
    for (const auto& c : cases) {
        area_model model = UnitGrid(11);
        for (const auto& [s, e] : c.in)
            model.AddRowSpan(3, s, e);
        model.SortAndMerge();
        EXPECT_EQ(Spans(model.rows[3]), c.merged);
        for (const span& sp : model.rows[3]) {
            EXPECT_EQ(sp.line, 3u);
            EXPECT_EQ(sp.coord, 3.0f);
        }
    }
}

TEST(AreaModel, SpansAreClampedToTheRange)
{
    area_model model = UnitGrid(11); // x and y range [0, 10]
    model.AddRowSpan(0, -5, 3);
    model.AddRowSpan(0, 8, 20);
    model.AddColumnSpan(2, -1, 11);
    // No merge has been asked for yet, so the clamping is done as a span is added: (-5,3) is
    // stored as (0,3) and (8,20) as (8,10).
    EXPECT_EQ(Spans(model.rows[0]), (SpanList{{0, 3}, {8, 10}}));
    EXPECT_EQ(Spans(model.columns[2]), (SpanList{{0, 10}}));
    // A disc wholly beyond the range leaves nothing behind, and growing the
    // model afterwards still works.
    model.StampDisc(30, 5, 1);
    model.SortAndMerge();
    EXPECT_TRUE(model.rows[5].empty());
    model.Offset(1.5);
    EXPECT_FALSE(model.rows[1].empty());
}

TEST(AreaModel, InvertTakesTheComplementWithinTheRange)
{
    area_model model = UnitGrid(11);
    model.AddRowSpan(1, 0, 10);
    model.AddRowSpan(2, 2, 3);
    model.AddRowSpan(2, 3, 4); // touching: merged first, so no zero-length gap
    model.AddRowSpan(3, 0, 2);
    model.AddColumnSpan(0, 4, 10);
    // A row without spans turns into the whole range and a fully covered one into nothing. Spans
    // that touch an end of the range leave no zero-length piece there: row 3 goes from (0,2) to
    // (2,10) alone.
    model.Invert();
    EXPECT_EQ(Spans(model.rows[0]), (SpanList{{0, 10}}));
    EXPECT_TRUE(model.rows[1].empty());
    EXPECT_EQ(Spans(model.rows[2]), (SpanList{{0, 2}, {4, 10}}));
    EXPECT_EQ(Spans(model.rows[3]), (SpanList{{2, 10}}));
    EXPECT_EQ(Spans(model.columns[0]), (SpanList{{0, 4}}));
    EXPECT_EQ(Spans(model.columns[1]), (SpanList{{0, 10}}));
}

TEST(AreaModel, AddFrameOutlinesTheRange)
{
    area_model single;
    single.InitRows(1, 9, 1, 0.5, 0);
    single.AddFrame();
    EXPECT_EQ(Spans(single.rows[0]), (SpanList{{1, 9}}));

    area_model model = UnitGrid(4);
    model.AddFrame();
    EXPECT_EQ(Spans(model.rows[0]), (SpanList{{0, 3}}));
    // Inner rows meet the frame only at its two sides, as zero-length spans.
    EXPECT_EQ(Spans(model.rows[1]), (SpanList{{0, 0}, {3, 3}}));
    EXPECT_EQ(Spans(model.rows[3]), (SpanList{{0, 3}}));
    EXPECT_TRUE(model.columns[1].empty());

    area_model empty;
    empty.AddFrame();
    EXPECT_TRUE(empty.rows.empty());
}

TEST(AreaModel, StampDiscReachesRowsWithinTheRadius)
{
    area_model model = UnitGrid(21);
    model.StampDisc(10, 5, 2);
    // Rows 3 and 7 are exactly 2 from the centre and get a single point; row 4 is 1 away and
    // reaches 10 + sqrt(3); rows 2 and 8 are 3 away.
    EXPECT_EQ(Spans(model.rows[5]), (SpanList{{8, 12}}));
    EXPECT_EQ(Spans(model.rows[3]), (SpanList{{10, 10}}));
    EXPECT_EQ(Spans(model.rows[7]), (SpanList{{10, 10}}));
    EXPECT_TRUE(model.rows[2].empty());
    EXPECT_TRUE(model.rows[8].empty());
    ASSERT_EQ(model.rows[4].size(), 1u);
    EXPECT_NEAR(model.rows[4][0].e, 10 + std::sqrt(3.0), 1e-12);
    EXPECT_EQ(Spans(model.columns[10]), (SpanList{{3, 7}}));
    EXPECT_EQ(Spans(model.columns[12]), (SpanList{{5, 5}}));
    EXPECT_TRUE(model.columns[13].empty());

    // Far outside the model: no line is reached, and no index overflows.
    model.StampDisc(1e300, -1e300, 5);
    model.StampDisc(0, 0, 1e300);
    EXPECT_EQ(model.rows[0].size(), 1u);
}

TEST(AreaModel, NonFiniteInputIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    area_model model = UnitGrid(5);
    EXPECT_THROW(model.AddRowSpan(0, nan, 1), bv::Exception);
    EXPECT_THROW(model.AddColumnSpan(0, 0, inf), bv::Exception);
    EXPECT_THROW(model.StampDisc(nan, 1, 1), bv::Exception);
    EXPECT_THROW(model.StampDisc(1, 1, inf), bv::Exception);
    EXPECT_THROW(model.Offset(nan), bv::Exception);
    EXPECT_THROW(model.Init(0, 0, 5, 5, inf), bv::Exception);
    EXPECT_THROW(model.Init(0, 0, -1, 5, 1), bv::Exception);
    // A refused call leaves the model as it was: no span was stored, and the two failed Init calls
    // kept the 5 rows.
    EXPECT_TRUE(model.rows[0].empty());
    EXPECT_EQ(model.RowCount(), 5);
}

TEST(AreaModel, ValidityAndTheNameTheRoughingCodeUses)
{
    area_model model;
    EXPECT_FALSE(model.IsValid());
    model.Init(0, 0, 3, 3, 0.25);
    EXPECT_TRUE(model.IsValid());
    model.AddRowSpan(1, 0.1, 0.3);
    std::vector<CPolyline> first, second;
    iarea_model& base = model;
    EXPECT_TRUE(base.GetPolylines(first, second));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.size(), 1u);
}

TEST(AreaModel, SingleSpanTracesToAFlatOutline)
{
    area_model model = UnitGrid(11);
    model.AddRowSpan(4, 2.5, 6.5);
    const Contours c = Trace(model);
    EXPECT_TRUE(c.first.empty());
    ASSERT_EQ(c.second.size(), 1u);
    // The walk goes out along the span and back, so the three points enclose no area, and a flat
    // outline belongs to the second list.
    const CPolyline& outline = c.second[0];
    ASSERT_EQ(outline.Size(), 3);
    EXPECT_EQ(outline.At(0).x, 2.5);
    EXPECT_EQ(outline.At(1).x, 6.5);
    EXPECT_EQ(outline.At(2).x, 2.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outline.At(i).y, 4.0);
    // Tracing again gives the same outline: the visited flags are cleared.
    EXPECT_EQ(Trace(model).second.size(), 1u);
}

TEST(AreaModel, BlockTracesClockwiseThroughColumnEnds)
{
    // Covered from x 1.5 to 4.5 on rows 1 to 3, and on the columns crossing it.
    area_model model = UnitGrid(7);
    for (int i = 1; i <= 3; ++i)
        model.AddRowSpan(i, 1.5, 4.5);
    for (int j = 2; j <= 4; ++j)
        model.AddColumnSpan(j, 1, 3);
    // The walk climbs the left ends, crosses the top by columns 2 and 3, descends the right ends
    // and returns by columns 4 and 3. Column 4 is passed over on top and column 2 below.
    const Contours c = Trace(model);
    EXPECT_TRUE(c.first.empty());
    ASSERT_EQ(c.second.size(), 1u);
    const CPolyline& outline = c.second[0];
    // Between two row ends the walk passes the columns from the first end's side
    // up to, not including, the last column before the second end.
    const std::vector<std::pair<double, double>> expected = {
        {1.5, 1}, {1.5, 2}, {1.5, 3}, {2, 3}, {3, 3}, {4.5, 3},
        {4.5, 2}, {4.5, 1}, {4, 1}, {3, 1}, {1.5, 1}};
    EXPECT_EQ(RingOf(outline), expected);
    EXPECT_EQ(outline.Orientation(), -1);

    // Without columns only the row ends are left.
    area_model rowsOnly;
    rowsOnly.InitRows(0, 6, 7, 1, 0);
    for (int i = 1; i <= 3; ++i)
        rowsOnly.AddRowSpan(i, 1.5, 4.5);
    const Contours r = Trace(rowsOnly);
    ASSERT_EQ(r.second.size(), 1u);
    // Three rows with two ends each, plus the repeated start, make 7 points.
    EXPECT_EQ(r.second[0].Size(), 7);
}

TEST(AreaModel, AnnulusTracesToAnOuterAndAHole)
{
    const double step = 0.1;
    const double outer = 4.0, inner = 2.0;
    area_model model;
    model.Init(0, 0, 101, 101, step);
    // The ring is centred in the square, so the same code serves rows and columns. The line at 5
    // crosses the hole and gets (1,3) and (7,9); the line at 8, 3 from the centre, misses it and
    // gets one span of half-width sqrt(7).
    auto addRing = [&](bool rows) {
        const int n = rows ? model.RowCount() : model.ColumnCount();
        for (int i = 0; i < n; ++i) {
            const double d = std::fabs(i * step - 5.0);
            if (d > outer)
                continue;
            const double wo = std::sqrt(outer * outer - d * d);
            auto add = [&](double s, double e) { rows ? model.AddRowSpan(i, s, e) : model.AddColumnSpan(i, s, e); };
            if (d < inner) {
                const double wi = std::sqrt(inner * inner - d * d);
                add(5 - wo, 5 - wi);
                add(5 + wi, 5 + wo);
            } else {
                add(5 - wo, 5 + wo);
            }
        }
    };
    addRing(true);
    addRing(false);
    const Contours c = Trace(model);
    ASSERT_EQ(c.first.size(), 1u);
    ASSERT_EQ(c.second.size(), 1u);
    const double outerArea = -SignedArea(c.second[0]);
    const double holeArea = SignedArea(c.first[0]);
    // The error allowed is a band two steps wide along the circle, 0.2 times the circumference:
    // about 5 on an area of about 50 for the outer one.
    EXPECT_NEAR(outerArea, std::numbers::pi * outer * outer, 2 * step * 2 * std::numbers::pi * outer);
    EXPECT_NEAR(holeArea, std::numbers::pi * inner * inner, 2 * step * 2 * std::numbers::pi * inner);
    for (const CPolyline* outline : {&c.first[0], &c.second[0]}) {
        const Point& a = outline->At(0);
        const Point& b = outline->At(outline->Size() - 1);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
}

namespace {

// Traced outlines against the exact region, at every point of a fine grid that
// lies more than a margin from the region's boundary and from the range's edge.
template <class InRegion>
void ExpectOutlinesMatch(const Contours& c, const area_model& model, double margin, InRegion inRegion)
{
    const std::vector<region_oracle::Ring> rings = c.Rings();
    int checked = 0;
    for (double y = model.yMin + margin; y < model.yMax - margin; y += 0.37 * model.step)
        for (double x = model.xMin + margin; x < model.xMax - margin; x += 0.37 * model.step) {
            const int expected = inRegion(x, y); // -1: too near the boundary
            if (expected < 0)
                continue;
            ++checked;
            ASSERT_EQ(region_oracle::InsideEvenOdd(rings, x, y), expected == 1) << x << ", " << y;
        }
    // Guards against a margin that skips nearly every point and lets the test pass without
    // checking.
    EXPECT_GT(checked, 1000);
}

} // namespace

TEST(AreaModel, RandomDiscsTraceToTheirUnion)
{
    std::mt19937 rng(6);
    for (int trial = 0; trial < 8; ++trial) {
        const double step = 0.1 + 0.05 * trial;
        const double size = 20.0;
        const std::vector<Disc> discs = RandomDiscs(rng, 3 + 2 * trial, size);
        area_model model;
        // When the step does not divide the size, the last line falls short of it: 0.45 gives 45
        // lines ending at 19.8. The discs end at 19 or before, so they still fit.
        const int n = static_cast<int>(size / step) + 1;
        model.Init(0, 0, n, n, step);
        AddDiscs(model, discs);
        const Contours c = Trace(model);
        const double margin = 2 * step;
        ExpectOutlinesMatch(c, model, margin, [&](double x, double y) {
            const double f = Depth(discs, x, y);
            // Depth never overstates the distance, so a value beyond the margin proves that the
            // point is far enough from the boundary to be judged.
            return std::fabs(f) <= margin ? -1 : (f < 0 ? 1 : 0);
        });
        // Outer boundaries clockwise, holes counter-clockwise: net area adds up.
        double area = 0.0, perimeter = 0.0;
        for (const CPolyline& o : c.second)
            area -= SignedArea(o);
        for (const CPolyline& o : c.first)
            area -= SignedArea(o);
        // Adds whole circles, including arcs hidden inside other discs, so this is at least the
        // length of the union's boundary.
        for (const Disc& d : discs)
            perimeter += 2 * std::numbers::pi * d.r;
        const double sampled = region_oracle::SampledArea(0, 0, size, size, 0.02, [&](double x, double y) {
            return Depth(discs, x, y) < 0;
        });
        EXPECT_NEAR(area, sampled, 2 * step * perimeter) << trial;
    }
}

TEST(AreaModel, InvertAndOffsetMatchTheExactRegion)
{
    std::mt19937 rng(2102);
    for (int trial = 0; trial < 4; ++trial) {
        const double step = 0.125;
        const double size = 16.0;
        const std::vector<Disc> discs = RandomDiscs(rng, 4 + trial, size);
        const int n = static_cast<int>(size / step) + 1;
        area_model base;
        base.Init(0, 0, n, n, step);
        AddDiscs(base, discs);
        const double margin = 2 * step;

        area_model inverted = base;
        inverted.Invert();
        ExpectOutlinesMatch(Trace(inverted), inverted, margin, [&](double x, double y) {
            const double f = Depth(discs, x, y);
            return std::fabs(f) <= margin ? -1 : (f < 0 ? 0 : 1);
        });

        const double r = 0.3 + 0.4 * trial;
        area_model grown = base;
        grown.Offset(r);
        ExpectOutlinesMatch(Trace(grown), grown, margin, [&](double x, double y) {
            // Growing the union by r equals growing each disc by r, so taking r off the depth
            // describes the new region. With the larger radii the discs may pass the range's edge,
            // but the points compared all lie within it.
            const double f = Depth(discs, x, y) - r;
            return std::fabs(f) <= margin ? -1 : (f < 0 ? 1 : 0);
        });
    }
}

// Rows and columns filled independently at random (as inconsistent as fibres
// of a noisy net can be): every walk must still close and every row end be reached.
TEST(AreaModel, TracingClosesOnRandomSpanSoups)
{
    std::mt19937 rng(61);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 3 + static_cast<int>(rng() % 8);
        area_model model = UnitGrid(n);
        const int count = static_cast<int>(rng() % 30);
        for (int k = 0; k < count; ++k) {
            // Starts run from -1 to n - 1.25 in quarter steps and lengths from 0 to 1.75, so spans
            // can pass the range's ends, repeat, touch or have no length. Quarters are exact in
            // binary, so touching ends are equal.
            const double s = (rng() % (4 * n)) / 4.0 - 1.0;
            const double e = s + (rng() % 8) / 4.0;
            if (rng() % 2)
                model.AddRowSpan(static_cast<int>(rng() % n), s, e);
            else
                model.AddColumnSpan(static_cast<int>(rng() % n), s, e);
        }
        if (rng() % 3 == 0)
            model.Invert();
        if (rng() % 4 == 0)
            model.Offset((rng() % 8) / 4.0 + 0.1);
        const Contours c = Trace(model);
        for (const auto* list : {&c.first, &c.second})
            for (const CPolyline& outline : *list) {
                ASSERT_GE(outline.Size(), 3);
                ASSERT_EQ(outline.At(0).x, outline.At(outline.Size() - 1).x) << trial;
                ASSERT_EQ(outline.At(0).y, outline.At(outline.Size() - 1).y) << trial;
            }
        // The flags are still set after a trace, so an unset one means that a row end was left out
        // of the outlines.
        for (const auto& row : model.rows)
            for (const span& sp : row)
                ASSERT_TRUE(sp.sVisited && sp.eVisited) << trial;
    }
}
