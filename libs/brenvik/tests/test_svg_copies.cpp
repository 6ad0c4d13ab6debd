// One shape drawn by two elements is one outline, whatever draws it, where
// its outline starts and which way it runs: under the odd rule two copies
// would cancel. Shapes a little apart are two.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "brenvik/SvgImport.h"

namespace {

constexpr double kCopyPi = 3.14159265358979323846;
// How far a chord of the reader's may lie from its curve (half a hundredth of
// a pixel at 72 to the inch), and the copy distance, in millimetres.
constexpr double kChordStrayMm = 0.005 * 25.4 / 72;
constexpr double kCopyMm = 0.0005;

// A piece of a closed outline in the page's user units: a straight side, or an
// arc of the ellipse about `centre` with radii rx, ry from angle a0 to a1.
struct Piece {
    bool arc = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its ends
    double cx = 0, cy = 0, rx = 0, ry = 0, a0 = 0, a1 = 0;
};

Piece Side(double x0, double y0, double x1, double y1) { return {false, x0, y0, x1, y1}; }

Piece Arc(double cx, double cy, double rx, double ry, double a0, double a1)
{
    return {true,
            cx + rx * std::cos(a0),
            cy + ry * std::sin(a0),
            cx + rx * std::cos(a1),
            cy + ry * std::sin(a1),
            cx,
            cy,
            rx,
            ry,
            a0,
            a1};
}

// A shape, the elements that may draw it, and what it encloses, worked out
// from its own numbers.
struct CopyShape {
    enum Kind { kEllipse, kRoundedRect, kPolygon } kind = kEllipse;
    double x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0;  // ellipse: centre x, y and radii rx, ry
    std::vector<double> px, py;                         // polygon
    double area = 0;
    double boxWidth = 0, boxHeight = 0;
};

CopyShape EllipseShape(double cx, double cy, double rx, double ry)
{
    CopyShape s;
    s.kind = CopyShape::kEllipse;
    s.x = cx, s.y = cy, s.rx = rx, s.ry = ry;
    s.area = kCopyPi * rx * ry;
    s.boxWidth = 2 * rx, s.boxHeight = 2 * ry;
    return s;
}

CopyShape RoundedRectShape(double x, double y, double w, double h, double rx, double ry)
{
    CopyShape s;
    s.kind = CopyShape::kRoundedRect;
    s.x = x, s.y = y, s.w = w, s.h = h, s.rx = rx, s.ry = ry;
    s.area = w * h - (4 - kCopyPi) * rx * ry;
    s.boxWidth = w, s.boxHeight = h;
    return s;
}

// A polygon around a centre, its corners at rising angles: star-shaped,
// convex or not.
CopyShape PolygonShape(double cx, double cy, const std::vector<double>& angles, const std::vector<double>& radii)
{
    CopyShape s;
    s.kind = CopyShape::kPolygon;
    double twice = 0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        s.px.push_back(cx + radii[i] * std::cos(angles[i]));
        s.py.push_back(cy + radii[i] * std::sin(angles[i]));
    }
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const std::size_t j = (i + 1) % angles.size();
        twice += radii[i] * radii[j] * std::sin(angles[j] - angles[i]);
    }
    s.area = twice / 2;
    const auto [left, right] = std::minmax_element(s.px.begin(), s.px.end());
    const auto [top, bottom] = std::minmax_element(s.py.begin(), s.py.end());
    s.boxWidth = *right - *left, s.boxHeight = *bottom - *top;
    return s;
}

