#include "CapCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "bv/Exception.h"
#include "bv/clipper_poly2.h"
#include "clipper_poly2_convert.h"
#include "EdgeBoxTree.h"
#include "ExactPredicates.h"

namespace bv::extrusion_detail {

namespace {

constexpr std::size_t kPairsPerPoll = std::size_t(1) << 18;

bool EdgesCross(const CapEdge& e, const CapEdge& f)
{
    const double d1 = Orient2dSign(e.ax, e.ay, e.bx, e.by, f.ax, f.ay);
    const double d2 = Orient2dSign(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
    if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)))
        return false;
    const double d3 = Orient2dSign(f.ax, f.ay, f.bx, f.by, e.ax, e.ay);
    const double d4 = Orient2dSign(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
    return (d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0);
}

struct UnitCut {
    std::int32_t id;
    int axis;
    ClipperLib::cInt at;
};

// A point a cut makes on an edge lies off the grid: rounded there it bends
// the edge, and where another edge crosses that one a few degrees apart the
// crossing moves along both by the bend over the angle's sine (near the
// middle of a star of a hundred points, several units, corners of its small
// triangles off the drawing's). The crossings are found on a grid this many
// bits finer, where the bend is a thousandth of a unit, and only then taken
// to the part's grid, each by half a unit at most, as the drawing's own
// crossings are; a second union resolves what that rounding brings together.
constexpr int kFinerBits = 10;
// Points within this many bits of units keep the finer grid exact in a double.
constexpr int kMostUnitBits = 52;

ClipperLib::cInt FinerUnits(double mm, int finer)
{
    const ClipperLib::cInt unit = clipper_poly2_detail::NearestUnits(mm);
    if (finer == 0)
        return unit;
    const double rest = mm * 1000.0 - static_cast<double>(unit);
    return unit * (ClipperLib::cInt(1) << finer) + static_cast<ClipperLib::cInt>(std::llround(std::ldexp(rest, finer)));
}

ClipperLib::cInt NearestOfUnit(ClipperLib::cInt fine, int finer)
{
    return (fine + (ClipperLib::cInt(1) << (finer - 1))) >> finer;
}

ClipperLib::Paths OddRuleRings(const ClipperLib::Paths& paths)
{
    ClipperLib::Paths rings;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, rings, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const ClipperLib::clipperException& e) {
        throw bv::Exception(std::string("The part's outlines could not be uncrossed: ") + e.what());
    }
    return rings;
}

// Points within this many units keep the sums that place a crossing
// (products of three differences) within the 127 bits they are made in.
constexpr std::int64_t kMostNodedUnits = std::int64_t(1) << 40;

// More crossings than this taken to one grid point are packed closer than
// the grid can tell apart.
constexpr std::size_t kMostCrossingsAtOnePoint = 256;

struct GridPoint {
    std::int64_t x = 0, y = 0;
    auto operator<=>(const GridPoint&) const = default;
};

__int128 TurnOfUnits(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx,
                     std::int64_t cy)
{
    return static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
}

int SignOfTurn(__int128 v) { return (v > 0) - (v < 0); }

// n / d rounded to the nearest whole number, halves upwards (d > 0).
std::int64_t NearestQuotient(__int128 n, __int128 d)
{
    const __int128 m = 2 * n + d, q = m / (2 * d);
    return static_cast<std::int64_t>(m % (2 * d) != 0 && m < 0 ? q - 1 : q);
}

// The grid point nearest where two edges pass through one another, each
// crossing inside both; none where they do not.
std::optional<GridPoint> RoundedCrossing(const UnitEdge& e, const UnitEdge& f)
{
    const __int128 d1 = TurnOfUnits(e.ax, e.ay, e.bx, e.by, f.ax, f.ay);
    const __int128 d2 = TurnOfUnits(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
    if (SignOfTurn(d1) * SignOfTurn(d2) >= 0)
        return std::nullopt;
    const __int128 d3 = TurnOfUnits(f.ax, f.ay, f.bx, f.by, e.ax, e.ay);
    const __int128 d4 = TurnOfUnits(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
    if (SignOfTurn(d3) * SignOfTurn(d4) >= 0)
        return std::nullopt;
    // Along f the turn about e goes from d1 to d2: naught d1 / (d1 - d2) of the way.
    __int128 n = d1, d = d1 - d2;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return GridPoint{f.ax + NearestQuotient(n * (f.bx - f.ax), d), f.ay + NearestQuotient(n * (f.by - f.ay), d)};
}

// Whether the edge meets the closed square of the grid's cell about p (half
// a unit each way), reckoned in half units.
bool PassesCellOf(const UnitEdge& e, const GridPoint& p)
{
    const std::int64_t ax = 2 * e.ax, ay = 2 * e.ay, bx = 2 * e.bx, by = 2 * e.by;
    const std::int64_t x0 = 2 * p.x - 1, x1 = 2 * p.x + 1, y0 = 2 * p.y - 1, y1 = 2 * p.y + 1;
    if (std::max(ax, bx) < x0 || std::min(ax, bx) > x1 || std::max(ay, by) < y0 || std::min(ay, by) > y1)
        return false;
    const int s0 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x0, y0)), s1 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x1, y0)),
              s2 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x1, y1)), s3 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x0, y1));
    return !((s0 > 0 && s1 > 0 && s2 > 0 && s3 > 0) || (s0 < 0 && s1 < 0 && s2 < 0 && s3 < 0));
}

