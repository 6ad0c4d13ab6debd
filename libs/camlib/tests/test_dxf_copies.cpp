// One shape drawn twice by other entities (a circle and the same circle in
// arcs from another angle, a polyline of bulges and its lines and arcs, an
// ellipse and the spline of it) is one outline, wherever each starts and
// whichever way it runs: under the odd rule two copies would cancel and leave
// a sliver. A shape with a quarter grown a little past the copies' reach is
// another shape, and both stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"
#include "dxf_text.h"

namespace {

constexpr double kCopiesPi = 3.14159265358979323846;
// The reader's chord tolerance, the joining's (a thousandth of an inch, as
// the application joins a drawing) and its simplification at a fifth of it,
// in millimetres: no chord of an outline strays farther from its curve than
// the first and the last together.
constexpr double kChordMm = 0.001;
constexpr double kJoinMm = 0.0254;
constexpr double kStrayMm = kChordMm + kJoinMm / 5;

// A closed outline of straight sides and circular arcs, counter-clockwise:
// its corners, each with the bulge of the side that leaves it (the tangent of
// a quarter of the arc's sweep; positive bulges outwards).
struct Ring {
    std::vector<double> x, y, bulge;
};

// An ellipse: centre, semi-axes a >= b, the angle of a's axis.
struct Oval {
    double cx = 0, cy = 0, a = 0, b = 0, turn = 0;
};

struct Shape {
    bool oval = false;
    bool circle = false;  // a ring of arcs of one circle, or an oval of equal axes
    Ring ring;
    Oval ellipse;
};

// The area of a ring worked out from its numbers: the polygon of its corners
// and the circular segment each arc adds.
double RingArea(const Ring& r)
{
    double twice = 0, segments = 0;
    const std::size_t n = r.x.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        twice += r.x[i] * r.y[j] - r.x[j] * r.y[i];
        if (r.bulge[i] == 0)
            continue;
        const double chord = std::hypot(r.x[j] - r.x[i], r.y[j] - r.y[i]);
        const double sweep = 4 * std::atan(std::fabs(r.bulge[i]));
        const double radius = chord / (2 * std::sin(sweep / 2));
        segments += std::copysign(radius * radius / 2 * (sweep - std::sin(sweep)), r.bulge[i]);
    }
    return twice / 2 + segments;
}

double RingLength(const Ring& r)
{
    double length = 0;
    for (std::size_t i = 0; i < r.x.size(); ++i) {
        const std::size_t j = (i + 1) % r.x.size();
        const double chord = std::hypot(r.x[j] - r.x[i], r.y[j] - r.y[i]);
        const double sweep = 4 * std::atan(std::fabs(r.bulge[i]));
        length += r.bulge[i] == 0 ? chord : chord / (2 * std::sin(sweep / 2)) * sweep;
    }
    return length;
}

double ShapeArea(const Shape& s) { return s.oval ? kCopiesPi * s.ellipse.a * s.ellipse.b : RingArea(s.ring); }
double ShapeLength(const Shape& s) { return s.oval ? 2 * kCopiesPi * s.ellipse.a : RingLength(s.ring); }

std::string N(double v) { return DxfNumber(v); }

// The ring from corner `at`, or the other way round (each side's bulge then
// belongs to its other end and turns the other way).
Ring StartedAt(const Ring& r, std::size_t at, bool reversed)
{
    Ring out;
    const std::size_t n = r.x.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (!reversed) {
            const std::size_t i = (at + k) % n;
            out.x.push_back(r.x[i]), out.y.push_back(r.y[i]), out.bulge.push_back(r.bulge[i]);
        } else {
            const std::size_t i = (at + n - k) % n, before = (i + n - 1) % n;
            out.x.push_back(r.x[i]), out.y.push_back(r.y[i]), out.bulge.push_back(-r.bulge[before]);
        }
    }
    return out;
}