// The outline as pieces, running the way angles rise (clockwise on the page).
std::vector<Piece> PiecesOf(const CopyShape& s, int arcs)
{
    std::vector<Piece> pieces;
    switch (s.kind) {
    case CopyShape::kEllipse:
        for (int i = 0; i < arcs; ++i)
            pieces.push_back(Arc(s.x, s.y, s.rx, s.ry, 2 * kCopyPi * i / arcs, 2 * kCopyPi * (i + 1) / arcs));
        break;
    case CopyShape::kRoundedRect: {
        const double l = s.x, t = s.y, r = s.x + s.w, b = s.y + s.h;
        pieces = {Side(l + s.rx, t, r - s.rx, t),
                  Arc(r - s.rx, t + s.ry, s.rx, s.ry, -kCopyPi / 2, 0),
                  Side(r, t + s.ry, r, b - s.ry),
                  Arc(r - s.rx, b - s.ry, s.rx, s.ry, 0, kCopyPi / 2),
                  Side(r - s.rx, b, l + s.rx, b),
                  Arc(l + s.rx, b - s.ry, s.rx, s.ry, kCopyPi / 2, kCopyPi),
                  Side(l, b - s.ry, l, t + s.ry),
                  Arc(l + s.rx, t + s.ry, s.rx, s.ry, kCopyPi, 3 * kCopyPi / 2)};
        break;
    }
    case CopyShape::kPolygon:
        for (std::size_t i = 0; i < s.px.size(); ++i) {
            const std::size_t j = (i + 1) % s.px.size();
            pieces.push_back(Side(s.px[i], s.py[i], s.px[j], s.py[j]));
        }
        break;
    }
    return pieces;
}

std::string Num(double v) { return fmt::format("{:.17g}", v); }

// The outline from another start (a piece's end, or a point inside one) and
// either way round.
std::vector<Piece> StartedElsewhere(std::vector<Piece> pieces, std::mt19937_64& random)
{
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random);
    std::rotate(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(at), pieces.end());
    if (std::bernoulli_distribution(0.5)(random)) {
        // Cut the first piece in two, the start between its halves.
        const double f = std::uniform_real_distribution<double>(0.1, 0.9)(random);
        const Piece p = pieces.front();
        Piece before = p, after = p;
        if (p.arc) {
            const double am = p.a0 + f * (p.a1 - p.a0);
            before = Arc(p.cx, p.cy, p.rx, p.ry, p.a0, am);
            after = Arc(p.cx, p.cy, p.rx, p.ry, am, p.a1);
        } else {
            const double xm = p.x0 + f * (p.x1 - p.x0), ym = p.y0 + f * (p.y1 - p.y0);
            before = Side(p.x0, p.y0, xm, ym);
            after = Side(xm, ym, p.x1, p.y1);
        }
        pieces.front() = after;
        pieces.push_back(before);
    }
    if (std::bernoulli_distribution(0.5)(random)) {
        std::reverse(pieces.begin(), pieces.end());
        for (Piece& p : pieces) {
            std::swap(p.x0, p.x1);
            std::swap(p.y0, p.y1);
            std::swap(p.a0, p.a1);
        }
    }
    return pieces;
}

std::string PathOf(const std::vector<Piece>& pieces)
{
    std::string d = "M" + Num(pieces.front().x0) + " " + Num(pieces.front().y0);
    for (const Piece& p : pieces) {
        if (p.arc)
            d += fmt::format(" A{} {} 0 0 {} {} {}", Num(p.rx), Num(p.ry), p.a1 > p.a0 ? 1 : 0, Num(p.x1), Num(p.y1));
        else
            d += " L" + Num(p.x1) + " " + Num(p.y1);
    }
    return R"(<path d=")" + d + R"( Z"/>)";
}

// Straight sides only: their corners, as a polygon or as a polyline that
// ends on its start.
std::string PointsOf(const std::vector<Piece>& pieces, bool polyline)
{
    std::string points;
    for (const Piece& p : pieces)
        points += Num(p.x0) + "," + Num(p.y0) + " ";
    if (polyline)
        points += Num(pieces.front().x0) + "," + Num(pieces.front().y0);
    return fmt::format(R"(<{} points="{}"/>)", polyline ? "polyline" : "polygon", points);
}