// The points edges are bent through, filed in square bins of about one
// point each where they spread evenly (a sorted list: what it takes follows
// the points), so that an edge meets those about it bin by bin along it.
class BinnedGridPoints {
public:
    explicit BinnedGridPoints(std::vector<GridPoint> points)
    {
        GridPoint low{INT64_MAX, INT64_MAX}, high{INT64_MIN, INT64_MIN};
        for (const GridPoint& p : points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        origin_ = low;
        const double area = (static_cast<double>(high.x - low.x) + 1) * (static_cast<double>(high.y - low.y) + 1);
        bin_ = static_cast<std::int64_t>(
            std::clamp(std::sqrt(area / static_cast<double>(std::max<std::size_t>(points.size(), 1))), 1.0,
                       static_cast<double>(kMostNodedUnits)));
        lastBin_ = {BinOf(high.x, origin_.x), BinOf(high.y, origin_.y)};
        entries_.reserve(points.size());
        for (const GridPoint& p : points)
            entries_.push_back({{BinOf(p.x, origin_.x), BinOf(p.y, origin_.y)}, p});
        std::sort(entries_.begin(), entries_.end());
    }

    // Calls visit(point) for the points of every bin the edge, widened by a
    // unit, reaches; returns the bins and points looked at.
    template <class Visit>
    std::size_t AboutEdge(const UnitEdge& e, Visit visit) const
    {
        if (entries_.empty())
            return 0;
        const std::int64_t xLow = std::min(e.ax, e.bx) - 1, xHigh = std::max(e.ax, e.bx) + 1;
        const std::int64_t firstColumn = std::max<std::int64_t>(BinOf(xLow, origin_.x), 0);
        const std::int64_t lastColumn = std::min(BinOf(xHigh, origin_.x), lastBin_.x);
        std::size_t looked = 0;
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
            // The stretch of the edge over the column, a unit wider each way.
            const double from = std::max<double>(static_cast<double>(origin_.x + column * bin_) - 1,
                                                  static_cast<double>(std::min(e.ax, e.bx)));
            const double to = std::min<double>(static_cast<double>(origin_.x + (column + 1) * bin_),
                                               static_cast<double>(std::max(e.ax, e.bx)));
            double yLow = static_cast<double>(std::min(e.ay, e.by)), yHigh = static_cast<double>(std::max(e.ay, e.by));
            if (e.ax != e.bx) {
                const auto yAt = [&e](double x) {
                    return static_cast<double>(e.ay) + (x - static_cast<double>(e.ax)) *
                                                           static_cast<double>(e.by - e.ay) /
                                                           static_cast<double>(e.bx - e.ax);
                };
                yLow = std::max(yLow, std::min(yAt(from), yAt(to)));
                yHigh = std::min(yHigh, std::max(yAt(from), yAt(to)));
            }
            const std::int64_t firstRow =
                std::max<std::int64_t>(BinOf(static_cast<std::int64_t>(std::floor(yLow)) - 2, origin_.y), 0);
            const std::int64_t lastRow =
                std::min(BinOf(static_cast<std::int64_t>(std::ceil(yHigh)) + 2, origin_.y), lastBin_.y);
            for (std::int64_t row = firstRow; row <= lastRow; ++row) {
                ++looked;
                const std::pair<std::int64_t, std::int64_t> bin{column, row};
                for (auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{bin, {INT64_MIN, INT64_MIN}});
                     it != entries_.end() && it->bin == bin; ++it) {
                    ++looked;
                    visit(it->point);
                }
            }
        }
        return looked;
    }

private:
    struct Entry {
        std::pair<std::int64_t, std::int64_t> bin;
        GridPoint point;
        auto operator<=>(const Entry&) const = default;
    };

    std::int64_t BinOf(std::int64_t v, std::int64_t from) const
    {
        const std::int64_t d = v - from;
        return d >= 0 ? d / bin_ : -((-d + bin_ - 1) / bin_);
    }

    GridPoint origin_;
    std::int64_t bin_ = 1;
    GridPoint lastBin_;
    std::vector<Entry> entries_;
};

}  // namespace