// A polyline of the ring's corners, closed or open over the corners given.
DxfPairs LwPolyline(const Ring& r, std::size_t first, std::size_t count, bool closed)
{
    DxfPairs e = {{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(count)}, {70, closed ? "1" : "0"}};
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = (first + k) % r.x.size();
        e = e + DxfPairs{{10, N(r.x[i])}, {20, N(r.y[i])}};
        if (k + 1 < count || closed)
            e.push_back({42, N(r.bulge[i])});
    }
    return e;
}

DxfPairs OldPolyline(const Ring& r)
{
    DxfPairs e = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "1"}};
    for (std::size_t i = 0; i < r.x.size(); ++i)
        e = e + DxfPairs{{0, "VERTEX"}, {8, "0"}, {10, N(r.x[i])}, {20, N(r.y[i])}, {30, "0"}, {42, N(r.bulge[i])}};
    return e + DxfPairs{{0, "SEQEND"}, {8, "0"}};
}

double Degrees(double radians) { return radians * 180 / kCopiesPi; }

// The side from corner i as a LINE, or as ARCs (cut in two at a random point
// or not, some written in the coordinate system of the other hand).
DxfPairs SideEntities(const Ring& r, std::size_t i, std::mt19937_64& random)
{
    const std::size_t j = (i + 1) % r.x.size();
    if (r.bulge[i] == 0)
        return DxfLine(r.x[i], r.y[i], r.x[j], r.y[j]);
    const double dx = r.x[j] - r.x[i], dy = r.y[j] - r.y[i];
    const double b = r.bulge[i];
    const double off = (1 - b * b) / (4 * b);
    const double cx = (r.x[i] + r.x[j]) / 2 - off * dy, cy = (r.y[i] + r.y[j]) / 2 + off * dx;
    const double radius = std::hypot(r.x[i] - cx, r.y[i] - cy);
    // Counter-clockwise from `from` to `to`.
    double from = std::atan2(r.y[i] - cy, r.x[i] - cx), to = std::atan2(r.y[j] - cy, r.x[j] - cx);
    if (b < 0)
        std::swap(from, to);
    if (to < from)
        to += 2 * kCopiesPi;
    std::vector<double> cuts = {from};
    if (std::bernoulli_distribution(0.5)(random))
        cuts.push_back(from + std::uniform_real_distribution<double>(0.2, 0.8)(random) * (to - from));
    cuts.push_back(to);
    DxfPairs e;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (std::bernoulli_distribution(0.25)(random)) {
            // Seen from below: x turns over, and so does the way angles run.
            e = e + DxfPairs{{0, "ARC"},
                             {8, "0"},
                             {10, N(-cx)},
                             {20, N(cy)},
                             {40, N(radius)},
                             {50, N(180 - Degrees(cuts[k + 1]))},
                             {51, N(180 - Degrees(cuts[k]))},
                             {210, "0"},
                             {220, "0"},
                             {230, "-1"}};
        } else {
            e = e + DxfPairs{{0, "ARC"},           {8, "0"}, {10, N(cx)}, {20, N(cy)}, {40, N(radius)},
                             {50, N(Degrees(cuts[k]))}, {51, N(Degrees(cuts[k + 1]))}};
        }
    }
    return e;
}

// The ring in open pieces: runs of sides as open polylines, or side by side
// as lines and arcs, in a random order.
DxfPairs RingInPieces(const Ring& r, std::mt19937_64& random)
{
    std::vector<DxfPairs> pieces;
    const std::size_t n = r.x.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = std::uniform_int_distribution<std::size_t>(1, n - i)(random);
        if (run > 1 && std::bernoulli_distribution(0.5)(random)) {
            pieces.push_back(LwPolyline(r, i, run + 1, false));
        } else {
            for (std::size_t k = i; k < i + run; ++k)
                pieces.push_back(SideEntities(r, k, random));
        }
        i += run;
    }
    std::shuffle(pieces.begin(), pieces.end(), random);
    DxfPairs all;
    for (const DxfPairs& p : pieces)
        all = all + p;
    return all;
}