// One element drawing the shape, chosen at random among those that can.
std::string DrawnBySomeElement(const CopyShape& s, std::mt19937_64& random)
{
    const auto pick = [&](int ways) { return std::uniform_int_distribution<int>(0, ways - 1)(random); };
    switch (s.kind) {
    case CopyShape::kEllipse: {
        const int way = pick(s.rx == s.ry ? 4 : 3);
        if (way == 0)
            return fmt::format(R"(<ellipse cx="{}" cy="{}" rx="{}" ry="{}"/>)", Num(s.x), Num(s.y), Num(s.rx), Num(s.ry));
        if (way == 1)  // a rectangle all rounded
            return fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}" ry="{}"/>)", Num(s.x - s.rx),
                               Num(s.y - s.ry), Num(2 * s.rx), Num(2 * s.ry), Num(s.rx), Num(s.ry));
        if (way == 3)
            return fmt::format(R"(<circle cx="{}" cy="{}" r="{}"/>)", Num(s.x), Num(s.y), Num(s.rx));
        return PathOf(StartedElsewhere(PiecesOf(s, pick(5) + 2), random));
    }
    case CopyShape::kRoundedRect:
        if (pick(2) == 0)
            return fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}" ry="{}"/>)", Num(s.x), Num(s.y),
                               Num(s.w), Num(s.h), Num(s.rx), Num(s.ry));
        return PathOf(StartedElsewhere(PiecesOf(s, 0), random));
    case CopyShape::kPolygon: {
        const int way = pick(3);
        const std::vector<Piece> pieces = StartedElsewhere(PiecesOf(s, 0), random);
        return way == 0 ? PathOf(pieces) : PointsOf(pieces, way == 2);
    }
    }
    return {};
}

// A shape of some size within the page's user units (0 to 100).
CopyShape SomeShape(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> centre(35, 65), size(2, 30), share(0.05, 0.5);
    const double cx = centre(random), cy = centre(random);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0: {
        const double r = size(random);
        return EllipseShape(cx, cy, r, r);
    }
    case 1:
        return EllipseShape(cx, cy, size(random), size(random));
    case 2: {
        const double w = 2 * size(random), h = 2 * size(random);
        const double rx = share(random) * w, ry = std::bernoulli_distribution(0.5)(random) ? rx : share(random) * h;
        return RoundedRectShape(cx - w / 2, cy - h / 2, w, h, std::min(rx, w / 2), std::min(ry, h / 2));
    }
    default: {
        const int corners = std::uniform_int_distribution<int>(3, 12)(random);
        std::vector<double> angles, radii;
        const double turn = 2 * kCopyPi / corners;
        for (int i = 0; i < corners; ++i) {
            angles.push_back(turn * (i + std::uniform_real_distribution<double>(0.0, 0.6)(random)));
            radii.push_back(size(random));
        }
        return PolygonShape(cx, cy, angles, radii);
    }
    }
}

// A rectangle whose corners are quarter arcs small enough to be cut into one
// chord each: a cubic's chord strays by an eighth of its largest bend (some
// 2.76 r for a quarter circle) within the reader's tolerance of 0.005 px.
// `pixels` is the size of a user unit in pixels.
CopyShape OneChordCornered(std::mt19937_64& random, double pixels)
{
    std::uniform_real_distribution<double> centre(35, 65), size(2, 30), share(0.2, 1.0);
    const double w = 2 * size(random), h = 2 * size(random);
    const double r = share(random) * 8 * 0.005 / 2.77 / pixels;
    return RoundedRectShape(centre(random) - w / 2, centre(random) - h / 2, w, h, r, r);
}