std::size_t CountCrossings(const std::vector<CapEdge>& edges, std::size_t enough, const std::function<void()>& poll,
                           std::vector<std::pair<double, double>>* where)
{
    const EdgeBoxTree tree(
        edges.size(),
        [&edges](std::size_t i) {
            const CapEdge& e = edges[i];
            return EdgeBox{std::min(e.ax, e.bx), std::min(e.ay, e.by), std::max(e.ax, e.bx), std::max(e.ay, e.by)};
        },
        poll);
    std::size_t crossings = 0, looked = 0, nextPoll = kPairsPerPoll;
    for (std::size_t place = 0; place < tree.Size() && crossings <= enough; ++place) {
        const CapEdge& e = edges[tree.ItemAt(place)];
        looked += 1 + tree.OverlappingAfter(place, [&](std::size_t other) {
            const CapEdge& f = edges[tree.ItemAt(other)];
            if (!EdgesCross(e, f))
                return;
            ++crossings;
            if (where) {
                // Near enough for choosing where to cut.
                const double s1 = (e.bx - e.ax) * (f.ay - e.ay) - (e.by - e.ay) * (f.ax - e.ax);
                const double s2 = (e.bx - e.ax) * (f.by - e.ay) - (e.by - e.ay) * (f.bx - e.ax);
                const double t = s1 / (s1 - s2);
                where->emplace_back(f.ax + t * (f.bx - f.ax), f.ay + t * (f.by - f.ay));
            }
        });
        if (looked >= nextPoll) {
            nextPoll = looked + kPairsPerPoll;
            poll();
        }
    }
    return crossings;
}

std::vector<CapEdge> ResolveCrossings(const std::vector<CapEdge>& piece, const std::vector<CapCut>& cuts)
{
    std::vector<UnitCut> own;
    for (const CapEdge& e : piece)
        if (e.cut >= 0 && std::none_of(own.begin(), own.end(), [&e](const UnitCut& c) { return c.id == e.cut; })) {
            const CapCut& cut = cuts[static_cast<std::size_t>(e.cut)];
            own.push_back({e.cut, cut.axis, clipper_poly2_detail::NearestUnits(cut.at)});
        }
    const auto contours = PieceContours(piece);
    ClipperLib::cInt farthest = 0;
    for (const auto& contour : contours)
        for (const Point& p : contour)
            farthest = std::max({farthest, std::abs(clipper_poly2_detail::NearestUnits(p.x)),
                                 std::abs(clipper_poly2_detail::NearestUnits(p.y))});
    // A piece no cut crosses has all its points on the grid already.
    const int finer = !own.empty() && farthest < (ClipperLib::cInt(1) << (kMostUnitBits - kFinerBits)) ? kFinerBits : 0;
    ClipperLib::Paths paths;
    for (const auto& contour : contours) {
        ClipperLib::Path& path = paths.emplace_back();
        path.reserve(contour.size());
        for (const Point& p : contour)
            path.emplace_back(FinerUnits(p.x, finer), FinerUnits(p.y, finer), 0);
    }
    for (UnitCut& cut : own)
        cut.at *= ClipperLib::cInt(1) << finer;
    const auto onCut = [&own](const ClipperLib::IntPoint& p) {
        return std::any_of(own.begin(), own.end(),
                           [&p](const UnitCut& cut) { return (cut.axis == 0 ? p.X : p.Y) == cut.at; });
    };
    ClipperLib::Paths rings = OddRuleRings(paths);
    if (finer > 0) {
        // Points on the cuts are where the neighbours' rings meet these:
        // both keep them as found, and a tip the cut crosses keeps its width.
        for (ClipperLib::Path& ring : rings)
            for (ClipperLib::IntPoint& p : ring)
                if (!onCut(p)) {
                    p.X = NearestOfUnit(p.X, finer) << finer;
                    p.Y = NearestOfUnit(p.Y, finer) << finer;
                }
        rings = OddRuleRings(rings);
    }
    const double perMillimetre = std::ldexp(1000.0, finer);
    const auto millimetres = [perMillimetre](ClipperLib::cInt v) { return static_cast<double>(v) / perMillimetre; };
    std::vector<CapEdge> edges;
    edges.reserve(piece.size());
    for (const ClipperLib::Path& ring : rings) {
        if (ring.size() < 3)
            continue;
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const ClipperLib::IntPoint& a = ring[i];
            const ClipperLib::IntPoint& b = ring[(i + 1) % n];
            std::int32_t along = -1;
            for (const UnitCut& cut : own)
                if (cut.axis == 0 ? a.X == cut.at && b.X == cut.at : a.Y == cut.at && b.Y == cut.at)
                    along = cut.id;
            edges.push_back({millimetres(a.X), millimetres(a.Y), millimetres(b.X), millimetres(b.Y), along});
        }
    }
    return edges;
}

}  // namespace bv::extrusion_detail

