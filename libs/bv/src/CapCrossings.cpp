#include "CapCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>

#include "bv/Exception.h"
#include "bv/PolygonObjectUtils.h"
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

// The grid the caps' points are noded on: square cells `width` quarters of
// a unit wide, each about a multiple of its width (the lower and left sides
// its own, the upper and right its neighbours', as the weld rounds), and
// how many of its steps make a millimetre. A point of the drawing, a unit's
// multiple, never lies on a side: in quarters it is even, the sides odd.
struct NodingGrid {
    std::int64_t width;
    double perMillimetre;
};

// The grid of units, where every point of the drawing is a cell's middle.
constexpr NodingGrid kUnitCells{4, 1000.0};
// The weld's own cells (kCornerWeld, 2.5 units): no two points on it share
// a vertex of the mesh, so the weld drops no face between two of them.
constexpr NodingGrid kWeldCells{10, 400.0};
static_assert(kCornerWeld == 2.5 / 1000.0);

std::int64_t FloorOfQuotient(std::int64_t n, std::int64_t d)
{
    return n / d - (n % d != 0 && n < 0 ? 1 : 0);
}

std::int64_t CellOfUnits(std::int64_t units, const NodingGrid& grid)
{
    return FloorOfQuotient(4 * units + grid.width / 2, grid.width);
}

// The cell of the coordinate base + n / d units (d > 0, |n / d| within 2^42).
std::int64_t CellOfFraction(std::int64_t base, __int128 n, __int128 d, const NodingGrid& grid)
{
    __int128 q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    const __int128 r = n - q * d;  // 0 <= r < d
    // 4 (base + q) + width / 2 + 4 r / d, its floor over the width.
    const std::int64_t whole = 4 * (base + static_cast<std::int64_t>(q)) + grid.width / 2;
    const std::int64_t cell = FloorOfQuotient(whole, grid.width);
    const std::int64_t rest = whole - cell * grid.width;
    return cell + (rest * d + 4 * r >= grid.width * d ? 1 : 0);
}

// The cell where two edges pass through one another, each crossing inside
// both; none where they do not.
std::optional<GridPoint> CrossingCell(const UnitEdge& e, const UnitEdge& f, const NodingGrid& grid)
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
    return GridPoint{CellOfFraction(f.ax, n * (f.bx - f.ax), d, grid),
                     CellOfFraction(f.ay, n * (f.by - f.ay), d, grid)};
}

// Whether the edge passes through the cell: through its inside, or through
// the one corner of its sides it owns (the lower left), reckoned in quarter
// units. An edge that only grazes a cell's other corners is its
// neighbours', so that every point of an edge lies in exactly one cell.
bool PassesCellOf(const UnitEdge& e, const GridPoint& cell, const NodingGrid& grid)
{
    const std::int64_t ax = 4 * e.ax, ay = 4 * e.ay, bx = 4 * e.bx, by = 4 * e.by;
    const std::int64_t x0 = cell.x * grid.width - grid.width / 2, y0 = cell.y * grid.width - grid.width / 2;
    const std::int64_t x1 = x0 + grid.width, y1 = y0 + grid.width;
    if (std::max(ax, bx) < x0 || std::min(ax, bx) > x1 || std::max(ay, by) < y0 || std::min(ay, by) > y1)
        return false;
    const int s0 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x0, y0)), s1 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x1, y0)),
              s2 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x1, y1)), s3 = SignOfTurn(TurnOfUnits(ax, ay, bx, by, x0, y1));
    if (s0 == 0)  // the line passes the corner: the edge passes the cell where it reaches the corner
        return std::min(ax, bx) <= x0 && x0 <= std::max(ax, bx) && std::min(ay, by) <= y0 && y0 <= std::max(ay, by);
    // An end on a side is its own cell's, which the caller takes apart: an
    // edge passes a cell it does not end in through its inside.
    const bool inside = std::max(ax, bx) > x0 && std::min(ax, bx) < x1 && std::max(ay, by) > y0 &&
                        std::min(ay, by) < y1;
    const int above = (s0 > 0) + (s1 > 0) + (s2 > 0) + (s3 > 0), below = (s0 < 0) + (s1 < 0) + (s2 < 0) + (s3 < 0);
    return inside && above > 0 && below > 0;
}