// The point of the oval at parameter t, and the rational quadratic spline of
// it from parameter t over `quarters` quarter turns (the image of a circle's
// exact spline under the oval's axes).
void OvalPoint(const Oval& o, double t, double& x, double& y)
{
    const double u = o.a * std::cos(t), v = o.b * std::sin(t);
    x = o.cx + u * std::cos(o.turn) - v * std::sin(o.turn);
    y = o.cy + u * std::sin(o.turn) + v * std::cos(o.turn);
}

DxfPairs OvalSpline(const Oval& o, double t, int quarters, bool closed)
{
    const double w = std::sqrt(0.5);
    std::vector<double> px, py, weights, knots = {0, 0, 0};
    for (int q = 0; q <= 2 * quarters; ++q) {
        // Corners lie at the middle of each quarter, sqrt(2) out.
        const double at = t + q * kCopiesPi / 4;
        const double scale = q % 2 == 1 ? std::sqrt(2.0) : 1.0;
        const Oval stretched{o.cx, o.cy, o.a * scale, o.b * scale, o.turn};
        double x = 0, y = 0;
        OvalPoint(stretched, at, x, y);
        px.push_back(x), py.push_back(y), weights.push_back(q % 2 == 1 ? w : 1.0);
    }
    for (int q = 1; q < quarters; ++q)
        knots.insert(knots.end(), {double(q), double(q)});
    knots.insert(knots.end(), {double(quarters), double(quarters), double(quarters)});
    if (closed)
        px.back() = px.front(), py.back() = py.front();
    DxfPairs e = {{0, "SPLINE"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbSpline"}, {70, closed ? "9" : "8"},
                  {71, "2"}, {72, std::to_string(knots.size())}, {73, std::to_string(px.size())}, {74, "0"}};
    for (double k : knots)
        e.push_back({40, N(k)});
    for (std::size_t i = 0; i < px.size(); ++i)
        e = e + DxfPairs{{41, N(weights[i])}, {10, N(px[i])}, {20, N(py[i])}, {30, "0"}};
    return e;
}

// The oval as ELLIPSE entities from parameter t0 over the sweeps, each
// counter-clockwise or, seen from below, clockwise.
DxfPairs OvalEllipse(const Oval& o, double t0, double sweep, bool below)
{
    // Seen from below the minor axis turns over: the parameter runs the
    // other way, and the start is mirrored.
    const double start = below ? -t0 - sweep : t0;
    return {{0, "ELLIPSE"},
            {8, "0"},
            {100, "AcDbEllipse"},
            {10, N(o.cx)},
            {20, N(o.cy)},
            {30, "0"},
            {11, N(o.a * std::cos(o.turn))},
            {21, N(o.a * std::sin(o.turn))},
            {31, "0"},
            {210, "0"},
            {220, "0"},
            {230, below ? "-1" : "1"},
            {40, N(o.b / o.a)},
            {41, N(start)},
            {42, N(start + sweep)}};
}

DxfPairs OvalDrawn(const Oval& o, bool closedOnly, std::mt19937_64& random)
{
    const double t = std::uniform_real_distribution<double>(0, 2 * kCopiesPi)(random);
    const bool below = std::bernoulli_distribution(0.5)(random);
    switch (std::uniform_int_distribution<int>(0, closedOnly ? 1 : 3)(random)) {
    case 0:
        return OvalEllipse(o, t, 2 * kCopiesPi, below);
    case 1:
        return OvalSpline(o, t, 4, true);
    case 2: {
        // In three arcs of the ellipse.
        const double a = std::uniform_real_distribution<double>(0.5, 2.5)(random);
        const double b = std::uniform_real_distribution<double>(a + 0.5, 5.5)(random);
        return OvalEllipse(o, t, a, below) + OvalEllipse(o, t + a, b - a, !below) +
               OvalEllipse(o, t + b, 2 * kCopiesPi - b, below);
    }
    default:
        // In quarters of the spline.
        return OvalSpline(o, t, 1, false) + OvalSpline(o, t + kCopiesPi / 2, 2, false) +
               OvalSpline(o, t + 3 * kCopiesPi / 2, 1, false);
    }
}

// One way of drawing the shape, at random: closed entities only, or any.
DxfPairs Drawn(const Shape& s, bool closedOnly, std::mt19937_64& random)
{
    if (s.oval)
        return OvalDrawn(s.ellipse, closedOnly, random);
    const Ring r = StartedAt(s.ring, std::uniform_int_distribution<std::size_t>(0, s.ring.x.size() - 1)(random),
                             std::bernoulli_distribution(0.5)(random));
    const int ways = s.circle ? 5 : 3;
    switch (std::uniform_int_distribution<int>(0, closedOnly ? ways - 2 : ways - 1)(random)) {
    case 0:
        return LwPolyline(r, 0, r.x.size(), true);
    case 1:
        return OldPolyline(r);
    case 2:
        if (s.circle) {
            const Oval& c = s.ellipse;
            return {{0, "CIRCLE"}, {8, "0"}, {10, N(c.cx)}, {20, N(c.cy)}, {30, "0"}, {40, N(c.a)}};
        }
        return RingInPieces(r, random);
    case 3: {
        Oval c = s.ellipse;
        c.turn = std::uniform_real_distribution<double>(0, 2 * kCopiesPi)(random);
        return std::bernoulli_distribution(0.5)(random) ? OvalEllipse(c, 0, 2 * kCopiesPi, false)
                                                        : OvalSpline(c, 0, 4, true);
    }
    default:
        return RingInPieces(r, random);
    }
}

// A rectangle w by h about the centre, turned, its corners quarter arcs of
// radius r (none for square corners).
Shape RoundedRect(double cx, double cy, double w, double h, double r, double turn)
{
    Shape s;
    const auto corner = [&](double u, double v, double bulge) {
        s.ring.x.push_back(cx + u * std::cos(turn) - v * std::sin(turn));
        s.ring.y.push_back(cy + u * std::sin(turn) + v * std::cos(turn));
        s.ring.bulge.push_back(bulge);
    };
    if (r == 0) {
        corner(w / 2, -h / 2, 0), corner(w / 2, h / 2, 0), corner(-w / 2, h / 2, 0), corner(-w / 2, -h / 2, 0);
        return s;
    }
    // Counter-clockwise from the bottom side's right end, each corner's
    // arc leaving the side before it.
    const double b = std::tan(kCopiesPi / 8);
    corner(w / 2 - r, -h / 2, b), corner(w / 2, -h / 2 + r, 0);
    corner(w / 2, h / 2 - r, b), corner(w / 2 - r, h / 2, 0);
    corner(-w / 2 + r, h / 2, b), corner(-w / 2, h / 2 - r, 0);
    corner(-w / 2, -h / 2 + r, b), corner(-w / 2 + r, -h / 2, 0);
    return s;
}

// The radius of a quarter arc the joining's simplification (at a fifth of
// its tolerance) leaves one chord: its middle lies within that of the chord,
// r (1 - cos 45 deg). Its ends lie closer than the tolerance, and meet at
// one node.
double OneChordRadius(double joinTolerance) { return joinTolerance / 5 / (1 - 0.70710678118654752); }

// A shape of some size about the centre, turned: a circle in arcs, a
// rounded rectangle, one whose corners are arcs of radius up to `oneChord`,
// a convex polygon with some sides bulging out, an ellipse. Sizes in
// millimetres.
Shape SomeShape(double cx, double cy, double oneChord, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> size(0.5, 150), unit(0, 1);
    const double turn = unit(random) * 2 * kCopiesPi;
    Shape s;
    const auto corner = [&](double u, double v, double bulge) {
        s.ring.x.push_back(cx + u * std::cos(turn) - v * std::sin(turn));
        s.ring.y.push_back(cy + u * std::sin(turn) + v * std::cos(turn));
        s.ring.bulge.push_back(bulge);
    };
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0: {
        const double r = size(random);
        const int arcs = std::uniform_int_distribution<int>(2, 6)(random);
        for (int i = 0; i < arcs; ++i) {
            const double a = 2 * kCopiesPi * i / arcs;
            corner(r * std::cos(a), r * std::sin(a), std::tan(kCopiesPi / 2 / arcs));
        }
        s.circle = true;
        s.ellipse = {cx, cy, r, r, 0};
        break;
    }
    case 1: {
        const double w = size(random), h = size(random);
        return RoundedRect(cx, cy, w, h, (0.05 + 0.45 * unit(random)) * std::min(w, h), turn);
    }
    case 4: {
        const double w = size(random), h = size(random);
        return RoundedRect(cx, cy, w, h, (0.2 + 0.8 * unit(random)) * oneChord, turn);
    }
    case 2: {
        const int corners = std::uniform_int_distribution<int>(3, 9)(random);
        const double r = size(random);
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * kCopiesPi * (i + 0.6 * unit(random)) / corners;
            corner(r * std::cos(a), r * std::sin(a), std::bernoulli_distribution(0.6)(random) ? 0.4 * unit(random) : 0);
        }
        break;
    }
    default:
        s.oval = true;
        s.ellipse.cx = cx, s.ellipse.cy = cy, s.ellipse.turn = turn;
        s.ellipse.a = size(random);
        s.ellipse.b = s.ellipse.a * std::uniform_real_distribution<double>(0.2, 1.0)(random);
        break;
    }
    return s;
}

