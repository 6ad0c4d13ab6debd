// What an inner viewport holds is drawn only within its rectangle (unless
// its overflow is visible): small drawings against figures worked out by
// hand, and a seeded family of shapes in nested viewports against GEOS's
// intersection of the shape with every viewport's rectangle, both laid out
// by the tests' own reckoning.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "drawing_region_geos.h"
#include "svg_layout.h"
#include "svg_rings.h"

namespace {

constexpr double kClipPi = 3.14159265358979323846;

// A page of 200 mm square whose user unit is the millimetre.
std::string OnClipPage(const std::string& body)
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )svg"
           R"svg(width="200mm" height="200mm" viewBox="0 0 200 200">)svg" +
           body + "</svg>";
}

struct ClipCase {
    const char* name;
    std::string body;
    std::vector<double> areas;  // each ring's, in mm², ascending
    struct {
        double x0, y0, x1, y1;
    } box;  // the rings' box in the page's frame, Y down
};

TEST(SvgViewportClip, ShapesShowOnlyWithinTheirViewports)
{
    const std::vector<ClipCase> cases = {
        {"a rectangle across the edge keeps its part within",
         R"svg(<svg x="10" y="10" width="50" height="40"><rect x="30" y="-10" width="40" height="30"/></svg>)svg",
         {400},
         {40, 10, 60, 30}},
        {"shapes wholly outside are left out",
         R"svg(<svg x="10" y="10" width="50" height="40"><rect x="60" y="0" width="10" height="10"/>)svg"
         R"svg(<circle cx="-20" cy="20" r="5"/></svg>)svg",
         {},
         {0, 0, 0, 0}},
        {"overflow visible clips nothing",
         R"svg(<svg x="10" y="10" width="50" height="40" overflow="visible">)svg"
         R"svg(<rect x="30" y="-10" width="40" height="30"/></svg>)svg",
         {1200},
         {40, 0, 80, 30}},
        {"overflow auto in a style clips nothing",
         R"svg(<svg x="10" y="10" width="50" height="40" style="fill:red; overflow: auto">)svg"
         R"svg(<rect x="30" y="-10" width="40" height="30"/></svg>)svg",
         {1200},
         {40, 0, 80, 30}},
        {"a group's overflow is not the viewport's",
         R"svg(<g overflow="visible"><svg x="10" y="10" width="50" height="40">)svg"
         R"svg(<rect x="30" y="-10" width="40" height="30"/></svg></g>)svg",
         {400},
         {40, 10, 60, 30}},
        {"nested viewports intersect",
         R"svg(<svg x="10" y="10" width="100" height="100"><svg x="50" y="-20" width="100" height="60">)svg"
         R"svg(<rect x="-100" y="-100" width="1000" height="1000"/></svg></svg>)svg",
         {2000},
         {60, 10, 110, 50}},
        {"an inner viewport shown whole is still within its parent",
         R"svg(<svg x="10" y="10" width="100" height="100">)svg"
         R"svg(<svg x="50" y="-20" width="100" height="60" overflow="visible">)svg"
         R"svg(<rect x="-100" y="-100" width="1000" height="1000"/></svg></svg>)svg",
         {10000},
         {10, 10, 110, 110}},
        {"an svg drawn by a use takes the use's size",
         R"svg(<defs><svg id="v" width="30" height="30">)svg"
         R"svg(<rect x="-10" y="-10" width="100" height="100"/></svg></defs>)svg"
         R"svg(<use xlink:href="#v" x="20" y="30" width="40" height="25"/>)svg",
         {1000},
         {20, 30, 60, 55}},
        {"a symbol drawn by a use cuts a circle in half",
         R"svg(<defs><symbol id="s" viewBox="0 0 10 10"><circle cx="10" cy="5" r="5"/></symbol></defs>)svg"
         R"svg(<use href="#s" x="0" y="100" width="20" height="20"/>)svg",
         {50 * kClipPi},
         {10, 100, 20, 120}},
        {"a viewBox under a transform clips where the viewport is turned to",
         R"svg(<svg x="0" y="0" width="40" height="20" viewBox="0 0 20 10" )svg"
         R"svg(transform="translate(100 100) rotate(90)">)svg"
         R"svg(<rect x="-5" y="-5" width="30" height="10"/></svg>)svg",
         {400},
         {90, 100, 100, 140}},
        {"an outline and its hole are cut alike",
         R"svg(<svg x="0" y="0" width="25" height="100"><path d="M0 0H40V40H0Z M10 10H30V30H10Z"/></svg>)svg",
         {300, 1000},
         {0, 0, 25, 40}},
        {"a sliced viewBox shows only the viewport",
         R"svg(<svg x="100" y="0" width="20" height="40" viewBox="0 0 10 10" preserveAspectRatio="xMidYMid slice">)svg"
         R"svg(<rect x="0" y="0" width="10" height="10"/></svg>)svg",
         {800},
         {100, 0, 120, 40}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const svgtest::Reading r = svgtest::ReadInPageFrame(OnClipPage(c.body), 200);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.leftOut.unread.empty());
        EXPECT_EQ(r.leftOut.flat, 0u);
        std::vector<double> areas;
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const svgtest::Ring& ring : r.rings) {
            areas.push_back(ring.area);
            for (const Point& p : ring.corners) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-3 * c.areas[i]);  // a circle's chords
        if (areas.empty())
            continue;
        // A point where an edge is cut lies on the clipping's grid, 2^-22 in.
        constexpr double kGrid = 25.4 / 4194304;
        EXPECT_NEAR(x0, c.box.x0, kGrid);
        EXPECT_NEAR(y0, c.box.y0, kGrid);
        EXPECT_NEAR(x1, c.box.x1, kGrid);
        EXPECT_NEAR(y1, c.box.y1, kGrid);
    }
}