namespace bv::extrusion_detail {

std::optional<std::vector<CapEdge>> NodedOnGrid(const std::vector<CapEdge>& edges, const std::function<void()>& poll)
{
    std::vector<UnitEdge> units;
    units.reserve(edges.size());
    try {
        const auto unitOf = [](double mm) {
            const std::int64_t u = clipper_poly2_detail::NearestUnits(mm);
            return clipper_poly2_detail::ToMillimetres(u) == mm && std::abs(u) < kMostNodedUnits
                       ? std::optional<std::int64_t>(u)
                       : std::nullopt;
        };
        for (const CapEdge& e : edges) {
            const auto ax = unitOf(e.ax), ay = unitOf(e.ay), bx = unitOf(e.bx), by = unitOf(e.by);
            if (!ax || !ay || !bx || !by)
                return std::nullopt;
            units.push_back({*ax, *ay, *bx, *by});
        }
    } catch (const bv::Exception&) {
        return std::nullopt;
    }
    // Every point of an edge, and every crossing where the grid takes it.
    std::vector<GridPoint> points;
    points.reserve(2 * units.size());
    for (const UnitEdge& e : units) {
        points.push_back({e.ax, e.ay});
        points.push_back({e.bx, e.by});
    }
    std::vector<GridPoint> crossed;
    {
        const EdgeBoxTree tree(
            units.size(),
            [&units](std::size_t i) {
                const UnitEdge& e = units[i];
                return EdgeBox{static_cast<double>(std::min(e.ax, e.bx)), static_cast<double>(std::min(e.ay, e.by)),
                               static_cast<double>(std::max(e.ax, e.bx)), static_cast<double>(std::max(e.ay, e.by))};
            },
            poll);
        std::size_t looked = 0, nextPoll = kPairsPerPoll;
        for (std::size_t place = 0; place < tree.Size(); ++place) {
            const UnitEdge& e = units[tree.ItemAt(place)];
            looked += 1 + tree.OverlappingAfter(place, [&](std::size_t other) {
                if (const auto at = RoundedCrossing(e, units[tree.ItemAt(other)]))
                    crossed.push_back(*at);
            });
            if (looked >= nextPoll) {
                nextPoll = looked + kPairsPerPoll;
                poll();
            }
        }
    }
    // Crossings gathered closer than the grid can part them (thousands of
    // edges through one point) are left to the cutting, which refuses them.
    std::sort(crossed.begin(), crossed.end());
    for (std::size_t i = 0; i < crossed.size();) {
        std::size_t j = i + 1;
        while (j < crossed.size() && crossed[j] == crossed[i])
            ++j;
        if (j - i > kMostCrossingsAtOnePoint)
            return std::nullopt;
        i = j;
    }
    points.insert(points.end(), crossed.begin(), crossed.end());
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    poll();
    const BinnedGridPoints binned(std::move(points));
    // Each edge becomes the path through the points whose cells it passes,
    // in order along it.
    std::vector<UnitEdge> pieces;
    pieces.reserve(units.size());
    std::vector<std::pair<__int128, GridPoint>> through;
    std::size_t looked = 0, nextPoll = kPairsPerPoll;
    for (const UnitEdge& e : units) {
        through.clear();
        const std::int64_t dx = e.bx - e.ax, dy = e.by - e.ay;
        const __int128 length = static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy;
        looked += 1 + binned.AboutEdge(e, [&](const GridPoint& p) {
            if (!PassesCellOf(e, p))
                return;
            const __int128 along = static_cast<__int128>(p.x - e.ax) * dx + static_cast<__int128>(p.y - e.ay) * dy;
            if (along > 0 && along < length)
                through.emplace_back(along, p);
        });
        std::sort(through.begin(), through.end());
        GridPoint from{e.ax, e.ay};
        for (const auto& [along, p] : through) {
            if (p != from)
                pieces.push_back({from.x, from.y, p.x, p.y});
            from = p;
        }
        if (from != GridPoint{e.bx, e.by})
            pieces.push_back({from.x, from.y, e.bx, e.by});
        if (looked >= nextPoll) {
            nextPoll = looked + kPairsPerPoll;
            poll();
        }
    }
    // Pieces of edges bent onto one another lie along one line: they cancel
    // where an even number overlap.
    return OddRuleOfUnitEdges(pieces, poll);
}

}  // namespace bv::extrusion_detail