// The shape with one side (a quarter, or less) pushed out by `by` at its
// middle; an ellipse grown by it all round.
Shape QuarterGrown(const Shape& s, double by, std::mt19937_64& random)
{
    Shape grown = s;
    grown.circle = false;
    if (s.oval) {
        grown.ellipse.a += by, grown.ellipse.b += by;
        return grown;
    }
    Ring& r = grown.ring;
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, r.x.size() - 1)(random);
    const std::size_t j = (i + 1) % r.x.size();
    const double chord = std::hypot(r.x[j] - r.x[i], r.y[j] - r.y[i]);
    // The sagitta of a bulge b over a chord c: b c / 2.
    r.bulge[i] = 2 * (r.bulge[i] * chord / 2 + by) / chord;
    return grown;
}

Shape InUnits(Shape s, double mmPerUnit)
{
    for (double& v : s.ring.x)
        v /= mmPerUnit;
    for (double& v : s.ring.y)
        v /= mmPerUnit;
    Oval& o = s.ellipse;
    o.cx /= mmPerUnit, o.cy /= mmPerUnit, o.a /= mmPerUnit, o.b /= mmPerUnit;
    return s;
}

double OutlineArea(const CPolyline& outline)
{
    double twice = 0;
    const Point o = outline.At(0);
    for (int i = 0; i < outline.Size(); ++i) {
        const Point a = outline.At(i) - o, b = outline.At((i + 1) % outline.Size()) - o;
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice / 2);
}

