// The curves of an SVG drawing read as chords, every chord within the
// tolerance of the curve between its ends. The oracle evaluates each Bezier
// itself, densely, from the numbers the drawing was written with, and
// measures each chord against the curve's points between its ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "brenvik/SvgCurves.h"
#include "brenvik/SvgImport.h"

namespace {

struct Xy {
    double x = 0, y = 0;
};

Xy Lerp(const Xy& a, const Xy& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// By repeated interpolation (de Casteljau), for a quadratic or a cubic as written.
Xy BezierAt(std::vector<Xy> c, double t)
{
    for (std::size_t n = c.size(); n > 1; --n)
        for (std::size_t i = 0; i + 1 < n; ++i)
            c[i] = Lerp(c[i], c[i + 1], t);
    return c[0];
}

double DistanceToSegment(const Xy& p, const Xy& a, const Xy& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

struct Curve {
    std::string kind;
    std::vector<Xy> controls;  // 3 for a quadratic, 4 for a cubic; pixels, Y down
};

// The page is this high in pixels; the reader turns Y over about it.
constexpr double kPage = 144.0;

std::string Drawing(const Curve& c)
{
    std::string d = fmt::format("M{} {} {}", c.controls[0].x, c.controls[0].y, c.controls.size() == 3 ? "Q" : "C");
    for (std::size_t i = 1; i < c.controls.size(); ++i)
        d += fmt::format(" {} {}", c.controls[i].x, c.controls[i].y);
    if (c.kind == "loop back to its start")
        d += " l 1 1";
    return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{0}"><path d="{1}"/></svg>)",
                       kPage, d);
}

// What the reader must hold to: half a hundredth of a pixel, or for a curve larger
// than any part a share of its extent. Pixels.
double AllowedStray(const Curve& c)
{
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const Xy& p : c.controls) {
        low[0] = std::min(low[0], p.x), high[0] = std::max(high[0], p.x);
        low[1] = std::min(low[1], p.y), high[1] = std::max(high[1], p.y);
    }
    return std::max(0.005,
                    kCurveExtentTolerance * std::hypot(high[0] - low[0], high[1] - low[1]));
}

// The parameter in [low, high] of the curve's point nearest p (golden section
// search), and its distance.
std::pair<double, double> Nearest(const Curve& c, const Xy& p, double low, double high)
{
    const auto distance = [&](double t) {
        const Xy q = BezierAt(c.controls, t);
        return std::hypot(q.x - p.x, q.y - p.y);
    };
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 64 && high > low; ++i) {
        const double a = high - ratio * (high - low), b = low + ratio * (high - low);
        if (distance(a) <= distance(b))
            high = b;
        else
            low = a;
    }
    const double t = (low + high) / 2;
    return {t, distance(t)};
}

// Fails with the worst chord's stray when a chord leaves the curve between its
// ends by more than allowed, or a vertex lies off the curve. Each vertex is
// found on the curve walking on from the last one: at the first of the
// curve's approaches to it that reaches it (a curve may pass close by a
// vertex before it comes to it, at a cusp or a loop).
void ExpectChordsOnTheCurve(const Curve& c, const CPolyline& inches)
{
    SCOPED_TRACE(c.kind + ": " + Drawing(c));
    std::vector<Xy> vertices;
    for (const Point& p : inches)
        vertices.push_back({p.x * 72.0, kPage - p.y * 72.0});
    ASSERT_GE(vertices.size(), 2u);
    ASSERT_LE(vertices.size(), kMostChordsPerCurve + 1);
    const std::size_t samples = 10000;
    std::vector<Xy> curve(samples + 1);
    double step = 0, scale = 1;
    for (std::size_t j = 0; j <= samples; ++j) {
        curve[j] = BezierAt(c.controls, static_cast<double>(j) / samples);
        if (j > 0)
            step = std::max(step, std::hypot(curve[j].x - curve[j - 1].x, curve[j].y - curve[j - 1].y));
        scale = std::max({scale, std::fabs(curve[j].x), std::fabs(curve[j].y)});
    }
    const double rounding = 1e-11 * scale;
    const double allowed = AllowedStray(c) + rounding;
    EXPECT_LE(std::hypot(vertices.front().x - curve.front().x, vertices.front().y - curve.front().y), rounding);
    EXPECT_LE(std::hypot(vertices.back().x - curve.back().x, vertices.back().y - curve.back().y), rounding);
    double at = 0, worst = 0;
    for (std::size_t v = 1; v < vertices.size(); ++v) {
        const auto distance = [&](std::size_t j) {
            return std::hypot(curve[j].x - vertices[v].x, curve[j].y - vertices[v].y);
        };
        double found = -1;
        for (std::size_t j = static_cast<std::size_t>(std::floor(at * samples)); j <= samples && found < 0; ++j) {
            if (distance(j) > step + rounding)
                continue;
            const double low = std::max(at, (static_cast<double>(j) - 1) / samples);
            const double high = std::min(1.0, (static_cast<double>(j) + 1) / samples);
            const auto [t, d] = Nearest(c, vertices[v], low, high);
            if (d <= rounding)
                found = t;
        }
        ASSERT_GE(found, 0.0) << "vertex " << v << " lies off the curve";
        const auto chordStray = [&](const Xy& p) { return DistanceToSegment(p, vertices[v - 1], vertices[v]); };
        for (std::size_t j = static_cast<std::size_t>(std::ceil(at * samples)); j <= samples && j < found * samples; ++j)
            worst = std::max(worst, chordStray(curve[j]));
        at = found;
    }
    EXPECT_NEAR(at, 1.0, 1e-9);
    EXPECT_LE(worst, allowed) << vertices.size() << " vertices";
}