// The same shape grown by `by` all round; a polygon moved by it along both
// axes instead, which takes its farthest corner that way some 1.4 times `by`
// from the first.
CopyShape Grown(const CopyShape& s, double by)
{
    switch (s.kind) {
    case CopyShape::kEllipse:
        return EllipseShape(s.x, s.y, s.rx + by, s.ry + by);
    case CopyShape::kRoundedRect:
        return RoundedRectShape(s.x - by, s.y - by, s.w + 2 * by, s.h + 2 * by, s.rx + by, s.ry + by);
    case CopyShape::kPolygon: {
        CopyShape moved = s;
        for (double& x : moved.px)
            x += by;
        for (double& y : moved.py)
            y += by;
        return moved;
    }
    }
    return s;
}

// Unsigned area of a closed outline in inches, as mm², measured from its first point.
double OutlineAreaMm2(const CPolyline& inches)
{
    double twice = 0;
    const Point o = inches.At(0);
    for (int i = 0; i < inches.Size(); ++i) {
        const Point a = inches.At(i) - o, b = inches.At((i + 1) % inches.Size()) - o;
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice / 2) * 25.4 * 25.4;
}

struct PageUnit {
    const char* name;
    double mm;
};

// Random shapes, each drawn by two elements chosen at random, from random
// starts and either way round, on pages from a few millimetres to tens of
// metres, turned and moved far out, among them rectangles whose corners are
// each one chord: one outline of the shape's own area (cut
// into chords, it may lack up to their stray along its length). The same
// shape grown by a few times the stray beside it stays two outlines.
TEST(SvgCopies, OneShapeDrawnByTwoElementsIsOneOutline)
{
    const PageUnit units[] = {{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}};
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937_64 random(seed);
        for (int round = 0; round < 150; ++round) {
            const PageUnit unit = units[std::uniform_int_distribution<int>(0, 2)(random)];
            // The page's side in its unit: a user unit of 0.003 mm to 20 mm.
            const double side = std::exp(std::uniform_real_distribution<double>(std::log(0.3), std::log(2000.0))(random));
            const double mmPerUnit = side * unit.mm / 100;
            const double far = std::bernoulli_distribution(0.25)(random) ? 1e5 : 0.0;
            CopyShape shape = std::bernoulli_distribution(0.2)(random) ? OneChordCornered(random, mmPerUnit / 25.4 * 72)
                                                                        : SomeShape(random);
            // The parser draws a <rect> whose corners are under 0.0001 user
            // units square-cornered (on a page over a metre or so wide).
            if (shape.kind == CopyShape::kRoundedRect && shape.rx < 2e-4)
                shape = SomeShape(random);
            const bool apart = std::bernoulli_distribution(0.25)(random);
            const CopyShape other = apart ? Grown(shape, 2.5 * (kCopyMm + kChordStrayMm) / mmPerUnit) : shape;
            // One element may stand in a group that moves it, drawn where it lands.
            const double dx = std::uniform_real_distribution<double>(-20, 20)(random), dy = -dx / 2;
            const CopyShape moved = [&] {
                CopyShape m = other;
                m.x -= dx, m.y -= dy;
                for (double& x : m.px)
                    x -= dx;
                for (double& y : m.py)
                    y -= dy;
                return m;
            }();
            const std::string body =
                fmt::format(R"svg(<g transform="translate({} {}) rotate({} 50 50)">{}<g transform="translate({} {})">{}</g></g>)svg",
                            Num(far), Num(far), Num(std::uniform_real_distribution<double>(0, 360)(random)),
                            DrawnBySomeElement(shape, random), Num(dx), Num(dy), DrawnBySomeElement(moved, random));
            const std::string svg = fmt::format(
                R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{0}{1}" height="{0}{1}" viewBox="{2} {2} 100 100">{3}</svg>)svg",
                Num(side), unit.name, Num(far), body);
            SCOPED_TRACE(svg);
            std::vector<CPolyline> closed, open;
            SvgLeftOut leftOut;
            ASSERT_TRUE(ReadSvgText(svg, closed, open, nullptr, &leftOut));
            std::vector<double> areas;
            for (const CPolyline& outline : closed)
                areas.push_back(OutlineAreaMm2(outline));
            std::sort(areas.begin(), areas.end());
            std::vector<const CopyShape*> expected = {&shape};
            if (apart)
                expected.push_back(&other);
            std::sort(expected.begin(), expected.end(),
                      [](const CopyShape* a, const CopyShape* b) { return a->area < b->area; });
            ASSERT_EQ(areas.size(), expected.size());
            EXPECT_EQ(leftOut.repeats, apart ? 0u : 1u);
            const double squareMm = mmPerUnit * mmPerUnit;
            for (std::size_t i = 0; i < areas.size(); ++i) {
                const CopyShape& s = *expected[i];
                const double exact = s.area * squareMm;
                const double lengthMm = 2 * (s.boxWidth + s.boxHeight) * mmPerUnit;
                EXPECT_NEAR(areas[i], exact, kChordStrayMm * lengthMm + 1e-9 * exact) << i;
            }
        }
    }
}