// Edges across no more columns of cells than this look for the points
// about them column by column.
constexpr std::int64_t kShortEdgeColumns = 64;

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
        byColumn_ = std::move(points);
        std::sort(byColumn_.begin(), byColumn_.end());
    }

    // Calls visit(point) for the points of every bin the edge, widened by a
    // unit, reaches; returns the bins and points looked at.
    template <class Visit>
    std::size_t AboutEdge(const UnitEdge& e, Visit visit) const
    {
        if (entries_.empty())
            return 0;
        const std::int64_t xLow = std::min(e.ax, e.bx) - 1, xHigh = std::max(e.ax, e.bx) + 1;
        // An edge across a few columns of cells, where points may crowd a
        // bin by the thousand (bins are as large as if the points spread
        // evenly over their box), looks at the points column by column.
        if (xHigh - xLow <= kShortEdgeColumns)
            return AboutShortEdge(e, xLow, xHigh, visit);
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
    template <class Visit>
    std::size_t AboutShortEdge(const UnitEdge& e, std::int64_t xLow, std::int64_t xHigh, Visit visit) const
    {
        std::size_t looked = 0;
        const std::int64_t yLowest = std::min(e.ay, e.by), yHighest = std::max(e.ay, e.by);
        for (std::int64_t column = xLow; column <= xHigh; ++column) {
            // The edge's rows over the column, a unit wider each way.
            std::int64_t yLow = yLowest, yHigh = yHighest;
            if (e.ax != e.bx) {
                const auto yAt = [&e](double x) {
                    return static_cast<double>(e.ay) + (x - static_cast<double>(e.ax)) * static_cast<double>(e.by - e.ay) /
                                                           static_cast<double>(e.bx - e.ax);
                };
                const double from = static_cast<double>(column) - 1, to = static_cast<double>(column) + 1;
                yLow = std::max(yLow, static_cast<std::int64_t>(std::floor(std::min(yAt(from), yAt(to)))));
                yHigh = std::min(yHigh, static_cast<std::int64_t>(std::ceil(std::max(yAt(from), yAt(to)))));
            }
            ++looked;
            for (auto it = std::lower_bound(byColumn_.begin(), byColumn_.end(), GridPoint{column, yLow - 2});
                 it != byColumn_.end() && it->x == column && it->y <= yHigh + 2; ++it) {
                ++looked;
                visit(*it);
            }
        }
        return looked;
    }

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
    // The points by column, then row.
    std::vector<GridPoint> byColumn_;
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
    // A piece no cut crosses whose points lie on the units' grid keeps them
    // there on its own; points on the weld's cells (where crossings crowd)
    // lie between units.
    const bool offUnits = std::any_of(contours.begin(), contours.end(), [](const std::vector<Point>& contour) {
        return std::any_of(contour.begin(), contour.end(), [](const Point& p) {
            using clipper_poly2_detail::ToMillimetres;
            return std::fabs(p.x) < 1e15 && std::fabs(p.y) < 1e15 &&
                   (ToMillimetres(std::llround(p.x * 1000.0)) != p.x || ToMillimetres(std::llround(p.y * 1000.0)) != p.y);
        });
    });
    const int finer = (!own.empty() || offUnits) && farthest < (ClipperLib::cInt(1) << (kMostUnitBits - kFinerBits))
                          ? kFinerBits
                          : 0;
    ClipperLib::Paths paths;
    // The piece's own points, which the union passes on exactly as they
    // came: a point a cut made is the neighbour's too, which may not be
    // resolved, and the two must stay one point.
    using FinePoint = std::pair<ClipperLib::cInt, ClipperLib::cInt>;
    std::vector<std::pair<FinePoint, std::pair<double, double>>> given;
    for (const auto& contour : contours) {
        ClipperLib::Path& path = paths.emplace_back();
        path.reserve(contour.size());
        for (const Point& p : contour) {
            path.emplace_back(FinerUnits(p.x, finer), FinerUnits(p.y, finer), 0);
            given.push_back({{path.back().X, path.back().Y}, {p.x, p.y}});
        }
    }
    std::sort(given.begin(), given.end());
    const auto givenAt = [&given, finer](const ClipperLib::IntPoint& p) -> const std::pair<double, double>* {
        if (finer == 0)
            return nullptr;  // every point on the units' grid, as the union gives it
        const auto it = std::lower_bound(given.begin(), given.end(), FinePoint{p.X, p.Y},
                                         [](const auto& g, const FinePoint& f) { return g.first < f; });
        return it != given.end() && it->first == FinePoint{p.X, p.Y} ? &it->second : nullptr;
    };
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
                if (!onCut(p) && !givenAt(p)) {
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
            const auto* const givenA = givenAt(a);
            const auto* const givenB = givenAt(b);
            edges.push_back({givenA ? givenA->first : millimetres(a.X), givenA ? givenA->second : millimetres(a.Y),
                             givenB ? givenB->first : millimetres(b.X), givenB ? givenB->second : millimetres(b.Y),
                             along});
        }
    }
    return edges;
}

}  // namespace bv::extrusion_detail

