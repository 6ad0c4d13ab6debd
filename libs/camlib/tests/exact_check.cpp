#include "exact_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "bv/IndexedPolygonObject.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"

namespace cltest {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The length of (a, b). The library's hypot guards against overflow and
// rounds more carefully, several times slower; lengths here are of
// millimetres, and the check measures millions of them.
double Length(double a, double b) { return std::sqrt(a * a + b * b); }

// The cutter in its meridian plane, r from the axis and h above the tip: the
// core is the region left of the side from (flat, corner) up to (topRadius,
// top) between the heights corner and top; the cutter is the core grown by
// the corner radius.
struct Core {
    double corner = 0.0, flat = 0.0, top = 0.0, topRadius = 0.0;
    double reach = 0.0;  // the cutter's widest radius

    explicit Core(const bv::cl_cutter& c)
    {
        corner = c.GetCornerRadius();
        flat = c.GetFlatRadius();
        // The flutes' rounded top edge ends at the flute length.
        top = std::max(corner, c.GetFluteLength() - corner);
        double slope = 0.0;  // radius gained per height along the side
        if (c.IsTapered() && c.GetConeHeight() > 0.0)
            slope = (c.GetRadius() - c.GetTangentRadius()) / c.GetConeHeight();
        topRadius = flat + (top - corner) * slope;
        reach = topRadius + corner;
    }