// A rectangle, square-cornered or rounded, beside itself grown all round by
// a little more than the copy distance: their straight sides lie that far
// apart along their whole length, and a straight side strays from nothing,
// however far the chords of its outline's corners do: two outlines of their
// own areas. Pages in millimetres and inches, turned, near the origin or far out.
TEST(SvgCopies, SidesALittleFartherApartThanTheCopyDistanceAreTwoOutlines)
{
    const PageUnit units[] = {{"mm", 1.0}, {"in", 25.4}};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> centre(35, 65), size(2, 30), share(0.05, 0.5), unit01(0, 1);
    for (int round = 0; round < 200; ++round) {
        const PageUnit unit = units[round % 2];
        const double side = std::exp(std::uniform_real_distribution<double>(std::log(0.3), std::log(2000.0))(random));
        const double mmPerUnit = side * unit.mm / 100;
        const double far = std::bernoulli_distribution(0.25)(random) ? 1e5 : 0.0;
        const double w = 2 * size(random), h = 2 * size(random);
        const double r = std::bernoulli_distribution(0.25)(random) ? 0.0 : share(random) * std::min(w, h);
        const CopyShape shape = RoundedRectShape(centre(random) - w / 2, centre(random) - h / 2, w, h, r, r);
        const double by = (1.2 + 0.8 * unit01(random)) * kCopyMm / mmPerUnit;
        const CopyShape grown = RoundedRectShape(shape.x - by, shape.y - by, w + 2 * by, h + 2 * by, r > 0 ? r + by : 0,
                                                 r > 0 ? r + by : 0);
        const std::string svg = fmt::format(
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{0}{1}" height="{0}{1}" viewBox="{2} {2} 100 100"><g transform="translate({2} {2}) rotate({3} 50 50)">{4}{5}</g></svg>)svg",
            Num(side), unit.name, Num(far), Num(360 * unit01(random)), DrawnBySomeElement(shape, random),
            DrawnBySomeElement(grown, random));
        SCOPED_TRACE(svg);
        std::vector<CPolyline> closed, open;
        SvgLeftOut leftOut;
        ASSERT_TRUE(ReadSvgText(svg, closed, open, nullptr, &leftOut));
        EXPECT_EQ(leftOut.repeats, 0u);
        ASSERT_EQ(closed.size(), 2u);
        std::vector<double> areas = {OutlineAreaMm2(closed[0]), OutlineAreaMm2(closed[1])};
        std::sort(areas.begin(), areas.end());
        const double squareMm = mmPerUnit * mmPerUnit;
        const CopyShape* expected[] = {&shape, &grown};
        for (std::size_t i = 0; i < 2; ++i) {
            const double exact = expected[i]->area * squareMm;
            const double lengthMm = 2 * (expected[i]->boxWidth + expected[i]->boxHeight) * mmPerUnit;
            EXPECT_NEAR(areas[i], exact, kChordStrayMm * lengthMm + 1e-9 * exact) << i;
        }
    }
}

}  // namespace