// The stray the reader gives each curve bounds how far its chords lie from
// the curve, measured on the circle's own numbers (a chord's middle lies
// nearest the centre), and is no more than twice that: a looser bound would
// take outlines a little apart for copies. Circles, arcs and bulges of radii
// from 10 um to 5 m; the circle's spline, whose stray is its chord tolerance.
TEST(DxfCopies, EachCurvesStrayBoundsItsChords)
{
    std::mt19937_64 random(5);
    for (int round = 0; round < 200; ++round) {
        const double r = std::exp(std::uniform_real_distribution<double>(std::log(0.01), std::log(5000.0))(random));
        const double cx = std::uniform_real_distribution<double>(-1e4, 1e4)(random), cy = -cx / 3;
        const double a0 = std::uniform_real_distribution<double>(0, 2 * kCopiesPi)(random);
        const double sweep = std::uniform_real_distribution<double>(0.05, 2 * kCopiesPi - 0.05)(random);
        const Oval circle{cx, cy, r, r, a0};
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        OvalPoint(circle, 0, x0, y0);
        OvalPoint(circle, sweep, x1, y1);
        const struct {
            const char* kind;
            DxfPairs entity;
            bool tight;  // its chords reach their stray
        } curves[] = {
            {"circle", {{0, "CIRCLE"}, {8, "0"}, {10, N(cx)}, {20, N(cy)}, {30, "0"}, {40, N(r)}}, true},
            {"arc",
             {{0, "ARC"}, {8, "0"}, {10, N(cx)}, {20, N(cy)}, {40, N(r)}, {50, N(Degrees(a0))},
              {51, N(Degrees(a0 + sweep))}},
             true},
            {"bulge",
             {{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, N(x0)}, {20, N(y0)}, {42, N(std::tan(sweep / 4))},
              {10, N(x1)}, {20, N(y1)}},
             true},
            {"ellipse", OvalEllipse(circle, 0, sweep, false), true},
            {"spline", OvalSpline(circle, 0, 4, true), false},
        };
        for (const auto& c : curves) {
            SCOPED_TRACE(testing::Message() << c.kind << " r " << r << " sweep " << sweep);
            DXFReader reader;
            reader.ReadDxfText(DxfEntities(c.entity, {{9, "$INSUNITS"}, {70, "4"}}));
            ASSERT_EQ(reader.GetLayers().size(), 1u);
            const DxfLayer& layer = reader.GetLayers()[0];
            ASSERT_EQ(layer.polylines.size(), 1u);
            const CPolyline& p = layer.polylines[0];
            double farthest = 0;
            for (int i = 0; i + 1 < p.Size(); ++i) {
                const double mx = (p.At(i).x + p.At(i + 1).x) / 2 - cx, my = (p.At(i).y + p.At(i + 1).y) / 2 - cy;
                farthest = std::max(farthest, r - std::hypot(mx, my));
            }
            const double stray = layer.StrayOf(0);
            // Numbers 10 km out are rounded to some nanometres.
            EXPECT_LE(farthest, stray + 1e-8);
            EXPECT_LE(stray, DXFReader::kChordToleranceMm * (1 + 1e-9));
            if (c.tight) {
                EXPECT_GE(farthest, stray / 2 - 1e-8);
            }
        }
    }
}