    // Signed distance from (r, h) to the core: negative inside.
    double Distance(double r, double h) const
    {
        // The least of the distances from the bottom, the lid and the side. A
        // distance is never below the larger of its legs, so one whose legs
        // already reach the least so far cannot change it and is not worked out.
        const auto least = [](double d, double a, double b) {
            return std::max(std::fabs(a), std::fabs(b)) < d ? std::min(d, Length(a, b)) : d;
        };
        double d = r <= flat ? std::fabs(h - corner) : Length(r - flat, h - corner);
        d = r <= topRadius ? std::min(d, std::fabs(h - top)) : least(d, r - topRadius, h - top);
        if (top > corner) {
            const double dr = topRadius - flat, dh = top - corner;
            const double t = std::clamp(((r - flat) * dr + (h - corner) * dh) / (dr * dr + dh * dh), 0.0, 1.0);
            d = least(d, r - flat - t * dr, h - corner - t * dh);
        }
        const bool inside = h >= corner && h <= top && (top <= corner || (r - flat) * (top - corner) <= (h - corner) * (topRadius - flat));
        return inside ? -d : d;
    }
};

// A lower bound of the core distance over a triangle from lower bounds of its
// distance from the core's side (dr) and from its height range (dz).
double Bound(double dr, double dz) { return dr > 0.0 && dz > 0.0 ? Length(dr, dz) : std::max(dr, dz); }

// Squared XY distance from (x, y) to the segment a-b.
double SegmentDistanceSqXY(double x, double y, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x - a.x - t * dx, ey = y - a.y - t * dy;
    return ex * ex + ey * ey;
}

// XY distance from (x, y) to the segment a-b.
double SegmentDistanceXY(double x, double y, const Point& a, const Point& b)
{
    return std::sqrt(SegmentDistanceSqXY(x, y, a, b));
}

// XY distance from (x, y) to the triangle's projection, 0 inside.
double TriangleDistanceXY(double x, double y, const Point& a, const Point& b, const Point& c)
{
    const auto side = [&](const Point& p, const Point& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
        return 0.0;
    // The square root rises with its argument: one for the least is the least.
    return std::sqrt(std::min(
        {SegmentDistanceSqXY(x, y, a, b), SegmentDistanceSqXY(x, y, b, c), SegmentDistanceSqXY(x, y, c, a)}));
}

// The triangle with its corners in rising z.
struct Sorted {
    Point p0, p1, p2;
    explicit Sorted(const Tri& t) : p0(t.a), p1(t.b), p2(t.c)
    {
        if (p1.z < p0.z)
            std::swap(p0, p1);
        if (p2.z < p1.z)
            std::swap(p1, p2);
        if (p1.z < p0.z)
            std::swap(p0, p1);
    }
};

Point Lerp(const Point& a, const Point& b, double t) { return a + (b - a) * t; }

// The least of a convex function between the lines through (x0, f0)-(x1, f1)
// and (x2, f2)-(x3, f3), x0 < x1 <= x2 < x3, over [x1, x2]: it lies above both.
double LeastBetween(double x0, double f0, double x1, double f1, double x2, double f2, double x3, double f3)
{
    const double s1 = (f1 - f0) / (x1 - x0), s2 = (f3 - f2) / (x3 - x2);
    const auto line = [&](double x) { return std::max(f1 + s1 * (x - x1), f2 + s2 * (x - x2)); };
    double least = std::min(line(x1), line(x2));
    if (s1 > s2) {
        const double x = (f2 - f1 + s1 * x1 - s2 * x2) / (s1 - s2);
        if (x > x1 && x < x2)
            least = std::min(least, line(x));
    }
    return least;
}

// The least signed core distance over the triangle. Along the axis the core
// distance never falls as r grows, so at each height only the slice's point
// nearest the axis counts; that least over heights is a convex function of
// the height (the slices of a convex set, a convex distance), found by a
// golden-section search. The search stops early, with a value of at least
// `enough`, once convexity shows that the least is no lower than that.
double CoreClearance(const Core& core, const Sorted& s, const Point& tip,
                     double enough = -std::numeric_limits<double>::infinity())
{
    const double z0 = s.p0.z, z1 = s.p1.z, z2 = s.p2.z;
    const double span = z2 - z0;
    if (span <= 1e-12 * (1.0 + std::fabs(z0)))
        return core.Distance(TriangleDistanceXY(tip.x, tip.y, s.p0, s.p1, s.p2), z0 - tip.z);
    const double lower = z1 - z0, upper = z2 - z1, tiny = 1e-12 * span;
    const auto at = [&](double z) {
        const Point a = Lerp(s.p0, s.p2, std::clamp((z - z0) / span, 0.0, 1.0));
        Point b = s.p1;
        if (lower > tiny && z <= z1)
            b = Lerp(s.p0, s.p1, std::clamp((z - z0) / lower, 0.0, 1.0));
        else if (upper > tiny)
            b = Lerp(s.p1, s.p2, std::clamp((z - z1) / upper, 0.0, 1.0));
        return core.Distance(SegmentDistanceXY(tip.x, tip.y, a, b), z - tip.z);
    };
    constexpr double kGolden = 0.6180339887498949;
    double lo = z0, hi = z2, flo = at(z0), fhi = at(z2);
    double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    double f1 = at(x1), f2 = at(x2);
    double best = std::min({flo, fhi, f1, f2});
    while (hi - lo > 1e-10 * span) {
        if (enough > -std::numeric_limits<double>::infinity() && best >= enough) {
            // Below each pair of neighbouring samples the function lies
            // above the lines through the neighbours on either side.
            const double left = f1 - (x1 - lo) * std::max(0.0, (f2 - f1) / (x2 - x1));
            const double right = f2 - (hi - x2) * std::max(0.0, (f1 - f2) / (x2 - x1));
            const double middle = LeastBetween(lo, flo, x1, f1, x2, f2, hi, fhi);
            if (std::min({left, right, middle}) >= enough)
                return std::max(best, enough);
        }
        if (f1 <= f2) {
            hi = x2;
            fhi = f2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = at(x1);
            best = std::min(best, f1);
        } else {
            lo = x1;
            flo = f1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = at(x2);
            best = std::min(best, f2);
        }
    }
    return best;
}

} // namespace

std::vector<Tri> TrianglesOf(const polygon_geometry& geometry)
{
    std::vector<Tri> tris;
    for (int p = 0; p < geometry.GetPartCount(); ++p) {
        const auto part = geometry.GetPart(p);
        for (uint32_t k = 0; k < part->GetTriangleCount(); ++k) {
            const CFace2 f = part->GetTriangle(static_cast<int>(k));
            tris.push_back({Point(f.v[0]), Point(f.v[1]), Point(f.v[2])});
        }
    }
    return tris;
}

double CutterClearance(const bv::cl_cutter& cutter, const Tri& tri, const Point& tip)
{
    const Core core(cutter);
    return CoreClearance(core, Sorted(tri), tip) - core.corner;
}

// The triangles filed by the XY cells their boxes cover.
struct ExactCheck::Index {
    struct Entry {
        Sorted tri;
        double x0, y0, x1, y1;
    };
    std::vector<Entry> entries;
    double ox = 0.0, oy = 0.0, cell = 1.0;
    int nx = 0, ny = 0;
    std::vector<std::vector<uint32_t>> cells;
    // The box around each cell's triangles: a cell whose box lies beyond what
    // can count holds no triangle that can.
    struct Box {
        double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf, z0 = kInf, z1 = -kInf;
    };
    std::vector<Box> boxes;

