// SVG drawings read into polylines in inches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <fmt/format.h>

#include "brenvik/SvgImport.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "bv/BoundingBox.h"
#include "../../bv/tests/cancel_once_started.h"
#include "../../bv/tests/comma_locale.h"
#include "../../bv/tests/temp_dir.h"

namespace {

std::string Svg(const std::string& body, const std::string& size = R"(width="144" height="144")")
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + size + ">" + body + "</svg>";
}

struct Lists {
    bool ok = false;
    std::vector<CPolyline> closed, open;
};

Lists Read(const std::string& text)
{
    Lists lists;
    lists.ok = ReadSvgText(text, lists.closed, lists.open);
    return lists;
}

void ExpectPoints(const CPolyline& polyline, const std::vector<Point>& expected)
{
    ASSERT_EQ(polyline.Size(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(polyline.At(static_cast<int>(i)), expected[i]) << i;
}

TEST(SvgImport, RectanglePathStartsAndEndsOnItsFirstCorner)
{
    const Lists l = Read(Svg(R"(<path d="M0 0 L72 0 L72 36 L0 36 Z"/>)"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.closed.size(), 1u);
    EXPECT_TRUE(l.open.empty());
    // The drawing is 2 in high and its Y runs down: Y comes out as 2 in less the drawing's.
    ExpectPoints(l.closed[0], {Point(0, 2, 0), Point(1, 2, 0), Point(1, 1.5, 0), Point(0, 1.5, 0), Point(0, 2, 0)});
}

// Every element that draws an open line keeps the line's first point.
TEST(SvgImport, OpenPathsAreReadFromTheirFirstPoint)
{
    const struct {
        const char* element;
        std::vector<Point> points;
    } cases[] = {
        {R"(<path d="M0 0 L72 0"/>)", {Point(0, 2, 0), Point(1, 2, 0)}},
        {R"(<line x1="0" y1="72" x2="36" y2="0"/>)", {Point(0, 1, 0), Point(0.5, 2, 0)}},
        {R"(<polyline points="0 0 72 0 72 72"/>)", {Point(0, 2, 0), Point(1, 2, 0), Point(1, 1, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const Lists l = Read(Svg(c.element));
        ASSERT_TRUE(l.ok);
        ASSERT_GE(l.open.size(), 1u);
        ExpectPoints(l.open[0], c.points);
    }
    // Each subpath is a line of its own.
    Lists two = Read(Svg(R"(<path d="M0 0 L72 0 M0 36 l36 0"/>)"));
    ASSERT_EQ(two.open.size(), 2u);
    std::sort(two.open.begin(), two.open.end(),
              [](const CPolyline& a, const CPolyline& b) { return a.First().y > b.First().y; });
    ExpectPoints(two.open[0], {Point(0, 2, 0), Point(1, 2, 0)});
    ExpectPoints(two.open[1], {Point(0, 1.5, 0), Point(0.5, 1.5, 0)});
}

TEST(SvgImport, DuplicatesAreDroppedOnlyAmongClosedOutlines)
{
    const Lists l = Read(Svg(R"(<path d="M0 0 L72 0 L72 72 Z"/><path d="M0 0 L72 0 L72 72 Z"/>)"
                             R"(<path d="M0 0 L36 50"/><path d="M0 0 L36 50"/>)"));
    EXPECT_EQ(l.closed.size(), 1u);
    EXPECT_EQ(l.open.size(), 2u);
}

// A diamond inscribed in a square touches the square with every vertex, yet the
// square is no copy of it: both stay.
TEST(SvgImport, InscribedDiamondKeepsItsSquare)
{
    const Lists l = Read(Svg(R"(<path d="M36 0 L72 36 L36 72 L0 36 Z"/><path d="M0 0 L72 0 L72 72 L0 72 Z"/>)"));
    EXPECT_EQ(l.closed.size(), 2u);
}

TEST(SvgImport, DocumentUnitsAndTransforms)
{
    // A drawing in millimetres comes out in inches.
    const Lists mm = Read(Svg(R"(<path d="M0 0 L50.8 0 L50.8 25.4 L0 25.4 Z"/>)",
                              R"(width="50.8mm" height="25.4mm" viewBox="0 0 50.8 25.4")"));
    ASSERT_EQ(mm.closed.size(), 1u);
    const BoundingBox box = mm.closed[0].GetBoundingBox();
    EXPECT_NEAR(box.GetSize().x, 2.0, 1e-5);
    EXPECT_NEAR(box.GetSize().y, 1.0, 1e-5);
    // A group's translation and rotation apply to its paths.
    const Lists moved = Read(Svg(R"svg(<g transform="translate(72,0) rotate(90)"><path d="M0 0 L72 0"/></g>)svg"));
    ASSERT_EQ(moved.open.size(), 1u);
    ExpectPoints(moved.open[0], {Point(1, 2, 0), Point(1, 1, 0)});
}

// SVG's Y runs down the page. A mark drawn at the top of the drawing must come
// out at the top of the part, or the part is its mirror image.
TEST(SvgImport, TheDrawingIsTurnedOverAboutItsOwnHeight)
{
    struct Case {
        const char* size;
        const char* mark;  // a small square in the top left corner of the drawing
        double left, top, width, height;  // where it must come out, inches
    } cases[] = {
        {R"(width="144" height="72")", R"(<path d="M0 0 L9 0 L9 9 L0 9 Z"/>)", 0.0, 1.0, 0.125, 0.125},
        {R"(width="100mm" height="50.8mm" viewBox="0 0 100 50.8")", R"(<path d="M0 0 L25.4 0 L25.4 12.7 L0 12.7 Z"/>)",
         0.0, 2.0, 1.0, 0.5},
        // A view box that does not start at 0: its top is still the drawing's top.
        {R"(width="2in" height="1in" viewBox="10 20 2 1")", R"(<path d="M10 20 L10.5 20 L10.5 20.25 L10 20.25 Z"/>)",
         0.0, 1.0, 0.5, 0.25},
    };
    for (const Case& c : cases) {
        const Lists l = Read(Svg(c.mark, c.size));
        ASSERT_EQ(l.closed.size(), 1u) << c.size;
        const BoundingBox box = l.closed[0].GetBoundingBox();
        EXPECT_NEAR(box.min.x, c.left, 1e-5) << c.size;
        EXPECT_NEAR(box.max.y, c.top, 1e-5) << c.size;
        EXPECT_NEAR(box.GetSize().x, c.width, 1e-5) << c.size;
        EXPECT_NEAR(box.GetSize().y, c.height, 1e-5) << c.size;
    }
    // An asymmetric outline keeps its handedness: the long leg of this L runs
    // down the page from the top left, so it must run down from the top left
    // of the part, not up from the bottom.
    const Lists l = Read(Svg(R"(<path d="M0 0 L18 0 L18 54 L36 54 L36 72 L0 72 Z"/>)", R"(width="36" height="72")"));
    ASSERT_EQ(l.closed.size(), 1u);
    bool cornerAtTop = false;
    for (const Point& p : l.closed[0])
        cornerAtTop = cornerAtTop || (std::abs(p.x - 0.25) < 1e-6 && std::abs(p.y - 1.0) < 1e-6);
    EXPECT_TRUE(cornerAtTop) << "the narrow leg's top corner lies at x 0.25 in on the top edge";
}

// Coordinates beyond single precision would give infinite or undefined points: such paths are left out.
TEST(SvgImport, PathsWithHugeNumbersAreLeftOut)
{
    const Lists l = Read(Svg(R"(<path d="M35555555555555555555555e555 0 L0 36 Z"/><path d="M0 0 L72 0 L72 72 Z"/>)"
                             R"(<path d="M0 0 L1e39 5"/>)"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.closed.size(), 1u);
    EXPECT_EQ(l.closed[0].At(1), Point(1, 2, 0));
    EXPECT_TRUE(l.open.empty());
}

// Text that led the parser to read past a value or to convert a NaN to an
// integer (the sanitizer build stops at either); the drawing around it is read.
TEST(SvgImport, HostileAttributesLeaveTheRestOfTheDrawing)
{
    const std::string square = R"(<path d="M0 0 L72 0 L72 72 Z"/>)";
    const struct {
        const char* name;
        std::string body;
        std::size_t closed, open;
    } cases[] = {
        {"fill url( without its end", R"(<path fill="url(" d="M0 0 L36 0 L36 36 Z"/>)" + square, 2, 0},
        {"stroke url( at the end of a style", R"(<path style="stroke:url(#abcdefgh" d="M0 0 L36 0"/>)" + square, 1, 1},
        {"url( as the last thing in the text", square + R"(<path fill="url()", 1, 0},
        // No angle can be had from such numbers: a straight line to the arc's
        // end, which no drawing reaches: the path is left out.
        {"arc whose numbers overflow double precision", R"(<path d="M0 0 A1e308 1e308 0 1 1 1e308 -1e308"/>)" + square,
         1, 0},
        {"arc whose numbers overflow single precision", R"(<path d="M0 0 A3e38 3e38 0 1 1 3e38 -3e38"/>)" + square,
         1, 0},
        {"arc from a point past single precision", R"(<path d="M1e38 1e38 l3e38 3e38 A1 1 0 0 0 5 5"/>)" + square, 1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lists l = Read(Svg(c.body));
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.closed.size(), c.closed);
        EXPECT_EQ(l.open.size(), c.open);
    }
}

// A thousand separate outlines and a copy of each a rounding away (0.0002 mm):
// every outline is kept once. (The time it takes is measured by the
// benchmarks, not here.)
TEST(SvgImport, ManyOutlinesKeepOneOfEachNearCopy)
{
    std::string body;
    for (int i = 0; i < 1000; ++i) {
        const int x = 10 * (i % 40), y = 10 * (i / 40);
        for (const double shift : {0.0, 0.0005})
            body += fmt::format(R"(<path d="M{0} {1} C{2} {1} {2} {3} {0} {3} Z"/>)", x + shift, y, x + 6 + shift, y + 6);
    }
    const Lists l = Read(Svg(body, R"(width="400" height="400")"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.closed.size(), 1000u);
}

// A ring of `points` points about (cx, cy) as path text, in the document's
// units; every other point moved out by `wobble`.
std::string RingPath(double cx, double cy, double r, int points = 200, double wobble = 0)
{
    std::string d;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points, ri = r + (i % 2 == 1 ? wobble : 0);
        d += fmt::format("{}{} {} ", i == 0 ? "M" : "L", cx + ri * std::cos(a), cy + ri * std::sin(a));
    }
    return d + "Z";
}

// A square of side `side` at the origin with `perSide` points along each side.
std::string SquarePath(double side, int perSide)
{
    std::string d = "M0 0";
    const auto side_ = [&](double x0, double y0, double dx, double dy) {
        for (int i = 1; i <= perSide; ++i)
            d += fmt::format(" L{} {}", x0 + dx * side * i / perSide, y0 + dy * side * i / perSide);
    };
    side_(0, 0, 1, 0);
    side_(side, 0, 0, 1);
    side_(side, side, -1, 0);
    side_(0, side, 0, -1);
    return d + " Z";
}

double AreaMm2(const CPolyline& inches)
{
    double twice = 0;
    for (int i = 0; i < inches.Size(); ++i) {
        const Point& a = inches.At(i);
        const Point& b = inches.At((i + 1) % inches.Size());
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice / 2) * 25.4 * 25.4;
}

const std::string kMillimetres = R"(width="40mm" height="40mm" viewBox="0 0 40 40")";

// A copy is the same shape within the copy distance (half a micrometre): a
// ring drawn again with a wobble of a rounding, a square written in other
// points. What lies farther apart is the drawing: the two sides of the
// thinnest stroke, a square drawn again beside itself, holes of 0.01 mm at a
// pitch of 0.02. Every copy dropped, and every closed path that encloses
// nothing, is counted for the user.
TEST(SvgImport, NearCopiesAreCopiesAndCounted)
{
    const auto thinRing = [](double stroke) {
        return R"(<path d=")" + RingPath(20, 20, 10 + stroke / 2) + " " + RingPath(20, 20, 10 - stroke / 2) + R"("/>)";
    };
    const auto ringArea = [](double r) { return 100 * r * r * std::sin(2 * M_PI / 200); };
    const std::string shiftedSquare = R"(<path d="M5 5 h20 v20 h-20 Z"/><path d="M5.5 5 h20 v20 h-20 Z"/>)";
    const std::string nudgedSquare = R"(<path d="M5 5 h20 v20 h-20 Z"/><path d="M5.001 5 h20 v20 h-20 Z"/>)";
    std::string tinyHoles;
    for (int i = 0; i < 400; ++i)
        tinyHoles += fmt::format(R"(<path d="M{} {} h0.01 v0.01 h-0.01 Z"/>)", 10 + 0.02 * (i % 20), 10 + 0.02 * (i / 20));
    std::vector<double> tinyAreas(400, 0.0001), squareAreas = {400, 400};
    const std::string letterO = RingPath(20, 20, 4.6) + " " + RingPath(20, 20, 5);
    const std::string square = R"(<path d=")" + SquarePath(10, 1) + R"("/>)";
    const std::string kFrame = R"(<rect x="0" y="0" width="100" height="100"/>)";
    const double kRoundedArea = 80 * 50 - (4 - M_PI) * 64;
    const struct {
        const char* what;
        std::string body;
        std::vector<double> areas;  // of the outlines kept, mm², smallest first
        std::size_t repeats;
    } cases[] = {
        {"a letter o as one path, counter first", R"(<path d=")" + letterO + R"("/>)", {66.48, 78.54}, 0},
        {"a letter o as one path, counter last",
         R"(<path d=")" + RingPath(20, 20, 5) + " " + RingPath(20, 20, 4.6) + R"("/>)", {66.48, 78.54}, 0},
        {"a letter o 3 mm high", R"(<path d=")" + RingPath(20, 20, 1.5) + " " + RingPath(20, 20, 1.1) + R"("/>)",
         {3.80, 7.07}, 0},
        {"a square written three times (4, 1,600 and 4 points)",
         square + R"(<path d=")" + SquarePath(10, 400) + R"("/>)" + square, {100}, 2},
        {"a ring drawn twice with a 0.0001 mm wobble",
         R"(<path d=")" + RingPath(20, 20, 5) + R"("/><path d=")" + RingPath(20, 20, 5, 200, 0.0001) + R"("/>)",
         {78.54}, 1},
        {"a ring drawn twice with a 0.01 mm wobble: no copy",
         R"(<path d=")" + RingPath(20, 20, 5) + R"("/><path d=")" + RingPath(20, 20, 5, 200, 0.01) + R"("/>)",
         {78.54, 78.7}, 0},
        {"a bold letter o drawn twice", R"(<path d=")" + letterO + R"("/><path d=")" + letterO + R"("/>)",
         {66.48, 78.54}, 2},
        {"a ring of a 0.05 mm stroke", thinRing(0.05), {ringArea(9.975), ringArea(10.025)}, 0},
        {"a ring of a 0.2 mm stroke", thinRing(0.2), {ringArea(9.9), ringArea(10.1)}, 0},
        {"a ring of a 0.25 mm stroke", thinRing(0.25), {ringArea(9.875), ringArea(10.125)}, 0},
        {"a ring of a 1 mm stroke", thinRing(1), {ringArea(9.5), ringArea(10.5)}, 0},
        {"a circle stroked 0.2 mm, as its two contours of curves",
         R"(<circle cx="20" cy="20" r="10.1"/><circle cx="20" cy="20" r="9.9"/>)", {307.9, 320.5}, 0},
        {"a square and the same 0.5 mm to the right", shiftedSquare, squareAreas, 0},
        {"a square and the same 0.001 mm to the right", nudgedSquare, squareAreas, 0},
        {"400 holes of 0.01 mm at a pitch of 0.02 mm", tinyHoles, tinyAreas, 0},
        {"400 holes of 0.01 mm at a pitch of 0.02 mm, twice", tinyHoles + tinyHoles, tinyAreas, 400},
        {"a slot 0.001 mm wide", R"(<path d="M5 5 h20 v0.001 h-20 Z"/>)", {0.02}, 0},
        // One shape drawn by two kinds of element, which cut its curves differently, inside a frame: under the
        // odd rule the two would cancel and leave the frame alone.
        {"a rounded rectangle and the same outline as a path of arcs",
         kFrame + R"(<rect x="10" y="10" width="80" height="50" rx="8" ry="8"/>)"
                  R"(<path d="M18 10 H82 A8 8 0 0 1 90 18 V52 A8 8 0 0 1 82 60 H18 A8 8 0 0 1 10 52 V18 A8 8 0 0 1 18 10 Z"/>)",
         {kRoundedArea, 1e4}, 1},
        {"a rounded rectangle and the same outline as a path of arcs the other way round",
         kFrame + R"(<rect x="10" y="10" width="80" height="50" rx="8" ry="8"/>)"
                  R"(<path d="M18 10 A8 8 0 0 0 10 18 V52 A8 8 0 0 0 18 60 H82 A8 8 0 0 0 90 52 V18 A8 8 0 0 0 82 10 Z"/>)",
         {kRoundedArea, 1e4}, 1},
        {"a circle and the same as two arcs", kFrame + R"(<circle cx="50" cy="50" r="30"/>)"
                                                       R"(<path d="M20 50 A30 30 0 0 1 80 50 A30 30 0 0 1 20 50 Z"/>)",
         {900 * M_PI, 1e4}, 1},
        {"an ellipse and the same as four arcs the other way round",
         kFrame + R"(<ellipse cx="50" cy="50" rx="30" ry="20"/>)"
                  R"(<path d="M50 30 A30 20 0 0 0 20 50 A30 20 0 0 0 50 70 A30 20 0 0 0 80 50 A30 20 0 0 0 50 30 Z"/>)",
         {600 * M_PI, 1e4}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CPolyline> closed, open;
        SvgLeftOut leftOut;
        ASSERT_TRUE(ReadSvgText(Svg(c.body, kMillimetres), closed, open, nullptr, &leftOut));
        std::vector<double> areas;
        for (const CPolyline& outline : closed)
            areas.push_back(AreaMm2(outline));
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], std::max(0.05 * c.areas[i], 1e-6)) << i;
        EXPECT_EQ(leftOut.repeats, c.repeats);
        EXPECT_EQ(leftOut.flat, 0u);
    }
    // A closed path that goes out and back encloses nothing: left out, and said.
    std::vector<CPolyline> closed, open;
    SvgLeftOut leftOut;
    ASSERT_TRUE(ReadSvgText(Svg(R"(<path d="M1 1 L30 30 Z"/><path d="M2 2 L2 2 L2 2 Z"/>)" + shiftedSquare, kMillimetres), closed,
                            open, nullptr, &leftOut));
    EXPECT_EQ(closed.size(), 2u);
    EXPECT_EQ(leftOut.flat, 2u);
}

// Signs of thousands of letters, bold ones drawn twice, with a stray outline
// far away: an outline is compared only with the few whose boxes lie within
// the tolerance of its own, never with all of them, so the work grows with
// the outlines.
TEST(SvgImport, NearCopyCheckComparesOnlyNeighbours)
{
    const auto ring = [](double cx, double cy, double r) {
        CPolyline p;
        for (int i = 0; i <= 32; ++i)
            p.Add(cx + r * std::cos(2 * M_PI * (i % 32) / 32), cy + r * std::sin(2 * M_PI * (i % 32) / 32), 0);
        return p;
    };
    std::size_t comparisons[2] = {};
    for (const int size : {0, 1}) {
        const int letters = 12500 << size;
        std::vector<CPolyline> list;
        for (int i = 0; i < letters; ++i) {
            // Letters 3 mm high with 0.4 mm strokes, in inches, 5 mm apart.
            const double x = (i % 200) * 0.2, y = (i / 200) * 0.2;
            for (int twice = 0; twice < 2; ++twice) {
                list.push_back(ring(x, y, 1.5 / 25.4));
                list.push_back(ring(x, y, 1.1 / 25.4));
            }
        }
        list.push_back(ring(4e4, -4e4, 1));
        NearCopyWork work;
        EXPECT_EQ(RemoveNearDuplicatePolylines(list, 0.02, nullptr, &work), 2u * letters);
        EXPECT_EQ(list.size(), 2u * letters + 1);
        EXPECT_LE(work.comparisons, 2u * list.size());
        comparisons[size] = work.comparisons;
    }
    EXPECT_LE(comparisons[1], 2 * comparisons[0] + 4);
}

// Long outlines that share one box: each is measured against the others'
// segments near its points, and only copies are dropped. (The time it takes is
// measured by the fuzz replays, not here.)
TEST(SvgImport, LongOutlinesOfOneBoxAreToldApartAndCopiesKeptOnce)
{
    std::string tenOfOneBox;
    for (int k = 0; k < 10; ++k)
        tenOfOneBox += fmt::format(R"(<path d="M0 0C0 9e4 9e4 9e4 9e4 0C9e4 -9e4 0 -9e4 0 0L{} 9Z"/>)", 100 + 5 * k);
    const std::string circle = R"(<circle cx="0" cy="0" r="9e4"/>)";
    const struct {
        const char* what;
        std::string body;
        std::size_t closed;
    } cases[] = {
        {"ten outlines of one box", tenOfOneBox, 10},
        {"the ten twice", tenOfOneBox + tenOfOneBox, 10},
        {"two identical circles", circle + circle, 1},
        {"a circle and one a tenth of a point wider",
         R"(<circle cx="0" cy="0" r="900"/><circle cx="0" cy="0" r="900.1"/>)", 2},
        {"a circle and one 0.0001 mm wider",
         R"(<circle cx="0" cy="0" r="900"/><circle cx="0" cy="0" r="900.0003"/>)", 1},
        {"a circle and one two points wider", R"(<circle cx="0" cy="0" r="900"/><circle cx="0" cy="0" r="902"/>)",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lists l = Read(Svg(c.body));
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.closed.size(), c.closed);
    }
}

// Outlines of one box, each the last with one more notch: every one is
// measured against all those before it and none is a copy. The outlines'
// segments are filed at most once each, however many are compared: at twice
// the outlines, no more than twice the filing (and a little more).
TEST(SvgImport, NearCopyCheckFilesEachOutlineOnce)
{
    const auto notched = [](int outlines) {
        std::vector<CPolyline> list;
        const double width = 0.1 * outlines + 0.2;
        for (int j = 0; j < outlines; ++j) {
            CPolyline outline;
            for (int i = 0; i < outlines; ++i) {
                // A notch 0.1 deep in the earlier ones, a wiggle well within the tolerance in the later.
                const double x = 0.1 * (i + 1), depth = i < j ? 0.1 : 0.002;
                outline.Add(x, 0, 0);
                outline.Add(x, depth, 0);
                outline.Add(x + 0.05, depth, 0);
                outline.Add(x + 0.05, 0, 0);
            }
            outline.Add(width, 0, 0);
            outline.Add(width, 1, 0);
            outline.Add(0, 1, 0);
            outline.Add(0, 0, 0);
            outline.Add(0.1, 0, 0);
            list.push_back(outline);
        }
        return list;
    };
    std::size_t builds[2] = {};
    for (const int size : {0, 1}) {
        const int outlines = 20 << size;
        std::vector<CPolyline> list = notched(outlines);
        list.push_back(list.back());  // and one copy
        NearCopyWork work;
        RemoveNearDuplicatePolylines(list, 0.02, nullptr, &work);
        EXPECT_EQ(list.size(), static_cast<std::size_t>(outlines)) << outlines;
        builds[size] = work.reachBuilds;
        EXPECT_LE(work.reachBuilds, 2u * static_cast<std::size_t>(outlines)) << outlines;
    }
    EXPECT_LE(builds[1], 2 * builds[0] + 4);
}

// Traced artwork is read whole: 20,000 blobs of five cubics each (some 80
// points a blob, past what a count once let through) and 500 concentric circles. A drawing whose points this
// computer cannot hold is refused naming the need, the lists untouched.
TEST(SvgImport, DrawingsAreReadWholeOrRefusedNamingTheNeed)
{
    std::string blobs, rings;
    for (int i = 0; i < 20000; ++i) {
        const double x = 4 + 4 * (i % 200), y = 4 + 4 * (i / 200);
        blobs += fmt::format(R"(<path d="M{} {}C{} {} {} {} {} {}C{} {} {} {} {} {}C{} {} {} {} {} {}C{} {} {} {} {} {}C{} {} {} {} {} {}Z"/>)",
                             x + 1.5, y, x + 1.5, y + 0.8, x + 0.9, y + 1.3, x + 0.4, y + 1.4, x - 0.2, y + 1.6,
                             x - 1.1, y + 1.3, x - 1.3, y + 0.5, x - 1.6, y - 0.3, x - 1.0, y - 1.0, x - 0.5,
                             y - 1.5, x + 0.1, y - 1.7, x + 0.8, y - 1.4, x + 1.2, y - 1.2, x + 1.6, y - 0.6, x + 1.6,
                             y - 0.3, x + 1.5, y);
    }
    for (int i = 0; i < 500; ++i)
        rings += fmt::format(R"(<circle cx="5000" cy="5000" r="{}"/>)", 3 * (i + 1));
    const std::string size = R"(width="10000" height="10000")";
    for (const auto& [what, text, count] :
         {std::tuple{"20000 traced blobs", Svg(blobs, size), 20000u}, std::tuple{"500 circles", Svg(rings, size), 500u}}) {
        SCOPED_TRACE(what);
        std::vector<CPolyline> closed, open;
        EXPECT_TRUE(ReadSvgText(text, closed, open));
        EXPECT_EQ(closed.size(), count);
    }
    bv::ScopedComputerMemory small(4ull << 20);
    std::vector<CPolyline> closed(1), open(1);
    try {
        ReadSvgText(Svg(rings, size), closed, open);
        ADD_FAILURE() << "the circles were not refused";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("The drawing needs about "), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find(" to be read; this computer has 4 MB."), std::string::npos) << e.GetMessage();
    }
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(open.size(), 1u);
}

TEST(SvgImport, CancelIsAnsweredWhileTheTextIsParsed)
{
    // Some 4 MB of elements that make no path: the whole read is the parse.
    std::string nothing;
    for (int i = 0; i < 150000; ++i)
        nothing += fmt::format(R"(<circle cx="{}" cy="5" r="0"/>)", i % 1000);
    const std::string text = Svg(nothing);
    auto progress = std::make_shared<bv::progress>();
    std::vector<CPolyline> closed, open;
    const bool stopped = RunCancelledOnceStarted(progress, [&] {
        try {
            ReadSvgText(text, closed, open, nullptr, nullptr, progress);
        } catch (const bv::progress_exception&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(closed.empty());
}

TEST(SvgImport, EmptyDocumentReadsAsNothing)
{
    std::vector<CPolyline> closed(1), open(2);
    EXPECT_TRUE(ReadSvgText(Svg(""), closed, open));
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(open.size(), 2u);
}

TEST(SvgImport, FilesMissingOrTooLargeAreRefused)
{
    TempDir dir;
    std::vector<CPolyline> closed, open;
    EXPECT_FALSE(ReadSvgFile(dir / "missing.svg", closed, open));
    const std::string big = dir / "big.svg";
    std::ofstream(big) << Svg(R"(<path d="M0 0 L72 0 L72 72 Z"/>)");
    EXPECT_TRUE(ReadSvgFile(big, closed, open));
    EXPECT_EQ(closed.size(), 1u);
    std::filesystem::resize_file(big, kMaxSvgFileBytes + 1);
    EXPECT_FALSE(ReadSvgFile(big, closed, open));
    EXPECT_EQ(closed.size(), 1u);
}

class SvgImportCommaLocale : public CommaLocale {};

TEST_F(SvgImportCommaLocale, DecimalNumbersStillRead)
{
    const Lists l = Read(Svg(R"(<path d="M0.5 0 L36.5 0"/>)"));
    ASSERT_EQ(l.open.size(), 1u);
    EXPECT_NEAR(l.open[0].Last().x, 0.5069444, 1e-6);
}

}  // namespace

namespace {

// A plate with 32 round holes of r 3 mm, its corner at (x, y) in millimetres,
// as circles and as the centres they must come out at.
struct FarPlate {
    std::string body;
    std::vector<std::pair<double, double>> centres;
};

FarPlate FarPlateAt(double x, double y)
{
    FarPlate plate;
    plate.body = fmt::format(R"(<path d="M{} {} h100 v50 h-100 Z"/>)", x, y);
    for (int i = 0; i < 32; ++i) {
        const double cx = x + 8 + 12 * (i % 8), cy = y + 8 + 12 * (i / 8);
        plate.body += fmt::format(R"(<circle cx="{}" cy="{}" r="3"/>)", cx, cy);
        plate.centres.emplace_back(cx, cy);
    }
    return plate;
}

}  // namespace

// A drawing placed kilometres from the origin, by its numbers or by a
// transform, keeps its shape: every hole comes out round, of radius 3 mm, at
// its place. (In single precision the holes 1 km out were off by 0.16 mm, and
// 10 km out they were 11-gons.)
TEST(SvgImport, FarDrawingsKeepTheirShape)
{
    const std::string size = R"(width="200mm" height="200mm" viewBox="0 0 200 200")";
    const struct {
        const char* what;
        std::string body;
        std::vector<std::pair<double, double>> centres;  // in the document, millimetres
    } cases[] = {
        {"1 km out", FarPlateAt(1e6, 1e6).body, FarPlateAt(1e6, 1e6).centres},
        {"3 km out", FarPlateAt(3e6, -3e6).body, FarPlateAt(3e6, -3e6).centres},
        {"10 km out", FarPlateAt(-1e7, 1e7).body, FarPlateAt(-1e7, 1e7).centres},
        {"moved 10 km by a group", R"svg(<g transform="translate(10000000 -10000000)">)svg" + FarPlateAt(0, 0).body + "</g>",
         [] {
             auto c = FarPlateAt(0, 0).centres;
             for (auto& [x, y] : c)
                 x += 1e7, y -= 1e7;
             return c;
         }()},
        {"turned 30 degrees about a point 3 km out",
         R"svg(<g transform="rotate(30 3000000 3000000)">)svg" + FarPlateAt(3e6, 3e6).body + "</g>",
         [] {
             auto c = FarPlateAt(3e6, 3e6).centres;
             const double a = M_PI / 6;
             for (auto& [x, y] : c) {
                 const double dx = x - 3e6, dy = y - 3e6;
                 x = 3e6 + dx * std::cos(a) - dy * std::sin(a);
                 y = 3e6 + dx * std::sin(a) + dy * std::cos(a);
             }
             return c;
         }()},
        {"drawn in micrometres 10 m out, scaled by 1000",
         R"svg(<g transform="matrix(1000 0 0 1000 0 0)">)svg" +
             fmt::format(R"(<circle cx="{}" cy="{}" r="0.003"/>)", 1e4 + 0.008, 1e4 + 0.008) + "</g>",
         {{1e7 + 8, 1e7 + 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CPolyline> closed, open;
        SvgLeftOut leftOut;
        ASSERT_TRUE(ReadSvgText(Svg(c.body, size), closed, open, nullptr, &leftOut));
        EXPECT_EQ(leftOut.paths + leftOut.repeats + leftOut.flat, 0u);
        std::size_t holes = 0;
        double worst = 0;
        for (const CPolyline& outline : closed) {
            // Back to the document's millimetres: Y was turned over about its height.
            std::vector<std::pair<double, double>> points;
            for (const Point& p : outline)
                points.emplace_back(p.x * 25.4, 200 - p.y * 25.4);
            const BoundingBox box = outline.GetBoundingBox();
            if (box.GetSize().x * 25.4 > 10)
                continue;  // the plate
            ++holes;
            const double mx = (box.min.x + box.max.x) / 2 * 25.4, my = 200 - (box.min.y + box.max.y) / 2 * 25.4;
            const auto centre = *std::min_element(c.centres.begin(), c.centres.end(), [&](const auto& a, const auto& b) {
                return std::hypot(a.first - mx, a.second - my) < std::hypot(b.first - mx, b.second - my);
            });
            ASSERT_GE(outline.Size(), 32);
            for (const auto& [x, y] : points)
                worst = std::max(worst, std::fabs(std::hypot(x - centre.first, y - centre.second) - 3));
        }
        EXPECT_EQ(holes, c.centres.size());
        EXPECT_LT(worst, 0.005) << "the radius is off by " << worst << " mm";
    }
}

// One hostile set for every number a file gives, here in a path's point, a
// circle's centre and a group's move: each is read as a finite point within
// reach, or its path is left out and counted. The drawing around it is read.
TEST(SvgImport, HostileNumbersAreReadOrLeftOutAndCounted)
{
    const std::string longToken(400, '7');
    const struct {
        std::string value;
        bool beyond;  // a number no drawing reaches: its path is left out
    } cases[] = {
        {"0", false},      {"-0", false},      {"4.9e-324", false}, {"1e-320", false},
        {"1e308", true},   {"1e999", true},    {"-1e999", true},    {"nan", false},
        {"inf", false},    {"", false},        {"mm", false},       {"0x1p4", false},
        {"1,5", false},    {"12345678901234567", true}, {longToken, true},
    };
    const std::string square = R"(<path d="M0 0 L72 0 L72 72 Z"/>)";
    for (const auto& c : cases) {
        for (const std::string& shape :
             {R"(<path d="M)" + c.value + R"( 0 L36 0 L36 36 Z"/>)",
              R"(<circle cx=")" + c.value + R"(" cy="20" r="5"/>)",
              R"(<g transform="translate()" + c.value + R"svg(,0)"><path d="M0 0 L36 0 L36 36 Z"/></g>)svg"}) {
            SCOPED_TRACE(shape.substr(0, 60));
            std::vector<CPolyline> closed, open;
            SvgLeftOut leftOut;
            ASSERT_TRUE(ReadSvgText(Svg(shape + square), closed, open, nullptr, &leftOut));
            EXPECT_GE(closed.size(), 1u);  // the square
            if (c.beyond)
                EXPECT_EQ(leftOut.paths, 1u);
            for (const std::vector<CPolyline>* list : {&closed, &open})
                for (const CPolyline& p : *list)
                    for (const Point& q : p)
                        EXPECT_TRUE(std::fabs(q.x) <= 1e12 && std::fabs(q.y) <= 1e12) << q.x << " " << q.y;
        }
    }
}

// What is left out is named by the lines of the file that drew it, whether
// the numbers were in the path, its shape's attributes or a group's move.
TEST(SvgImport, PathsLeftOutAreNamedByTheirLines)
{
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"144\" height=\"144\">\n"
                             "<path d=\"M0 0 L72 0 L72 72 Z\"/>\n"
                             "<path d=\"M1e308 0 L72 0 L72 72 Z\"/>\n"
                             "<g transform=\"translate(1e999 0)\">\n"
                             "\n"
                             "<circle cx=\"5\" cy=\"5\" r=\"3\"/><rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>\n"
                             "</g>\n"
                             "<circle\n cx=\"12345678901234567\" cy=\"5\" r=\"3\"/>\n"
                             "</svg>\n";
    std::vector<CPolyline> closed, open;
    SvgLeftOut leftOut;
    ASSERT_TRUE(ReadSvgText(text, closed, open, nullptr, &leftOut));
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(leftOut.paths, 4u);
    EXPECT_EQ(leftOut.pathLines, (std::vector<int>{3, 6, 8}));  // each line once
}