struct DrawingUnit {
    const char* insUnits;  // null: left unsaid
    double mm;
};

// Random shapes, each drawn twice by entities chosen at random, from random
// starts, either way round, turned, near the origin or 100 m out, in
// millimetres, inches or an unsaid unit: one outline of the shape's own area
// (its chords may lack up to their stray along its length). The same shape
// with a quarter pushed out by a few times the copies' reach, drawn by closed
// entities beside it (lines two figures share are the joining's to read),
// stays two outlines of their own areas.
TEST(DxfCopies, OneShapeDrawnByTwoSetsOfEntitiesIsOneOutline)
{
    const DrawingUnit units[] = {{"4", 1.0}, {"1", 25.4}, {nullptr, 1.0}};
    for (const std::uint64_t seed : {11u, 12u, 13u, 14u}) {
        std::mt19937_64 random(seed);
        for (int round = 0; round < 100; ++round) {
            const DrawingUnit unit = units[std::uniform_int_distribution<int>(0, 2)(random)];
            const double far = std::bernoulli_distribution(0.25)(random) ? 1e5 : 0.0;
            const double joinMm = unit.insUnits ? kJoinMm : kChordMm;
            const Shape shapeMm = SomeShape(far + 200, far - 100, OneChordRadius(joinMm), random);
            const bool apart = std::bernoulli_distribution(0.3)(random);
            const double reachMm = kOutlineCopyDistance + 2 * kStrayMm;
            const Shape otherMm = apart ? QuarterGrown(shapeMm, 3 * reachMm, random) : shapeMm;
            const Shape shape = InUnits(shapeMm, unit.mm), other = InUnits(otherMm, unit.mm);
            const DxfPairs header = unit.insUnits ? DxfPairs{{9, "$INSUNITS"}, {70, unit.insUnits}} : DxfPairs{};
            const std::string text =
                DxfEntities(Drawn(shape, false, random) + Drawn(other, apart, random), header);
            SCOPED_TRACE(text);
            DXFReader reader;
            reader.ReadDxfText(text);
            ASSERT_TRUE(reader.GetErrors().empty());
            std::vector<CPolyline> closed, open;
            const double join = joinMm / unit.mm;
            const DrawingRepeats repeats =
                CollectDrawingOutlines(reader.GetLayers(), join,
                                       OutlineCopyDistance(unit.insUnits != nullptr, unit.mm), closed, open);
            // A corner small enough to be one chord meets itself at one
            // node; what of it the joining leaves out bounds nothing.
            for (const CPolyline& piece : open) {
                const BoundingBox box = piece.GetBoundingBox();
                EXPECT_LE(std::hypot(box.max.x - box.min.x, box.max.y - box.min.y), 2 * join);
            }
            std::vector<double> areas;
            for (const CPolyline& outline : closed)
                areas.push_back(OutlineArea(outline) * unit.mm * unit.mm);
            std::sort(areas.begin(), areas.end());
            std::vector<const Shape*> expected = {&shapeMm};
            if (apart)
                expected.push_back(&otherMm);
            std::sort(expected.begin(), expected.end(),
                      [](const Shape* a, const Shape* b) { return ShapeArea(*a) < ShapeArea(*b); });
            ASSERT_EQ(areas.size(), expected.size());
            if (!apart) {
                EXPECT_GE(repeats.outlines + repeats.pieces, 1u);
            }
            for (std::size_t i = 0; i < areas.size(); ++i) {
                const double exact = ShapeArea(*expected[i]);
                EXPECT_NEAR(areas[i], exact, kStrayMm * ShapeLength(*expected[i]) + 1e-9 * exact) << i;
            }
        }
    }
}