    explicit Index(const std::vector<Tri>& model)
    {
        double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf, area = 0.0;
        for (const Tri& t : model) {
            Entry e{Sorted(t), std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}),
                    std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y})};
            x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0), x1 = std::max(x1, e.x1), y1 = std::max(y1, e.y1);
            area += (e.x1 - e.x0) * (e.y1 - e.y0);
            entries.push_back(e);
        }
        if (entries.empty())
            return;
        // About one box per cell, at least 0.25 mm.
        cell = std::max(0.25, std::sqrt(std::max(area, 1e-6) / static_cast<double>(entries.size())));
        ox = x0, oy = y0;
        nx = std::clamp(static_cast<int>((x1 - x0) / cell) + 1, 1, 4096);
        ny = std::clamp(static_cast<int>((y1 - y0) / cell) + 1, 1, 4096);
        cell = std::max((x1 - x0) / nx, (y1 - y0) / ny) * (1.0 + 1e-9) + 1e-9;
        cells.resize(static_cast<size_t>(nx) * ny);
        boxes.resize(cells.size());
        for (uint32_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            int i0, i1, j0, j1;
            Range(e.x0, e.x1, e.y0, e.y1, i0, i1, j0, j1);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const size_t c = static_cast<size_t>(j) * nx + i;
                    cells[c].push_back(k);
                    Box& b = boxes[c];
                    b.x0 = std::min(b.x0, e.x0), b.y0 = std::min(b.y0, e.y0);
                    b.x1 = std::max(b.x1, e.x1), b.y1 = std::max(b.y1, e.y1);
                    b.z0 = std::min(b.z0, e.tri.p0.z), b.z1 = std::max(b.z1, e.tri.p2.z);
                }
        }
    }

    // The cells covering [x0, x1] x [y0, y1]; empty (i0 > i1) when none.
    void Range(double x0, double x1, double y0, double y1, int& i0, int& i1, int& j0, int& j1) const
    {
        const auto clampIndex = [](double v, int n) {
            return static_cast<int>(std::clamp(std::floor(v), -1.0, static_cast<double>(n)));
        };
        i0 = std::max(0, clampIndex((x0 - ox) / cell, nx));
        i1 = std::min(nx - 1, clampIndex((x1 - ox) / cell, nx));
        j0 = std::max(0, clampIndex((y0 - oy) / cell, ny));
        j1 = std::min(ny - 1, clampIndex((y1 - oy) / cell, ny));
    }
};

ExactCheck::ExactCheck(std::vector<Tri> model, double tolerance, double allowance)
    : model_(std::move(model)), tolerance_(tolerance), allowance_(allowance)
{
    if (!(tolerance > 0.0))
        throw std::invalid_argument("the exact check needs a tolerance above 0");
    index_ = std::make_unique<Index>(model_);
}

ExactCheck::~ExactCheck() = default;

void ExactCheck::SetCutter(const bv::cl_cutter& cutter) { cutters_.push_back(cutter); }

bool ExactCheck::ToolChange(std::shared_ptr<CTool> tool)
{
    if (tool)
        SetCutter(tool->MakeCutter(Dimension::kMM, 0.0));
    else
        problems_.push_back("tool change without a tool");
    return true;
}

void ExactCheck::Add(std::vector<Point> points, const char* name, bool rapid, double sag)
{
    const bool feed = !rapid;
    const bool vertical = rapid && points.size() == 2 && points[0].x == points[1].x && points[0].y == points[1].y;
    // A feed that starts where a vertical rapid just ended makes that rapid's
    // end a plunge point.
    if (feed && !pending_.empty() && pending_.back().move + 1 == moves_ && pending_.back().rapid &&
        pending_.back().points.size() == 2 && pending_.back().points[0].x == pending_.back().points[1].x &&
        pending_.back().points[0].y == pending_.back().points[1].y)
        pending_.back().contact = true;
    const bool leaves = vertical && lastWasFeed_;
    lastWasFeed_ = feed;
    if (cutters_.empty()) {
        problems_.push_back(std::string(name) + " before a tool is known");
        return;
    }
    pending_.push_back({std::move(points), cutters_.size() - 1, moves_, name, rapid, leaves, sag});
}