namespace bv::extrusion_detail {

namespace {

// The edges, given in units, as paths through the cells of the grid that
// hold a point of an edge or a crossing of two: each edge bent through the
// middle of every such cell it passes, in order along it (snap rounding).
// The paths cross nowhere, and the odd rule fills what the edges did, each
// point moved within its cell. In the grid's steps, each edge's in turn
// (which edge each came of to `cameOf` when given); none where crossings
// gather more than a few hundred to a cell of a unit's size.
std::optional<std::vector<UnitEdge>> SnapRounded(const std::vector<UnitEdge>& units, const NodingGrid& grid,
                                                 const std::function<void()>& poll,
                                                 std::vector<std::size_t>* cameOf = nullptr)
{
    std::vector<GridPoint> points;
    points.reserve(2 * units.size());
    for (const UnitEdge& e : units) {
        points.push_back({CellOfUnits(e.ax, grid), CellOfUnits(e.ay, grid)});
        points.push_back({CellOfUnits(e.bx, grid), CellOfUnits(e.by, grid)});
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
                if (const auto at = CrossingCell(e, units[tree.ItemAt(other)], grid))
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
    // A cell of the weld holds as many more as it is larger than a unit's.
    const double unitsWide = kUnitCells.perMillimetre / grid.perMillimetre;
    const auto mostInACell = static_cast<std::size_t>(static_cast<double>(kMostCrossingsAtOnePoint) * unitsWide * unitsWide);
    std::sort(crossed.begin(), crossed.end());
    for (std::size_t i = 0; i < crossed.size();) {
        std::size_t j = i + 1;
        while (j < crossed.size() && crossed[j] == crossed[i])
            ++j;
        if (j - i > mostInACell)
            return std::nullopt;
        i = j;
    }
    points.insert(points.end(), crossed.begin(), crossed.end());
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    poll();
    const BinnedGridPoints binned(std::move(points));
    std::vector<UnitEdge> pieces;
    pieces.reserve(units.size());
    std::vector<std::pair<__int128, GridPoint>> through;
    std::size_t looked = 0, nextPoll = kPairsPerPoll;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const UnitEdge& e = units[i];
        through.clear();
        const GridPoint first{CellOfUnits(e.ax, grid), CellOfUnits(e.ay, grid)};
        const GridPoint last{CellOfUnits(e.bx, grid), CellOfUnits(e.by, grid)};
        // Along the edge, in the grid's steps (the middles of the cells it
        // passes lie within a cell of the path between its ends' cells).
        const std::int64_t dx = e.bx - e.ax, dy = e.by - e.ay;
        looked += 1 + binned.AboutEdge({first.x, first.y, last.x, last.y}, [&](const GridPoint& p) {
            if (p == first || p == last || !PassesCellOf(e, p, grid))
                return;
            through.emplace_back(static_cast<__int128>(p.x * grid.width - 4 * e.ax) * dx +
                                     static_cast<__int128>(p.y * grid.width - 4 * e.ay) * dy,
                                 p);
        });
        std::sort(through.begin(), through.end());
        GridPoint from = first;
        for (const auto& [along, p] : through) {
            if (p != from)
                pieces.push_back({from.x, from.y, p.x, p.y});
            from = p;
        }
        if (from != last)
            pieces.push_back({from.x, from.y, last.x, last.y});
        if (cameOf)
            cameOf->resize(pieces.size(), i);
        if (looked >= nextPoll) {
            nextPoll = looked + kPairsPerPoll;
            poll();
        }
    }
    return pieces;
}

// Whether two of the points, in units, lie apart but in one cell of the weld.
bool PointsShareAWeldCell(const std::vector<UnitEdge>& edges)
{
    std::vector<std::pair<GridPoint, GridPoint>> cells;
    cells.reserve(2 * edges.size());
    for (const UnitEdge& e : edges)
        for (const GridPoint& p : {GridPoint{e.ax, e.ay}, GridPoint{e.bx, e.by}})
            cells.push_back({{CellOfUnits(p.x, kWeldCells), CellOfUnits(p.y, kWeldCells)}, p});
    std::sort(cells.begin(), cells.end());
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (cells[i].first == cells[i - 1].first && cells[i].second != cells[i - 1].second)
            return true;
    return false;
}

}  // namespace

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
    // On the grid of units where it keeps every point apart for the weld;
    // where crossings crowd nearer (the middles of dense stars), the weld
    // would fold two points into one vertex and drop the faces between
    // them: there every point is taken to the weld's own cells instead.
    auto noded = SnapRounded(units, kUnitCells, poll);
    if (!noded)
        return std::nullopt;
    poll();
    if (!PointsShareAWeldCell(*noded))
        return OddRuleOfUnitEdges(*noded, poll, kUnitCells.perMillimetre);
    noded = SnapRounded(units, kWeldCells, poll);
    if (!noded)
        return std::nullopt;
    // Pieces of edges bent onto one another lie along one line: they cancel
    // where an even number overlap.
    return OddRuleOfUnitEdges(*noded, poll, kWeldCells.perMillimetre);
}

}  // namespace bv::extrusion_detail