// A rectangle, square-cornered or rounded, beside itself grown all round by
// a little more than the copy distance, drawn closed: their straight sides
// lie that far apart along their whole length, and a straight side strays
// from nothing, however far the chords of its outline's arcs and what the
// simplifying moved stray: two outlines of their own areas. Millimetres and
// inches, turned, near the origin or 100 m out, the first drawn by any
// entities.
TEST(DxfCopies, SidesALittleFartherApartThanTheCopyDistanceAreTwoOutlines)
{
    const DrawingUnit units[] = {{"4", 1.0}, {"1", 25.4}};
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> size(0.5, 150), unit01(0, 1);
    for (int round = 0; round < 200; ++round) {
        const DrawingUnit unit = units[round % 2];
        const double far = std::bernoulli_distribution(0.3)(random) ? 1e5 : 0.0;
        const double turn = unit01(random) * 2 * kCopiesPi;
        const double w = size(random), h = size(random);
        const double r = std::bernoulli_distribution(0.25)(random) ? 0.0 : (0.05 + 0.45 * unit01(random)) * std::min(w, h);
        const double by = (1.2 + 0.8 * unit01(random)) * kOutlineCopyDistance;
        const double cx = far + 200, cy = far - 100;
        const Shape shapeMm = RoundedRect(cx, cy, w, h, r, turn);
        const Shape grownMm = RoundedRect(cx, cy, w + 2 * by, h + 2 * by, r > 0 ? r + by : 0.0, turn);
        const Shape shape = InUnits(shapeMm, unit.mm), grown = InUnits(grownMm, unit.mm);
        const std::string text = DxfEntities(Drawn(shape, false, random) + Drawn(grown, true, random),
                                             {{9, "$INSUNITS"}, {70, unit.insUnits}});
        SCOPED_TRACE(text);
        DXFReader reader;
        reader.ReadDxfText(text);
        ASSERT_TRUE(reader.GetErrors().empty());
        std::vector<CPolyline> closed, open;
        const DrawingRepeats repeats = CollectDrawingOutlines(reader.GetLayers(), kJoinMm / unit.mm,
                                                              OutlineCopyDistance(true, unit.mm), closed, open);
        EXPECT_TRUE(open.empty());
        EXPECT_EQ(repeats.outlines, 0u);
        ASSERT_EQ(closed.size(), 2u);
        std::vector<double> areas = {OutlineArea(closed[0]) * unit.mm * unit.mm,
                                     OutlineArea(closed[1]) * unit.mm * unit.mm};
        std::sort(areas.begin(), areas.end());
        EXPECT_NEAR(areas[0], ShapeArea(shapeMm), kStrayMm * ShapeLength(shapeMm) + 1e-9 * ShapeArea(shapeMm));
        EXPECT_NEAR(areas[1], ShapeArea(grownMm), kStrayMm * ShapeLength(grownMm) + 1e-9 * ShapeArea(grownMm));
    }
}