void ExactCheck::MoveTo(const Point& to, const char* name, bool rapid)
{
    if (!zKnown_) {
        problems_.push_back(std::string(name) + " before any height is known");
        lastWasFeed_ = false;
    } else {
        Add({xyKnown_ ? position_ : to, to}, name, rapid);
    }
    ++moves_;
    position_ = to;
    xyKnown_ = zKnown_ = true;
}

void ExactCheck::Retract()
{
    if (!xyKnown_) {
        position_.z = retract_;
        zKnown_ = true;
        return;
    }
    MoveTo(Point(position_.x, position_.y, retract_), "Retract", true);
}

void ExactCheck::Plunge(double z)
{
    if (!xyKnown_) {
        problems_.push_back("Plunge before any XY position is known");
        return;
    }
    MoveTo(Point(position_.x, position_.y, z), "Plunge", false);
}

void ExactCheck::Rapid(const Point& target) { MoveTo(target, "Rapid", true); }

void ExactCheck::RapidXY(const Point& target)
{
    MoveTo(Point(target.x, target.y, zKnown_ ? position_.z : target.z), "RapidXY", true);
}

void ExactCheck::RapidZ(double z)
{
    if (!xyKnown_) {
        position_.z = z;
        zKnown_ = true;
        return;
    }
    MoveTo(Point(position_.x, position_.y, z), "RapidZ", true);
}

void ExactCheck::Linear(const Point& target) { MoveTo(target, "Linear", false); }

void ExactCheck::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    const Point first(start.x, start.y, center.z);
    if (!xyKnown_ || !zKnown_ || std::hypot(position_.x - first.x, position_.y - first.y) > 1e-4 ||
        std::fabs(position_.z - first.z) > 1e-4)
        MoveTo(first, "Linear", false);
    const double r0 = std::hypot(start.x - center.x, start.y - center.y);
    const double r1 = std::hypot(end.x - center.x, end.y - center.y);
    const double sweep = ControllerArcSweep(center, start, end, counterClockwise);
    // Points on the arc itself, a quarter of the tolerance apart; the walk
    // adds how far the arc bulges beyond the chords between them.
    const double r = std::max({r0, r1, 1e-9});
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * r / (tolerance_ / 4.0))));
    std::vector<Point> points{first};
    for (int k = 1; k <= n; ++k)
        points.push_back(ArcPointAt(center, start, end, sweep, static_cast<double>(k) / n));
    // The sagitta of the widest chord, doubled for the blend between radii.
    const double sag = 2.0 * r * (1.0 - std::cos(std::min(std::fabs(sweep) / n, std::numbers::pi) / 2.0));
    Add(std::move(points), "ArcXY", false, sag);
    ++moves_;
    position_ = Point(end.x, end.y, center.z);
    xyKnown_ = zKnown_ = true;
}

namespace {

// The longest step of the walk: the reach is worked out to this far below
// the limit, beyond which the search would cover ever more of the model.
constexpr double kLongestStep = 1.0;
// Splits of a gap whose bound exceeds the limit: the bound then stands within
// a 2^-6 part of the shortest step.
constexpr int kSplits = 6;

// The first finding ahead of the second: deeper, or as deep on an earlier move.
bool Deeper(const ExactFinding& a, const ExactFinding& b)
{
    return a.penetration > b.penetration || (a.penetration == b.penetration && a.moveIndex < b.moveIndex);
}

// The first bound nearer its limit (or further beyond it) than the second.
bool Closer(const ExactFinding& a, const ExactFinding& b)
{
    const double ea = a.penetration - a.limit, eb = b.penetration - b.limit;
    return ea > eb || (ea == eb && a.moveIndex < b.moveIndex);
}

} // namespace

// One job's walk over its pieces: the reach at each sample, searched only as
// far as the step from there needs, and its bound between samples.
struct ExactCheck::Walk {
    const Index& index;
    double allowance = 0.0;
    double tolerance = 0.0;
    std::vector<uint32_t> stamps;
    uint32_t stamp = 0;
    size_t count = 0;
    ExactFinding deepest, nearest;

    // What a sample tells: the reach is at most `upper` and at least `lower`.
    struct Sample {
        Point at;
        double upper, lower;
    };

    // The piece being walked.
    const Piece* piece = nullptr;
    const Core* core = nullptr;
    double limit = 0.0;  // on the straight pieces: the move's less its sag

    Walk(const Index& i, double allow, double tol) : index(i), allowance(allow), tolerance(tol)
    {
        stamps.assign(index.entries.size(), 0);
    }