double CurveUniform(std::mt19937_64& random, double low, double high)
{
    return low + (high - low) * static_cast<double>(random() >> 11) * 0x1.0p-53;
}

// Curves of each kind that flattens badly, at sizes from a hundredth of a
// pixel to a kilometre and placed up to 100 m out.
std::vector<Curve> Curves(std::mt19937_64& random)
{
    std::vector<Curve> curves;
    for (int n = 0; n < 20; ++n) {
        const double size = std::pow(10.0, CurveUniform(random, -2, 6.5));
        const double ox = CurveUniform(random, -1, 1) * std::pow(10.0, CurveUniform(random, 0, 5.5));
        const double oy = CurveUniform(random, -1, 1) * std::pow(10.0, CurveUniform(random, 0, 5.5));
        const double turn = CurveUniform(random, 0, 6.283185307179586);
        const auto at = [&](double u, double v) {
            return Xy{ox + size * (u * std::cos(turn) - v * std::sin(turn)),
                      oy + size * (u * std::sin(turn) + v * std::cos(turn))};
        };
        const double h = CurveUniform(random, 0.05, 1.0), w = CurveUniform(random, 0.2, 1.5);
        // An S whose middle lies on its chord.
        curves.push_back({"S", {at(0, 0), at(0.33, h), at(0.67, -h), at(1, 0)}});
        // Its controls crossed over: a cusp, and past it a loop.
        curves.push_back({"cusp", {at(0, 0), at(1, 1), at(0, 1), at(1, 0)}});
        curves.push_back({"loop", {at(0, 0), at(w + 1, h + 0.5), at(-w, h + 0.5), at(1, 0)}});
        // A loop that ends where it starts (a line after it keeps the path open).
        curves.push_back({"loop back to its start", {at(0, 0), at(w, h), at(-w, h), at(0, 0)}});
        // Nearly straight: bent by a millionth of its length.
        const double bend = 1e-6 * CurveUniform(random, -1, 1);
        curves.push_back({"near-straight", {at(0, 0), at(0.3, bend), at(0.7, -bend), at(1, 0)}});
        curves.push_back({"cubic", {at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1)),
                                    at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1)),
                                    at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1)),
                                    at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1))}});
        curves.push_back({"quadratic", {at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1)),
                                        at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1)),
                                        at(CurveUniform(random, -1, 1), CurveUniform(random, -1, 1))}});
        curves.push_back({"sharp quadratic", {at(0, 0), at(0.5, 1e3 * w), at(1, 0)}});
    }
    return curves;
}

TEST(SvgCurves, EveryChordLiesWithinTheToleranceOfTheCurveBetweenItsEnds)
{
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(fmt::format("seed {}", seed));
        std::mt19937_64 random(seed);
        for (const Curve& c : Curves(random)) {
            std::vector<CPolyline> closed, open;
            ASSERT_TRUE(ReadSvgText(Drawing(c), closed, open));
            ASSERT_EQ(open.size(), 1u) << c.kind << ": " << Drawing(c);
            CPolyline chords = open[0];
            if (c.kind == "loop back to its start")
                chords.RemoveLast();  // the line that leaves it open
            ExpectChordsOnTheCurve(c, chords);
        }
    }
}

// The S of a 60 mm edge that bulges 5.77 mm either side of its chord, whose
// middle point lies on the chord: it is no straight side.
TEST(SvgCurves, AnSWhoseMiddleLiesOnItsChordIsNoStraightSide)
{
    const double mm = 72.0 / 25.4;
    const Curve s{"S", {{0, 72}, {20 * mm, 72 - 20 * mm}, {40 * mm, 72 + 20 * mm}, {60 * mm, 72}}};
    std::vector<CPolyline> closed, open;
    ASSERT_TRUE(ReadSvgText(Drawing(s), closed, open));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_GT(open[0].Size(), 40);
    ExpectChordsOnTheCurve(s, open[0]);
}

}  // namespace