TEST(SvgViewportClip, FarFromTheOriginTheCutKeepsItsSize)
{
    // A viewport a thousand kilometres out, and the shape across its edge:
    // the part within is 20 by 20 mm, its corners where the edges cross.
    for (const double far : {1e6, 1e9}) {
        SCOPED_TRACE(far);
        std::vector<CPolyline> closed, open;
        ASSERT_TRUE(ReadSvgText(OnClipPage(fmt::format(R"svg(<svg x="{0}" y="{0}" width="50" height="40">)svg"
                                                       R"svg(<rect x="30" y="-10" width="40" height="30"/></svg>)svg",
                                                       far)),
                                closed, open, nullptr, nullptr));
        ASSERT_EQ(closed.size(), 1u);
        // Measured from its first corner, in mm, Y down.
        const Point origin = closed[0].First();
        double twice = 0, x0 = HUGE_VAL, y0 = HUGE_VAL;
        for (int i = 0; i + 1 < closed[0].Size(); ++i) {
            const Point& a = closed[0].At(i);
            const Point& b = closed[0].At(i + 1);
            twice += ((a.x - origin.x) * (b.y - origin.y) - (b.x - origin.x) * (a.y - origin.y)) * 25.4 * 25.4;
            x0 = std::min(x0, a.x * 25.4);
            y0 = std::min(y0, 200 - a.y * 25.4);
        }
        // The grid the cut falls on, 2^-22 in, and the doubles' own step out there.
        const double step = 25.4 / 4194304 + 4 * std::nextafter(far, HUGE_VAL) - 4 * far;
        EXPECT_NEAR(std::fabs(twice) / 2, 400, 100 * step);
        EXPECT_NEAR(x0, far + 30, step);
        EXPECT_NEAR(y0, far, step);
    }
}