    // The deepest reach of any triangle at the tip, or `floor` when none
    // reaches beyond it.
    double Reach(const Point& tip, double floor)
    {
        ++count;
        if (++stamp == 0) {
            std::fill(stamps.begin(), stamps.end(), 0);
            stamp = 1;
        }
        const Core& c = *core;
        double best = floor;
        // A triangle whose box lies further off sideways than topRadius +
        // enough cannot count (a hair more, for rounding), so the search
        // shrinks once something was found.
        const double near = c.topRadius + (allowance + c.corner - best) + 1e-9;
        int i0, i1, j0, j1;
        index.Range(tip.x - near, tip.x + near, tip.y - near, tip.y + near, i0, i1, j0, j1);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * index.nx + i;
                // The same bounds as for one triangle below, from the box
                // around all of the cell's: none is nearer.
                const Index::Box& b = index.boxes[cell];
                const double bz = std::max(b.z0 - tip.z - c.top, tip.z + c.corner - b.z1);
                if (bz >= allowance + c.corner - best)
                    continue;
                const double bx = std::max({b.x0 - tip.x, tip.x - b.x1, 0.0});
                const double by = std::max({b.y0 - tip.y, tip.y - b.y1, 0.0});
                if (Bound(Length(bx, by) - c.topRadius, bz) >= allowance + c.corner - best)
                    continue;
                for (uint32_t k : index.cells[cell]) {
                    if (stamps[k] == stamp)
                        continue;
                    stamps[k] = stamp;
                    const auto& e = index.entries[k];
                    // Bounds from the triangle's box, then from its shadow:
                    // the core distance is never less. Each bound is no more
                    // than the next, so the cheap ones come first.
                    const double dz = std::max(e.tri.p0.z - tip.z - c.top, tip.z + c.corner - e.tri.p2.z);
                    const double enough = allowance + c.corner - best;
                    if (dz >= enough)
                        continue;
                    const double dx = std::max({e.x0 - tip.x, tip.x - e.x1, 0.0});
                    const double dy = std::max({e.y0 - tip.y, tip.y - e.y1, 0.0});
                    if (std::max(dx, dy) - c.topRadius >= enough)
                        continue;
                    if (Bound(Length(dx, dy) - c.topRadius, dz) >= enough)
                        continue;
                    const double dr = TriangleDistanceXY(tip.x, tip.y, e.tri.p0, e.tri.p1, e.tri.p2) - c.topRadius;
                    if (Bound(dr, dz) >= enough)
                        continue;
                    best = std::max(best, allowance + c.corner - CoreClearance(c, e.tri, tip, enough));
                }
            }
        }
        return best;
    }

    // The sample at the tip; `lower` is what the reach is known to be at
    // least, and the reach is worked out only to `down` below the limit.
    Sample Measure(const Point& tip, double lower, double down = kLongestStep)
    {
        const double floor = std::max(limit - down, lower);
        const double reach = Reach(tip, floor);
        Sample s{tip, reach, reach > floor ? reach : lower};
        if (s.lower >= s.upper) {
            const ExactFinding found{s.upper, tip, piece->name, piece->move, limit + piece->sag};
            if (Deeper(found, deepest))
                deepest = found;
        }
        return s;
    }

    void Note(double reach, const Point& at)
    {
        const ExactFinding found{reach + piece->sag, at, piece->name, piece->move, limit + piece->sag};
        if (Closer(found, nearest))
            nearest = found;
    }

    // Bounds the reach between two samples on one straight piece, splitting
    // the gap while its bound exceeds the limit and both ends are within it.
    void Gap(const Sample& a, const Sample& b, int splits)
    {
        const double h = (b.at - a.at).Length();
        const double bound = (a.upper + b.upper + h) / 2.0;
        if (bound > limit && a.upper <= limit && b.upper <= limit && splits > 0) {
            const Point middle = a.at + (b.at - a.at) * 0.5;
            const Sample m = Measure(middle, std::max(a.lower, b.lower) - h / 2.0);
            Gap(a, m, splits - 1);
            Gap(m, b, splits - 1);
            return;
        }
        // Where the two cones of reach meet.
        const double t = h > 0.0 ? std::clamp((h + b.upper - a.upper) / (2.0 * h), 0.0, 1.0) : 0.0;
        Note(std::min({bound, a.upper + h, b.upper + h}), a.at + (b.at - a.at) * t);
    }

    // The last sample of the last piece walked, and its cutter: a move that
    // starts there needs no sample of its own.
    std::optional<Sample> last;
    size_t lastCutter = 0;

    void Run(const Piece& p, const Core& c, double moveLimit)
    {
        piece = &p;
        core = &c;
        limit = moveLimit - p.sag;
        const double shortest = tolerance / 8.0, fine = tolerance / 2.0;
        const Point& start = p.points.front();
        const bool continues = last && lastCutter == p.cutter && last->at.x == start.x && last->at.y == start.y &&
                               last->at.z == start.z;
        // Its upper bound may be the floor of a move with a higher limit.
        const bool known = continues && (last->lower >= last->upper || last->upper <= limit - kLongestStep);
        Sample at = known ? *last : Measure(start, continues ? last->lower : -kInf);
        Note(at.upper, at.at);
        // How far below the limit the next sample is worked out: as far as
        // the last one reached, for the same step again, and twice as far
        // each time nothing reaches that, so the search stays narrow where the
        // cutter runs on the model and the steps grow where it is clear.
        double down = std::max(limit - at.upper, 0.0);
        for (size_t k = 0; k + 1 < p.points.size(); ++k) {
            const Point& a = p.points[k];
            const Point& b = p.points[k + 1];
            const double length = (b - a).Length();
            double done = 0.0;
            while (done < length) {
                // Beyond the limit the move fails already: samples as fine as
                // before only find its deepest point.
                double step = at.upper < limit ? std::max(limit - at.upper, shortest) : fine;
                // No sliver of a last step.
                if (done + step >= length - shortest / 4.0)
                    step = length - done;
                const double next = done + step;
                const Point tip = next >= length ? b : a + (b - a) * (next / length);
                const Sample s = Measure(tip, at.lower - step, down);
                down = s.upper > limit - down ? std::max(limit - s.upper, 0.0) : std::min(2.0 * down, kLongestStep);
                Gap(at, s, kSplits);
                at = s;
                done = next;
            }
        }
        last = at;
        lastCutter = p.cutter;
    }
};

