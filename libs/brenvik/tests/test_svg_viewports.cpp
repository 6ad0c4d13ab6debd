// A seeded family of SVG drawings - pages of any size and viewBox, every
// preserveAspectRatio, nested viewports, symbols and elements drawn by <use>
// with transforms, outlines closed by Z or by ending on their start, numbers
// of twenty decimals - read where the SVG standard places them. The
// oracle lays viewports out by the SVG standard's own algorithm ("the
// equivalent transform of an SVG viewport") and composes transforms itself.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "svg_layout.h"
#include "svg_rings.h"

namespace {

struct Aspect {
    std::string attribute;  // empty: none written
    std::string align = "xMidYMid", meetOrSlice = "meet";
};

class ViewportFamily {
public:
    explicit ViewportFamily(unsigned seed) : random_(seed) {}

    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    // A number as the drawing writes it: sometimes with twenty decimals.
    std::string Number(double v)
    {
        return Chance(0.5) ? fmt::format("{:.20f}", v) : fmt::format("{}", v);
    }

    svgtest::Box ViewBox() { return {Uniform(-50, 50), Uniform(-50, 50), Uniform(10, 200), Uniform(10, 200)}; }

    Aspect RandomAspect()
    {
        static const char* const kAligns[] = {"xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid", "xMidYMid",
                                              "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
        Aspect aspect;
        const int kind = std::uniform_int_distribution<int>(0, 4)(random_);
        if (kind == 0)
            return aspect;  // the default
        if (kind == 1) {
            aspect.attribute = "none";
            aspect.align = "none";
            return aspect;
        }
        aspect.align = kAligns[std::uniform_int_distribution<int>(0, 8)(random_)];
        aspect.meetOrSlice = kind == 2 ? "meet" : (kind == 3 ? "slice" : "meet");
        aspect.attribute = aspect.align + (kind == 4 ? "" : " " + aspect.meetOrSlice);
        return aspect;
    }

    std::string ViewBoxAttributes(const svgtest::Box& vb, const Aspect& aspect)
    {
        std::string s =
            fmt::format(R"svg( viewBox="{} {} {} {}")svg", Number(vb.x), Number(vb.y), Number(vb.w), Number(vb.h));
        if (!aspect.attribute.empty())
            s += fmt::format(R"svg( preserveAspectRatio="{}")svg", aspect.attribute);
        return s;
    }

private:
    std::mt19937 random_;
};

struct FamilyCase {
    std::string svg;
    double pageHeightMm;
    std::vector<Point> corners;  // in the page's frame, mm, Y down
};

FamilyCase MakeCase(ViewportFamily& g)
{
    FamilyCase c;
    const double pageW = g.Uniform(20, 300), pageH = g.Uniform(20, 300);
    const svgtest::Box rootBox = g.ViewBox();
    const Aspect rootAspect = g.RandomAspect();
    c.pageHeightMm = pageH;
    svgtest::Affine toPage =
        svgtest::ViewportTransform(rootBox, {0, 0, pageW, pageH}, rootAspect.align, rootAspect.meetOrSlice);
    std::string svg = fmt::format(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{}mm" height="{}mm")svg",
                                  g.Number(pageW), g.Number(pageH)) +
                      g.ViewBoxAttributes(rootBox, rootAspect) + ">";
    std::string close;
    // The frame the outline is drawn in: the page's, or a nested viewport's.
    svgtest::Box frame = rootBox;
    if (g.Chance(0.5)) {
        const svgtest::Box element{rootBox.x + g.Uniform(0, rootBox.w / 2), rootBox.y + g.Uniform(0, rootBox.h / 2),
                          g.Uniform(5, 100), g.Uniform(5, 100)};
        const svgtest::Box vb = g.ViewBox();
        const Aspect aspect = g.RandomAspect();
        toPage = svgtest::Then(toPage, svgtest::ViewportTransform(vb, element, aspect.align, aspect.meetOrSlice));
        // Its overflow shown: a slice, or a use's transform, would take the
        // outline out of the viewport's rectangle, and here only the place
        // is asked (what an inner viewport hides: test_svg_viewport_clip.cpp).
        svg += fmt::format(R"svg(<svg x="{}" y="{}" width="{}" height="{}" overflow="visible")svg", g.Number(element.x),
                           g.Number(element.y), g.Number(element.w), g.Number(element.h)) +
               g.ViewBoxAttributes(vb, aspect) + ">";
        close = "</svg>";
        frame = vb;
    }
    // A quadrilateral inside the frame, turned.
    const double cx = frame.x + g.Uniform(0.3, 0.7) * frame.w, cy = frame.y + g.Uniform(0.3, 0.7) * frame.h;
    const double hw = g.Uniform(0.05, 0.25) * frame.w, hh = g.Uniform(0.05, 0.25) * frame.h;
    const svgtest::Affine turn = svgtest::Then(svgtest::Translation(cx, cy), svgtest::Rotation(g.Uniform(0, 90)));
    std::vector<Point> local = {turn.Apply(Point(-hw, -hh, 0)), turn.Apply(Point(hw, -hh, 0)),
                                turn.Apply(Point(hw * 1.2, hh, 0)), turn.Apply(Point(-hw, hh, 0))};
    std::string d = fmt::format("M{} {}", g.Number(local[0].x), g.Number(local[0].y));
    for (std::size_t i = 1; i < local.size(); ++i)
        d += fmt::format(" L{} {}", g.Number(local[i].x), g.Number(local[i].y));
    // Closed by Z, or by ending on its start.
    d += g.Chance(0.5) ? std::string(" Z") : fmt::format(" L{} {}", g.Number(local[0].x), g.Number(local[0].y));
    const int how = static_cast<int>(g.Uniform(0, 3));
    if (how == 0) {
        // Drawn where it stands.
        svg += fmt::format(R"svg(<path d="{}"/>)svg", d);
    } else if (how == 1) {
        // Drawn by a <use> with a transform: the transform, then x and y.
        const double ux = g.Uniform(-20, 20), uy = g.Uniform(-20, 20), turnBy = g.Uniform(-30, 30),
                     scale = g.Uniform(0.5, 2);
        toPage = svgtest::Then(toPage,
                               svgtest::Then(svgtest::Then(svgtest::Rotation(turnBy), svgtest::Scaling(scale, scale)),
                                             svgtest::Translation(ux, uy)));
        svg += fmt::format(R"svg(<defs><path id="o" d="{}"/></defs><use href="#o" x="{}" y="{}" )svg"
                           R"svg(transform="rotate({}) scale({})"/>)svg",
                           d, g.Number(ux), g.Number(uy), g.Number(turnBy), g.Number(scale));
    } else {
        // A symbol of its own viewBox drawn by a <use> of some size, before the symbol is defined.
        const svgtest::Box vb = frame;
        const Aspect aspect = g.RandomAspect();
        const double ux = g.Uniform(-20, 20), uy = g.Uniform(-20, 20), uw = g.Uniform(5, 100), uh = g.Uniform(5, 100);
        toPage = svgtest::Then(
            toPage, svgtest::Then(svgtest::Translation(ux, uy),
                                  svgtest::ViewportTransform(vb, {0, 0, uw, uh}, aspect.align, aspect.meetOrSlice)));
        svg += fmt::format(R"svg(<use href="#s" x="{}" y="{}" width="{}" height="{}"/>)svg", g.Number(ux), g.Number(uy),
                           g.Number(uw), g.Number(uh)) +
               "<symbol id=\"s\" style=\"overflow: visible\"" + g.ViewBoxAttributes(vb, aspect) +
               fmt::format(R"svg(><path d="{}"/></symbol>)svg", d);
    }
    svg += close + "</svg>";
    c.svg = svg;
    for (const Point& p : local)
        c.corners.push_back(toPage.Apply(p));
    return c;
}

double ShoelaceArea(const std::vector<Point>& corners)
{
    double twice = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

TEST(SvgViewports, EveryOutlineLandsWhereSvgPlacesIt)
{
    ViewportFamily family(20261216);
    for (int n = 0; n < 400; ++n) {
        const FamilyCase c = MakeCase(family);
        SCOPED_TRACE(c.svg);
        const svgtest::Reading r = svgtest::ReadInPageFrame(c.svg, c.pageHeightMm);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.rings.size(), 1u);
        EXPECT_EQ(r.open, 0u);
        EXPECT_TRUE(r.leftOut.unread.empty());
        double extent = 1;
        for (const Point& p : c.corners)
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
        const double tolerance = 1e-9 * extent;
        for (const Point& expected : c.corners) {
            double nearest = 1e300;
            for (const Point& p : r.rings[0].corners)
                nearest = std::min(nearest, std::hypot(p.x - expected.x, p.y - expected.y));
            EXPECT_LE(nearest, tolerance) << expected.x << ", " << expected.y;
        }
        EXPECT_NEAR(r.rings[0].area, ShoelaceArea(c.corners), 1e-9 * extent * extent);
    }
}

}  // namespace