// A square whose corner is a quarter arc cut into a single chord, drawn as
// lines and that chord with its ends a little off the lines' (the joining
// moves them onto the nodes where they meet, or, closer than its tolerance,
// onto one node), and the same square drawn closed with the arc in two
// chords: one outline, for the chord strays from its arc by the arc's sagitta
// wherever its ends went.
TEST(DxfCopies, AnArcOfOneChordKeepsItsStrayWhereverItsEndsMove)
{
    const double join = kJoinMm, side = 10;
    for (const double r : {0.1, 0.01}) {
        const double half = r * (1 - std::cos(kCopiesPi / 8));
        const double mx = side - r + r * std::sin(kCopiesPi / 4), my = r - r * std::cos(kCopiesPi / 4);
        // Up to what moves the chord less than the copy distance off its arc.
        for (const double moved : {0.0, 1e-9, 1e-6, 2e-4}) {
            SCOPED_TRACE(testing::Message() << "radius " << r << " ends moved " << moved);
            DxfLayer layer;
            const auto line = [&](double x0, double y0, double x1, double y1) {
                CPolyline p;
                p.Add(x0, y0, 0), p.Add(x1, y1, 0);
                return p;
            };
            layer.Add(line(0, 0, side - r, 0));
            layer.Add(line(side - r + moved, moved, side - moved, r + moved), r * (1 - std::cos(kCopiesPi / 4)));
            layer.Add(line(side, r, side, side));
            layer.Add(line(side, side, 0, side));
            layer.Add(line(0, side, 0, 0));
            CPolyline drawn;
            for (const auto& [x, y] : std::vector<std::pair<double, double>>{
                     {0, 0}, {side - r, 0}, {mx, my}, {side, r}, {side, side}, {0, side}, {0, 0}})
                drawn.Add(x, y, 0);
            layer.Add(drawn, half);
            std::vector<CPolyline> closed, open;
            const DrawingRepeats repeats =
                CollectDrawingOutlines({layer}, join, OutlineCopyDistance(true, 1.0), closed, open);
            EXPECT_EQ(closed.size(), 1u);
            EXPECT_EQ(repeats.outlines, 1u);
            // A chord shorter than the tolerance is left out as what it is: no line.
            for (const CPolyline& piece : open)
                EXPECT_LE(piece.LengthXY(), join);
        }
    }
}

}  // namespace
