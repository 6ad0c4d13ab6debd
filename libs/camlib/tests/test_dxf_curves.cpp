// DXF curves read as drawn: every entity in its own coordinate system, its
// groups in any order and defaulted where DXF gives a default, every curve
// within the chord tolerance at any size. The oracle is DXF's own definition
// of each entity, written out here apart from the reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dxf_text.h"

namespace {

constexpr double kPi = 3.141592653589793;

std::vector<CPolyline> ReadPolylines(const DxfPairs& entities, const DxfPairs& header = {})
{
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(entities, header));
    EXPECT_TRUE(reader.GetErrors().empty());
    std::vector<CPolyline> polylines;
    for (const DxfLayer& layer : reader.GetLayers())
        polylines.insert(polylines.end(), layer.polylines.begin(), layer.polylines.end());
    return polylines;
}

// Twice the signed area the polyline encloses with the chord from its last point to its first.
double TwiceSignedArea(const CPolyline& polyline)
{
    double twice = 0;
    const Point& o = polyline.First();
    for (int i = 1; i + 1 < polyline.Size(); ++i) {
        const Point& a = polyline.At(i);
        const Point& b = polyline.At(i + 1);
        twice += (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
    }
    return twice;
}

Point Centroid(const CPolyline& polyline)
{
    double twice = 0, x = 0, y = 0;
    const Point& o = polyline.First();
    for (int i = 1; i + 1 < polyline.Size(); ++i) {
        const Point a = polyline.At(i) - o, b = polyline.At(i + 1) - o;
        const double cross = a.x * b.y - b.x * a.y;
        twice += cross;
        x += (a.x + b.x) * cross;
        y += (a.y + b.y) * cross;
    }
    return Point(o.x + x / (3 * twice), o.y + y / (3 * twice), 0);
}

double Length(const CPolyline& polyline)
{
    double length = 0;
    for (int i = 1; i < polyline.Size(); ++i)
        length += polyline.At(i).DistanceXY(polyline.At(i - 1));
    return length;
}

DxfPairs MillimetreHeader() { return {{9, "$INSUNITS"}, {70, "4"}}; }

DxfPairs ClosedSquare(double x0, double y0, double side)
{
    return {{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}, {10, DxfNumber(x0)}, {20, DxfNumber(y0)},
            {10, DxfNumber(x0 + side)}, {20, DxfNumber(y0)}, {10, DxfNumber(x0 + side)}, {20, DxfNumber(y0 + side)},
            {10, DxfNumber(x0)}, {20, DxfNumber(y0 + side)}};
}

// A slot of two half circles of radius 10 around (-150, 50) in its own
// plane: bulge 1 on the right side, bulge 1 on the left.
const std::vector<std::pair<int, std::string>> kSlotVertices = {
    {10, "-140"}, {20, "40"}, {42, "1"}, {10, "-140"}, {20, "60"}, {10, "-160"}, {20, "60"}, {42, "1"},
    {10, "-160"}, {20, "40"}};
constexpr double kSlotArea = 20 * 20 + kPi * 100;

DxfPairs SlotAsPolyline(const DxfPairs& header)
{
    DxfPairs p = DxfPairs{{0, "POLYLINE"}, {8, "0"}} + header;
    for (std::size_t i = 0; i < kSlotVertices.size(); i += 2) {
        p = p + DxfPairs{{0, "VERTEX"}, {8, "0"}, kSlotVertices[i], kSlotVertices[i + 1], {30, "2"}};
        if (i + 2 < kSlotVertices.size() && kSlotVertices[i + 2].first == 42) {
            p.push_back(kSlotVertices[i + 2]);
            ++i;
        }
    }
    return p + DxfPairs{{0, "SEQEND"}};
}

// The drawings an issue found read wrong, each with what it draws: one
// closed outline (or an arc closed by its chord) of this area and centroid.
TEST(DxfCurves, EntitiesAreReadWhereAndAsTheDrawingPutsThem)
{
    const double halfEllipse = kPi * 30 * 15 / 2, ellipseBow = 4 * 15 / (3 * kPi), xBow = 4 * 30 / (3 * kPi);
    const double arcBow = 4 * 10 / (3 * kPi);
    // A 2 m panel whose 2 m side bows out along an arc of radius 12 m.
    const double panelSweep = 2 * std::asin(1000.0 / 12000.0);
    const double panelBow = 12000 * 12000 / 2.0 * (panelSweep - std::sin(panelSweep));
    const double panelBulge = std::tan(panelSweep / 4);
    // A segment's centroid lies chord^3 / (12 area) from its circle's centre.
    const double panelBowY = 300 - 12000 * std::cos(panelSweep / 2) + std::pow(2000, 3) / (12 * panelBow);
    const struct {
        const char* what;
        DxfPairs drawing;
        double area, x, y;
    } cases[] = {
        {"circle mirrored: its plane's centre (-150, 50) is the world's (150, 50)",
         {{0, "CIRCLE"}, {10, "-150"}, {20, "50"}, {30, "0"}, {40, "10"}, {210, "0"}, {220, "0"}, {230, "-1"}},
         -kPi * 100, 150, 50},
        {"slot of bulges mirrored", DxfPairs{{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {38, "3"}} + kSlotVertices +
                                        DxfPairs{{210, "0"}, {220, "0"}, {230, "-1"}},
         -kSlotArea, 150, 50},
        {"slot of bulges as a mirrored 2-D POLYLINE",
         SlotAsPolyline({{66, "1"}, {10, "0"}, {20, "0"}, {30, "2"}, {70, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}}),
         -kSlotArea, 150, 50},
        {"slot as a POLYLINE whose flags come before group 66", SlotAsPolyline({{70, "1"}, {66, "1"}}), kSlotArea,
         -150, 50},
        {"slot as a POLYLINE without group 66", SlotAsPolyline({{70, "1"}}), kSlotArea, -150, 50},
        {"half ellipse mirrored: the lower half",
         {{0, "ELLIPSE"}, {10, "100"}, {20, "50"}, {30, "0"}, {11, "30"}, {21, "0"}, {31, "0"}, {40, "0.5"},
          {41, "0"}, {42, DxfNumber(kPi)}, {210, "0"}, {220, "0"}, {230, "-1"}},
         -halfEllipse, 100, 50 - ellipseBow},
        {"ellipse from 3 pi / 2 across 0 to pi / 2: the right half",
         {{0, "ELLIPSE"}, {10, "100"}, {20, "50"}, {30, "0"}, {11, "30"}, {21, "0"}, {31, "0"}, {40, "0.5"},
          {41, DxfNumber(1.5 * kPi)}, {42, DxfNumber(0.5 * kPi)}},
         halfEllipse, 100 + xBow, 50},
        {"ellipse from 0 to 4 pi: one turn",
         {{0, "ELLIPSE"}, {10, "100"}, {20, "50"}, {30, "0"}, {11, "30"}, {21, "0"}, {31, "0"}, {40, "0.5"},
          {41, "0"}, {42, DxfNumber(4 * kPi)}},
         2 * halfEllipse, 100, 50},
        // The plane's x axis is (0, 0, 1) x n = (0, 1, 0), its y axis n x (0, 1, 0) = (-0.8, 0, 0.6):
        // seen from above, an ellipse of axes 10 and 8 around (0, 10).
        {"circle on a tilted plane",
         {{0, "CIRCLE"}, {10, "10"}, {20, "0"}, {30, "0"}, {40, "10"}, {210, "0.6"}, {220, "0"}, {230, "0.8"}},
         kPi * 100 * 0.8, 0, 10},
        {"circle without its z", {{0, "CIRCLE"}, {10, "5"}, {20, "6"}, {40, "10"}}, kPi * 100, 5, 6},
        {"arc without its z", {{0, "ARC"}, {10, "5"}, {20, "6"}, {40, "10"}, {50, "0"}, {51, "180"}},
         kPi * 100 / 2, 5, 6 + arcBow},
        {"ellipse without its z, ratio or parameters", {{0, "ELLIPSE"}, {10, "5"}, {20, "6"}, {11, "0"}, {21, "7"}},
         kPi * 49, 5, 6},
        {"bulge after the vertex widths",
         {{0, "LWPOLYLINE"}, {90, "2"}, {70, "1"}, {10, "0"}, {20, "0"}, {40, "1"}, {41, "1"}, {42, "1"},
          {10, "20"}, {20, "0"}, {40, "1"}, {41, "1"}},
         kPi * 100 / 2, 10, -arcBow},
        {"circle of radius 1 m", {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1000"}}, kPi * 1e6, 0, 0},
        {"bulge of radius 12 m on a 2 m panel",
         {{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "2000"}, {20, "0"}, {10, "2000"},
          {20, "300"}, {42, DxfNumber(panelBulge)}, {10, "0"}, {20, "300"}},
         600000 + panelBow, 1000, (600000 * 150 + panelBow * panelBowY) / (600000 + panelBow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CPolyline> read = ReadPolylines(c.drawing, MillimetreHeader());
        if (read.size() != 1u || read[0].Size() < 3) {
            ADD_FAILURE() << "read as " << read.size() << " polylines";
            continue;
        }
        const CPolyline& outline = read[0];
        // The area stays within a band of the chord tolerance (0.001 mm) along the curve.
        const double area = TwiceSignedArea(outline) / 2;
        EXPECT_NEAR(area, c.area, 0.001 * Length(outline)) << area;
        const Point centroid = Centroid(outline);
        EXPECT_NEAR(centroid.x, c.x, 1e-3);
        EXPECT_NEAR(centroid.y, c.y, 1e-3);
        EXPECT_LE(outline.Size(), DXFReader::kMaxArcPoints + 8);
    }
}

// Where the sheet's layout (paper space) is not part of the model.
TEST(DxfCurves, PaperSpaceIsLeftOutAndNamed)
{
    DxfPairs polyline = {{0, "POLYLINE"}, {67, "1"}, {8, "sheet"}, {66, "1"}, {70, "1"}};
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {3, 3}})
        polyline = polyline + DxfPairs{{0, "VERTEX"}, {8, "sheet"}, {67, "1"}, {10, DxfNumber(x)},
                                       {20, DxfNumber(y)}};
    polyline = polyline + DxfPairs{{0, "SEQEND"}, {67, "1"}};
    const DxfPairs entities =
        ClosedSquare(0, 0, 10) + DxfPairs{{0, "CIRCLE"}, {8, "sheet"}, {67, "1"}, {10, "5"}, {20, "5"}, {40, "2"}} +
        polyline + DxfPairs{{0, "TEXT"}, {8, "sheet"}, {67, "1"}, {10, "0"}, {20, "0"}, {1, "Title"}} +
        DxfPairs{{0, "CIRCLE"}, {8, "model"}, {67, "0"}, {10, "5"}, {20, "5"}, {40, "1"}};
    const DxfPairs blocks = {{0, "SECTION"}, {2, "BLOCKS"},
                             {0, "BLOCK"}, {2, "*Paper_Space0"}, {10, "0"}, {20, "0"},
                             {0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "3"},
                             {0, "ENDBLK"},
                             {0, "BLOCK"}, {2, "bolt"}, {10, "0"}, {20, "0"},
                             {0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "3"},
                             {0, "ENDBLK"}, {0, "ENDSEC"}};
    DXFReader reader;
    reader.ReadDxfText(DxfText(blocks) + DxfEntities(entities));
    EXPECT_EQ(FindLayer(reader, "sheet"), nullptr);
    ASSERT_NE(FindLayer(reader, "model"), nullptr);
    EXPECT_EQ(FindLayer(reader, "model")->polylines.size(), 1u);
    const std::map<std::string, std::size_t> expected = {
        {"CIRCLE (paper space)", 2}, {"POLYLINE (paper space)", 1}, {"TEXT (paper space)", 1}};
    EXPECT_EQ(reader.GetUnreadEntities(), expected);
    ASSERT_EQ(reader.GetBlocks().size(), 2u);
    EXPECT_EQ(reader.GetBlocks()[1].polylines.size(), 1u);
    EXPECT_TRUE(reader.GetErrors().empty());
}

// --- The property: random curves of every kind against DXF's definitions ---

// A curve as DXF defines it, in world coordinates: centre + a cos t u + b sin t v
// for t from t0 over the sweep, u and v unit vectors at right angles (a circle has a = b).
struct TrueCurve {
    Point centre, u, v;
    double a = 1, b = 1, t0 = 0, sweep = 2 * kPi;

    Point At(double t) const { return centre + u * (a * std::cos(t)) + v * (b * std::sin(t)); }

    // The exact distance from p to the whole ellipse (Eberly's bisection on
    // the normal's foot), or to the circle.
    double Distance(const Point& p) const
    {
        const Point d = p - centre;
        const double x = std::fabs(d.Dot(u)), y = std::fabs(d.Dot(v));
        if (a == b)
            return std::fabs(std::hypot(x, y) - a);
        const double e0 = a, e1 = b;  // a >= b
        if (y > 0) {
            if (x > 0) {
                const double z0 = x / e0, z1 = y / e1, g = z0 * z0 + z1 * z1 - 1;
                if (g == 0)
                    return 0;
                const double r0 = (e0 / e1) * (e0 / e1), n0 = r0 * z0;
                double s0 = z1 - 1, s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1, s = 0;
                for (int i = 0; i < 2000; ++i) {
                    s = 0.5 * (s0 + s1);
                    if (s == s0 || s == s1)
                        break;
                    const double q0 = n0 / (s + r0), q1 = z1 / (s + 1), h = q0 * q0 + q1 * q1 - 1;
                    if (h > 0)
                        s0 = s;
                    else if (h < 0)
                        s1 = s;
                    else
                        break;
                }
                const double x0 = r0 * x / (s + r0), x1 = y / (s + 1);
                return std::hypot(x0 - x, x1 - y);
            }
            return std::fabs(y - e1);
        }
        const double numer = e0 * x, denom = e0 * e0 - e1 * e1;
        if (numer < denom) {
            const double xde = numer / denom;
            return std::hypot(e0 * xde - x, e1 * std::sqrt(1 - xde * xde));
        }
        return std::fabs(x - e0);
    }

    // The area between the curve and its chord: an affine image of a circle's segment.
    double Area() const { return a * b / 2 * (sweep - std::sin(sweep)); }
};

// The arbitrary-axis rule for an extrusion (0, 0, s): the plane's x axis is
// (0, 1, 0) x (0, 0, s) = (s, 0, 0), its y axis (0, 0, s) x (s, 0, 0) = (0, 1, 0).
Point FromPlane(double x, double y, double s) { return Point(s * x, y, 0); }

struct CurveSample {
    std::string what;
    DxfPairs entity;
    TrueCurve curve;
    double areaSign = 1;  // +1 counter-clockwise in the world
    bool whole = false;
};

CurveSample RandomCurve(std::mt19937& random, double unit)
{
    std::uniform_real_distribution<double> unitRandom(0, 1);
    const auto uniform = [&](double low, double high) { return low + (high - low) * unitRandom(random); };
    const double radius = std::exp(uniform(std::log(0.1), std::log(10000.0))) / unit;
    const double s = unitRandom(random) < 0.5 ? 1 : -1;
    const double cx = uniform(-1000, 1000) / unit, cy = uniform(-1000, 1000) / unit;
    const DxfPairs normal = {{210, "0"}, {220, "0"}, {230, DxfNumber(s)}};
    CurveSample sample;
    TrueCurve& curve = sample.curve;
    const int kind = static_cast<int>(uniform(0, 5));
    const int turns = static_cast<int>(uniform(-2, 3));  // whole turns added to the end
    if (kind == 0 || kind == 1) {
        // CIRCLE and ARC: centre and angles in the plane, counter-clockwise about the normal.
        curve.centre = FromPlane(cx, cy, s);
        curve.u = FromPlane(1, 0, s);
        curve.v = FromPlane(0, 1, s);
        curve.a = curve.b = radius;
        sample.areaSign = s;
        if (kind == 0) {
            sample.what = "circle";
            sample.whole = true;
            sample.entity = DxfPairs{{0, "CIRCLE"}, {10, DxfNumber(cx)}, {20, DxfNumber(cy)}, {30, "0"},
                                     {40, DxfNumber(radius)}} + normal;
        } else {
            sample.what = "arc";
            const double start = uniform(-720, 720), sweep = uniform(0.5, 359.5);
            curve.t0 = start * kPi / 180;
            curve.sweep = sweep * kPi / 180;
            sample.entity = DxfPairs{{0, "ARC"}, {10, DxfNumber(cx)}, {20, DxfNumber(cy)}, {30, "0"},
                                     {40, DxfNumber(radius)}, {50, DxfNumber(start)},
                                     {51, DxfNumber(start + sweep + 360.0 * turns)}} + normal;
        }
    } else if (kind == 2) {
        // ELLIPSE: centre and major axis in the world; the minor axis is
        // the normal x the major axis, scaled by the ratio.
        sample.what = "ellipse";
        const double angle = uniform(0, 2 * kPi), ratio = uniform(0.05, 1);
        curve.centre = Point(cx, cy, 0);
        curve.u = Point(std::cos(angle), std::sin(angle), 0);
        curve.v = Point(0, 0, s).Cross(curve.u);
        curve.a = radius;
        curve.b = radius * ratio;
        sample.areaSign = s;
        const double start = uniform(-4 * kPi, 4 * kPi);
        sample.whole = unitRandom(random) < 0.25;
        const double sweep = sample.whole ? 0 : uniform(0.01, 2 * kPi - 0.01);
        curve.t0 = start;
        curve.sweep = sample.whole ? 2 * kPi : sweep;
        const double end = start + sweep + 2 * kPi * (sample.whole && turns == 0 ? 1 : turns);
        sample.entity = DxfPairs{{0, "ELLIPSE"}, {10, DxfNumber(cx)}, {20, DxfNumber(cy)}, {30, "0"},
                                 {11, DxfNumber(radius * curve.u.x)}, {21, DxfNumber(radius * curve.u.y)},
                                 {31, "0"}, {40, DxfNumber(ratio)}, {41, DxfNumber(start)},
                                 {42, DxfNumber(end)}} + normal;
    } else if (kind == 4) {
        // A SPLINE, in world coordinates whatever its normal says: the
        // rational quadratic whose middle control point, weighted by the cosine
        // of half the sweep, lies where the arc's end tangents meet draws
        // that arc of a circle exactly.
        sample.what = "spline";
        const double start = uniform(0, 2 * kPi), sweep = uniform(0.05, kPi - 0.05);
        const double middle = start + sweep / 2, reach = radius / std::cos(sweep / 2);
        curve.centre = Point(cx, cy, 0);
        curve.u = Point(std::cos(start), std::sin(start), 0);
        curve.v = Point(-std::sin(start), std::cos(start), 0);
        curve.a = curve.b = radius;
        curve.sweep = sweep;
        sample.entity = DxfPairs{{0, "SPLINE"}, {100, "AcDbEntity"}, {100, "AcDbSpline"}} + normal +
                        DxfPairs{{70, "8"}, {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"}, {40, "0"}, {40, "0"},
                                 {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {41, "1"},
                                 {41, DxfNumber(std::cos(sweep / 2))}, {41, "1"}};
        for (const auto& [x, y] : {std::pair{cx + radius * std::cos(start), cy + radius * std::sin(start)},
                                   {cx + reach * std::cos(middle), cy + reach * std::sin(middle)},
                                   {cx + radius * std::cos(start + sweep), cy + radius * std::sin(start + sweep)}})
            sample.entity = sample.entity + DxfPairs{{10, DxfNumber(x)}, {20, DxfNumber(y)}, {30, "0"}};
    } else {
        // A bulged LWPOLYLINE segment: the bulge is the tangent of a quarter
        // of the included angle, positive counter-clockwise in the plane; the
        // arc's middle lies bulge x chord / 2 to the right of the chord.
        sample.what = "bulge";
        double included = uniform(0.01, 2 * kPi - 0.1);
        if (unitRandom(random) < 0.5)
            included = -included;
        const double bulge = std::tan(included / 4);
        const double chord = 2 * radius * std::sin(std::fabs(included) / 2);
        const double heading = uniform(0, 2 * kPi);
        const double x1 = cx, y1 = cy, x2 = cx + chord * std::cos(heading), y2 = cy + chord * std::sin(heading);
        const double sagitta = bulge * chord / 2;
        const double mx = (x1 + x2) / 2 + sagitta * std::sin(heading), my = (y1 + y2) / 2 - sagitta * std::cos(heading);
        // The circle through the ends and the arc's middle (its centre found
        // from the first end, where the numbers are small).
        const double bx = mx - x1, by = my - y1, ex = x2 - x1, ey = y2 - y1;
        const double d = 2 * (bx * ey - by * ex);
        const double qb = bx * bx + by * by, qe = ex * ex + ey * ey;
        const double ox = x1 + (ey * qb - by * qe) / d, oy = y1 + (bx * qe - ex * qb) / d;
        const double r = std::hypot(x1 - ox, y1 - oy);
        const double ux = (x1 - ox) / r, uy = (y1 - oy) / r;
        const double turn = included > 0 ? 1 : -1;
        curve.centre = FromPlane(ox, oy, s);
        curve.u = FromPlane(ux, uy, s);
        curve.v = FromPlane(-uy * turn, ux * turn, s);
        curve.a = curve.b = r;
        curve.sweep = std::fabs(included);
        sample.areaSign = s * turn;
        sample.entity = DxfPairs{{0, "LWPOLYLINE"}, {90, "2"}, {70, "0"}, {10, DxfNumber(x1)}, {20, DxfNumber(y1)},
                                 {42, DxfNumber(bulge)}, {10, DxfNumber(x2)}, {20, DxfNumber(y2)}} + normal;
    }
    return sample;
}

TEST(DxfCurves, RandomCurvesLieWithinTheChordToleranceAtAnySize)
{
    // Drawings in millimetres, inches, metres and without units (taken as
    // millimetres): the tolerance is 0.001 mm in each.
    const struct {
        DxfPairs header;
        double unit;
    } units[] = {{MillimetreHeader(), 1.0}, {{{9, "$INSUNITS"}, {70, "1"}}, 25.4},
                 {{{9, "$INSUNITS"}, {70, "6"}}, 1000.0}, {{}, 1.0}};
    std::mt19937 random(20261216);
    for (int n = 0; n < 600; ++n) {
        const auto& u = units[n % 4];
        const CurveSample sample = RandomCurve(random, u.unit);
        const TrueCurve& curve = sample.curve;
        SCOPED_TRACE(testing::Message() << "sample " << n << ": " << sample.what << " a " << curve.a << " b "
                                        << curve.b << " unit " << u.unit << " t0 " << curve.t0 << " sweep "
                                        << curve.sweep);
        const std::vector<CPolyline> read = ReadPolylines(sample.entity, u.header);
        if (read.size() != 1u || read[0].Size() < 2) {
            ADD_FAILURE() << "read as " << read.size() << " polylines";
            continue;
        }
        const CPolyline& p = read[0];
        const double tolerance = 0.001 / u.unit;
        const double rounding = 1e-13 * (curve.a + curve.centre.Length()) * 100;
        // No more points than the tolerance needs (a few times over where a
        // spline is halved by its bend, a few hundred a turn for a small
        // curve's area), nor, for an arc, than a curve as large as a part has.
        const double turns = curve.sweep / (2 * kPi);
        const double need = curve.sweep / (2 * std::acos(1 - tolerance / std::max(curve.a, curve.b)));
        const double most = sample.what == "spline" ? HUGE_VAL : std::ceil(DXFReader::kMaxArcPoints * turns);
        EXPECT_LE(p.Size(), std::min(most, 4 * need + 200 * turns) + 3);
        // Ends where the curve ends; vertices on the curve, chords within the tolerance of it.
        EXPECT_LE(p.First().DistanceXY(curve.At(curve.t0)), rounding);
        EXPECT_LE(p.Last().DistanceXY(curve.At(curve.t0 + curve.sweep)), rounding);
        double worstVertex = 0, worstChord = 0;
        for (int i = 0; i < p.Size(); ++i) {
            worstVertex = std::max(worstVertex, curve.Distance(p.At(i)));
            if (i > 0)
                worstChord = std::max(worstChord, curve.Distance((p.At(i - 1) + p.At(i)) * 0.5));
        }
        EXPECT_LE(worstVertex, rounding);
        EXPECT_LE(worstChord, tolerance * (1 + 1e-9) + rounding);
        // The area it draws (with its chord when open) is the curve's, to the
        // tolerance along its length, on the side the drawing says; a whole
        // curve keeps its area to 0.1 % however small it is.
        const double expected = sample.whole ? kPi * curve.a * curve.b : curve.Area();
        const double area = TwiceSignedArea(p) / 2 * sample.areaSign;
        EXPECT_NEAR(area, expected, tolerance * curve.sweep * curve.a + rounding * curve.a) << area;
        if (sample.whole)
            EXPECT_LE(std::fabs(area - expected), 0.001 * expected);
    }
}

}  // namespace