// Open lines in the page's frame (mm, Y down), each with its length.
std::vector<double> OpenLengths(const std::string& body)
{
    std::vector<CPolyline> closed, open;
    EXPECT_TRUE(ReadSvgText(OnClipPage(body), closed, open, nullptr, nullptr));
    EXPECT_TRUE(closed.empty());
    std::vector<double> lengths;
    for (const CPolyline& line : open) {
        double length = 0;
        for (int i = 1; i < line.Size(); ++i)
            length += line.At(i).DistanceXY(line.At(i - 1)) * 25.4;
        lengths.push_back(length);
    }
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

TEST(SvgViewportClip, OpenLinesAreCutToTheirViewports)
{
    // A line across: the part within, 50 mm.
    const std::vector<double> across =
        OpenLengths(R"svg(<svg width="50" height="50"><path d="M-10 25 L80 25" fill="none" stroke="black"/></svg>)svg");
    ASSERT_EQ(across.size(), 1u);
    constexpr double kGrid = 25.4 / 4194304;  // where an edge is cut
    EXPECT_NEAR(across[0], 50, 2 * kGrid);
    // Out, in, out and in again: two pieces of 20 + 40 and 40 + 20 mm.
    const std::vector<double> twice =
        OpenLengths(R"svg(<svg width="50" height="50">)svg"
                    R"svg(<polyline points="-10,10 20,10 20,70 30,70 30,10 60,10" fill="none"/></svg>)svg");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_NEAR(twice[0], 60, 2 * kGrid);
    EXPECT_NEAR(twice[1], 60, 2 * kGrid);
    EXPECT_TRUE(OpenLengths(R"svg(<svg width="50" height="50"><path d="M60 0 L90 40" fill="none"/></svg>)svg").empty());
}

// --- A seeded family: a rectangle or a circle in one to three nested
// viewports (inner <svg> of any place, size, viewBox, aspect and transform,
// or a symbol drawn by a <use>), some of them showing their overflow.

class ClipFamily {
public:
    explicit ClipFamily(unsigned seed) : random_(seed) {}
    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

private:
    std::mt19937 random_;
};

struct ClipFamilyCase {
    std::string svg;
    std::vector<Point> shape;  // the whole shape on the page, mm
    bool curved = false;
    std::vector<std::vector<Point>> clips;  // the rectangles that clip it, on the page
};

std::string AspectOf(ClipFamily& g, std::string& align, std::string& meetOrSlice)
{
    static const char* const kAligns[] = {"xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid", "xMidYMid",
                                          "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
    align = "xMidYMid";
    meetOrSlice = "meet";
    const int kind = g.Pick(4);
    if (kind == 0)
        return "";
    if (kind == 1) {
        align = "none";
        return R"svg( preserveAspectRatio="none")svg";
    }
    align = kAligns[g.Pick(9)];
    meetOrSlice = kind == 2 ? "meet" : "slice";
    return fmt::format(R"svg( preserveAspectRatio="{} {}")svg", align, meetOrSlice);
}

ClipFamilyCase MakeClipCase(ClipFamily& g)
{
    ClipFamilyCase c;
    svgtest::Affine toPage;  // the current user space on the page
    svgtest::Box frame{0, 0, 200, 200};
    std::string open, close, symbol;
    const int depth = 1 + g.Pick(3);
    for (int level = 0; level < depth; ++level) {
        const svgtest::Box element{frame.x + g.Uniform(-0.2, 0.7) * frame.w, frame.y + g.Uniform(-0.2, 0.7) * frame.h,
                                   g.Uniform(0.2, 0.9) * frame.w, g.Uniform(0.2, 0.9) * frame.h};
        const bool shown = g.Chance(0.15);
        const bool byUse = level == depth - 1 && g.Chance(0.3);
        // Its own transform, applied after its place and size (SVG 2 lets an inner svg have one).
        svgtest::Affine turn;
        std::string transform;
        if (!byUse && g.Chance(0.35)) {
            const double angle = g.Uniform(-180, 180), tx = g.Uniform(-30, 30), ty = g.Uniform(-30, 30),
                         scale = g.Uniform(0.5, 1.5);
            const double cx = element.x + element.w / 2, cy = element.y + element.h / 2;
            // About the viewport's middle, so that it stays in view.
            turn = svgtest::Then(
                svgtest::Translation(cx + tx, cy + ty),
                svgtest::Then(svgtest::Rotation(angle),
                              svgtest::Then(svgtest::Scaling(scale, scale), svgtest::Translation(-cx, -cy))));
            transform = fmt::format(R"svg( transform="translate({} {}) rotate({}) scale({}) translate({} {})")svg",
                                    cx + tx, cy + ty, angle, scale, -cx, -cy);
        }
        const svgtest::Affine parent = svgtest::Then(toPage, turn);
        if (!shown) {
            std::vector<Point> quad;
            for (const Point& p :
                 {Point(element.x, element.y, 0), Point(element.x + element.w, element.y, 0),
                  Point(element.x + element.w, element.y + element.h, 0), Point(element.x, element.y + element.h, 0)})
                quad.push_back(parent.Apply(p));
            c.clips.push_back(std::move(quad));
        }
        std::string viewBox, align = "none", meetOrSlice;
        svgtest::Box inner{0, 0, element.w, element.h};
        svgtest::Affine layout = svgtest::Translation(element.x, element.y);
        if (g.Chance(0.6)) {
            inner = {g.Uniform(-50, 50), g.Uniform(-50, 50), g.Uniform(10, 150), g.Uniform(10, 150)};
            const std::string aspect = AspectOf(g, align, meetOrSlice);
            viewBox = fmt::format(R"svg( viewBox="{} {} {} {}"{})svg", inner.x, inner.y, inner.w, inner.h, aspect);
            layout = svgtest::ViewportTransform(inner, element, align, meetOrSlice);
        }
        toPage = svgtest::Then(parent, layout);
        frame = inner;
        const char* const overflow =
            shown ? (g.Chance(0.5) ? R"svg( overflow="visible")svg" : R"svg( style="overflow:auto")svg") : "";
        if (byUse) {
            open += fmt::format(R"svg(<use href="#s" x="{}" y="{}" width="{}" height="{}"/>)svg", element.x, element.y,
                                element.w, element.h);
            symbol = fmt::format(R"svg(<symbol id="s"{}{}>)svg", viewBox, overflow);
        } else {
            open += fmt::format(R"svg(<svg x="{}" y="{}" width="{}" height="{}"{}{}{}>)svg", element.x, element.y,
                                element.w, element.h, viewBox, transform, overflow);
            close += "</svg>";
        }
    }
    // The shape, somewhere about the innermost frame: within it, across
    // its edge or beyond it.
    std::string shape;
    std::vector<Point> local;
    if (g.Chance(0.5)) {
        const double x = frame.x + g.Uniform(-0.5, 1.1) * frame.w, y = frame.y + g.Uniform(-0.5, 1.1) * frame.h,
                     w = g.Uniform(0.05, 0.9) * frame.w, h = g.Uniform(0.05, 0.9) * frame.h;
        shape = fmt::format(R"svg(<rect x="{}" y="{}" width="{}" height="{}"/>)svg", x, y, w, h);
        local = {Point(x, y, 0), Point(x + w, y, 0), Point(x + w, y + h, 0), Point(x, y + h, 0)};
    } else {
        const double cx = frame.x + g.Uniform(-0.3, 1.3) * frame.w, cy = frame.y + g.Uniform(-0.3, 1.3) * frame.h,
                     r = g.Uniform(0.05, 0.6) * std::min(frame.w, frame.h);
        shape = fmt::format(R"svg(<circle cx="{}" cy="{}" r="{}"/>)svg", cx, cy, r);
        c.curved = true;
        constexpr int kSides = 4096;
        for (int i = 0; i < kSides; ++i) {
            const double a = 2 * kClipPi * i / kSides;
            local.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
        }
    }
    for (const Point& p : local)
        c.shape.push_back(toPage.Apply(p));
    if (symbol.empty())
        c.svg = OnClipPage(open + shape + close);
    else
        c.svg = OnClipPage(open + close + symbol + shape + "</symbol>");
    return c;
}

namespace clipgeos = drawing_region::region_detail;

clipgeos::Geometry GeosPolygon(clipgeos::GeosContext& geos, const std::vector<Point>& points)
{
    std::vector<std::pair<double, double>> ring;
    for (const Point& p : points)
        ring.emplace_back(p.x, p.y);
    ring.push_back(ring.front());
    GEOSGeometry* shell =
        geos.Check(GEOSGeom_createLinearRing_r(geos.h, clipgeos::Sequence(geos, ring)), "make a ring");
    return clipgeos::Geometry(geos.Check(GEOSGeom_createPolygon_r(geos.h, shell, nullptr, 0), "make a polygon"),
                              clipgeos::GeometryDeleter{geos.h});
}

double GeosArea(clipgeos::GeosContext& geos, const GEOSGeometry* g)
{
    double area = 0;
    GEOSArea_r(geos.h, g, &area);
    return area;
}

TEST(SvgViewportClip, EveryShapeShowsWhereItsViewportsMeetIt)
{
    ClipFamily family(20261218);
    clipgeos::GeosContext geos;
    int inside = 0, cut = 0, outside = 0;
    for (int n = 0; n < 300; ++n) {
        const ClipFamilyCase c = MakeClipCase(family);
        SCOPED_TRACE(c.svg);
        const svgtest::Reading r = svgtest::ReadInPageFrame(c.svg, 200);
        ASSERT_TRUE(r.ok);
        clipgeos::Geometry expected = GeosPolygon(geos, c.shape);
        const double whole = GeosArea(geos, expected.get());
        for (const std::vector<Point>& quad : c.clips) {
            const clipgeos::Geometry clip = GeosPolygon(geos, quad);
            expected =
                clipgeos::Geometry(geos.Check(GEOSIntersection_r(geos.h, expected.get(), clip.get()), "intersect"),
                                   clipgeos::GeometryDeleter{geos.h});
        }
        const double area = GeosArea(geos, expected.get());
        // A circle's chords stray up to 0.005 px (1.8 um) from it, a cut
        // side by the clipping's grid (6 nm): that along the whole outline
        // bounds the difference; a piece smaller may go either way.
        double perimeter = 0;
        GEOSLength_r(geos.h, GeosPolygon(geos, c.shape).get(), &perimeter);
        const double tolerance = perimeter * (c.curved ? 0.002 : 1e-5) + 1e-9;
        if (r.rings.empty()) {
            ++outside;
            EXPECT_LE(area, tolerance);
            continue;
        }
        (area >= whole - tolerance ? inside : cut) += 1;
        // A convex shape within convex viewports shows as one piece.
        ASSERT_EQ(r.rings.size(), 1u);
        const clipgeos::Geometry read = GeosPolygon(geos, r.rings[0].corners);
        EXPECT_NEAR(GeosArea(geos, read.get()), area, tolerance);
        const clipgeos::Geometry apart(geos.Check(GEOSSymDifference_r(geos.h, read.get(), expected.get()), "compare"),
                                       clipgeos::GeometryDeleter{geos.h});
        EXPECT_LE(GeosArea(geos, apart.get()), 2 * tolerance);
    }
    // The family reaches every way a shape can lie.
    EXPECT_GT(inside, 0);
    EXPECT_GT(cut, 0);
    EXPECT_GT(outside, 0);
}

}  // namespace