void ExactCheck::Measure() const
{
    if (pending_.empty())
        return;
    std::mutex mutex;
    size_t samples = 0;
    RunParallelFor(
        static_cast<int>(pending_.size()),
        [&](int begin, int end) {
            Walk walk(*index_, allowance_, tolerance_);
            for (int p = begin; p < end; ++p) {
                const Piece& piece = pending_[static_cast<size_t>(p)];
                const Core core(cutters_[piece.cutter]);
                // A rapid keeps clear of the model, whatever stock it leaves.
                const double limit = !piece.rapid ? tolerance_ : piece.contact ? std::max(tolerance_, allowance_)
                                                                               : allowance_;
                walk.Run(piece, core, limit);
            }
            std::lock_guard<std::mutex> lock(mutex);
            samples += walk.count;
            if (Deeper(walk.deepest, worst_))
                worst_ = walk.deepest;
            if (Closer(walk.nearest, bound_))
                bound_ = walk.nearest;
        },
        0);
    samples_ += samples;
    pending_.clear();
}

const ExactFinding& ExactCheck::Worst() const
{
    Measure();
    return worst_;
}

const ExactFinding& ExactCheck::WorstBound() const
{
    Measure();
    return bound_;
}

bool ExactCheck::Within() const { return WorstBound().penetration <= WorstBound().limit && problems_.empty(); }

std::string ExactCheck::Describe() const
{
    const ExactFinding& w = Worst();
    const ExactFinding& b = WorstBound();
    std::string text;
    if (w.penetration == -kInf)
        text = fmt::format("no triangle within reach of {} samples", samples_);
    else
        text = fmt::format("deepest reach {:.4f} (tolerance {:.4f}, allowance {:.4f}) at ({:.4f}, {:.4f}, {:.4f}), "
                           "move {} ({}), {} samples",
                           w.penetration, tolerance_, allowance_, w.at.x, w.at.y, w.at.z, w.moveIndex, w.move,
                           samples_);
    if (b.penetration > b.limit)
        text += fmt::format("; reach up to {:.4f} beyond its limit {:.4f} near ({:.4f}, {:.4f}, {:.4f}), move {} ({})",
                            b.penetration, b.limit, b.at.x, b.at.y, b.at.z, b.moveIndex, b.move);
    for (const std::string& p : problems_)
        text += "\nexact check: " + p;
    return text;
}

} // namespace cltest