namespace bv::extrusion_detail {

namespace {

// Rounds of bending fragments through the cells they pass again: a fragment
// between two cells' middles may pass a third cell's middle, which it is then
// bent through; each round parts what the last one left, and a few leave none.
constexpr int kMostRebendings = 4;

// Where in `cameOf` each of `count` edges' fragments begin (the fragments
// come in the edges' order), the end last.
std::vector<std::size_t> FirstFragments(const std::vector<std::size_t>& cameOf, std::size_t count)
{
    std::vector<std::size_t> first(count + 1, cameOf.size());
    for (std::size_t k = cameOf.size(); k-- > 0;)
        first[cameOf[k]] = k;
    for (std::size_t i = count; i-- > 0;)
        first[i] = std::min(first[i], first[i + 1]);
    return first;
}

}  // namespace

bool SnapPiecesToWeldCells(CapPieces& cut, const std::function<void()>& poll)
{
    double farthest = 0;
    std::size_t count = 0;
    for (const auto& piece : cut.pieces) {
        count += piece.size();
        for (const CapEdge& e : piece)
            farthest = std::max({farthest, std::fabs(e.ax), std::fabs(e.ay), std::fabs(e.bx), std::fabs(e.by)});
    }
    for (const CapCut& line : cut.cuts)
        farthest = std::max(farthest, std::fabs(line.at));
    // The points a cut makes lie between the units: they are taken to a
    // grid a thousand times finer (as far out as its sums allow), where
    // rounding them moves no edge across another by more than a hair, which
    // the noding then finds as a crossing.
    if (count == 0 || !(farthest * 1000.0 < static_cast<double>(kMostNodedUnits) / 2))
        return false;
    int finer = kFinerBits;
    while (finer > 0 && std::ldexp(farthest * 1000.0 + 1, finer) >= static_cast<double>(kMostNodedUnits) / 2)
        --finer;
    const NodingGrid fineWeld{kWeldCells.width << finer, kWeldCells.perMillimetre};
    std::vector<UnitEdge> fine;
    fine.reserve(count);
    // Every point, where it lies, by the weld's cell it falls in, and by
    // the cell it falls in once a float, as the mesh's corners are: a point
    // a float's step from a side of its cell may fall in the next.
    std::vector<std::pair<GridPoint, std::pair<double, double>>> cells, floatCells;
    cells.reserve(2 * count);
    const auto floatCellOf = [](double v) {
        return static_cast<std::int64_t>(std::floor(static_cast<double>(static_cast<float>(v)) / kCornerWeld + 0.5));
    };
    try {
        for (const auto& piece : cut.pieces)
            for (const CapEdge& e : piece) {
                fine.push_back({FinerUnits(e.ax, finer), FinerUnits(e.ay, finer), FinerUnits(e.bx, finer),
                                FinerUnits(e.by, finer)});
                const UnitEdge& f = fine.back();
                cells.push_back({{CellOfUnits(f.ax, fineWeld), CellOfUnits(f.ay, fineWeld)}, {e.ax, e.ay}});
                cells.push_back({{CellOfUnits(f.bx, fineWeld), CellOfUnits(f.by, fineWeld)}, {e.bx, e.by}});
            }
    } catch (const bv::Exception&) {
        return false;
    }
    for (const auto& [cell, at] : cells)
        if (floatCellOf(at.first) != cell.x || floatCellOf(at.second) != cell.y)
            floatCells.push_back({{floatCellOf(at.first), floatCellOf(at.second)}, at});
    if (!floatCells.empty())
        for (const auto& [cell, at] : cells)
            floatCells.push_back({{floatCellOf(at.first), floatCellOf(at.second)}, at});
    poll();
    bool shared = false;
    for (auto* list : {&cells, &floatCells}) {
        std::sort(list->begin(), list->end());
        for (std::size_t i = 1; i < list->size() && !shared; ++i)
            shared = (*list)[i].first == (*list)[i - 1].first && (*list)[i].second != (*list)[i - 1].second;
    }
    cells = {};
    floatCells = {};
    if (!shared)
        return false;
    // Every piece's edges and every stretch of a cut (one segment however
    // many pieces hold it) bent through the weld's cells of all points and
    // crossings: a stretch two pieces share is bent alike in both, and
    // every point either has on the cut lies in a cell the stretch passes.
    std::vector<std::size_t> cameOf;
    auto fragments = SnapRounded(fine, fineWeld, poll, &cameOf);
    if (!fragments)
        return false;
    for (int round = 0; round < kMostRebendings; ++round) {
        std::vector<std::size_t> again;
        auto bent = SnapRounded(*fragments, kUnitCells, poll, &again);
        if (!bent)
            return false;
        const bool parted = bent->size() != fragments->size();
        for (std::size_t& k : again)
            k = cameOf[k];
        cameOf = std::move(again);
        fragments = std::move(bent);
        if (!parted)
            break;
    }
    const std::vector<std::size_t> first = FirstFragments(cameOf, count);
    // A cut, straight along an axis, lies in one row or column of cells and
    // is bent only through their middles: it stays straight, on their
    // middle. Cuts taken to one line are one.
    std::vector<std::int32_t> same(cut.cuts.size());
    std::map<std::pair<int, std::int64_t>, std::int32_t> lines;
    for (std::size_t id = 0; id < cut.cuts.size(); ++id) {
        CapCut& line = cut.cuts[id];
        const std::int64_t cell = CellOfUnits(FinerUnits(line.at, finer), fineWeld);
        line.at = static_cast<double>(cell) / fineWeld.perMillimetre;
        same[id] = lines.try_emplace({line.axis, cell}, static_cast<std::int32_t>(id)).first->second;
    }
    std::size_t at = 0;
    std::vector<std::vector<CapEdge>> pieces;
    std::vector<UnitEdge> ofPiece;
    std::vector<std::int32_t> own;
    for (auto& piece : cut.pieces) {
        poll();
        ofPiece.clear();
        own.clear();
        for (const CapEdge& e : piece) {
            if (e.cut >= 0 && std::find(own.begin(), own.end(), same[static_cast<std::size_t>(e.cut)]) == own.end())
                own.push_back(same[static_cast<std::size_t>(e.cut)]);
            ofPiece.insert(ofPiece.end(), fragments->begin() + static_cast<std::ptrdiff_t>(first[at]),
                           fragments->begin() + static_cast<std::ptrdiff_t>(first[at + 1]));
            ++at;
        }
        // Fragments bent onto one another cancel where an even number
        // overlap; what lies along one of the piece's cuts bounds it there,
        // shared with the piece across, whether it was the cut's or the
        // drawing's edge bent onto it.
        std::vector<CapEdge> edges = OddRuleOfUnitEdges(ofPiece, poll, fineWeld.perMillimetre);
        for (CapEdge& e : edges)
            for (const std::int32_t id : own) {
                const CapCut& line = cut.cuts[static_cast<std::size_t>(id)];
                if (line.axis == 0 ? e.ax == line.at && e.bx == line.at : e.ay == line.at && e.by == line.at)
                    e.cut = id;
            }
        if (!edges.empty())
            pieces.push_back(std::move(edges));
    }
    cut.pieces = std::move(pieces);
    return true;
}

}  // namespace bv::extrusion_detail
