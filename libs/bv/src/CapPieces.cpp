#include "CapPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <tuple>
#include <optional>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "bv/Exception.h"
#include "bv/PolygonObjectUtils.h"
#include "CapCrossings.h"
#include "clipper_poly2_convert.h"
#include "bv/PollEvery.h"

namespace bv::extrusion_detail {

namespace {

constexpr std::size_t kCapEdgesPerPoll = std::size_t(1) << 16;

bool FiniteEdge(const CapEdge& e)
{
    return std::isfinite(e.ax) && std::isfinite(e.ay) && std::isfinite(e.bx) && std::isfinite(e.by) &&
           (e.ax != e.bx || e.ay != e.by);
}

// An edge on the grid, with the line it lies on: the direction reduced and
// turned one way, and the line's offset, so that edges of one line have one key.
struct GridEdge {
    std::int64_t ax, ay, bx, by;
    std::int64_t dx, dy;
    __int128 offset;
};

bool SameLine(const GridEdge& e, const GridEdge& f) { return e.dx == f.dx && e.dy == f.dy && e.offset == f.offset; }

bool LineBefore(const GridEdge& e, const GridEdge& f)
{
    if (e.dx != f.dx)
        return e.dx < f.dx;
    if (e.dy != f.dy)
        return e.dy < f.dy;
    return e.offset < f.offset;
}

CapEdge InMillimetres(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, double perMillimetre)
{
    const auto mm = [perMillimetre](std::int64_t v) { return static_cast<double>(v) / perMillimetre; };
    return {mm(ax), mm(ay), mm(bx), mm(by), -1};
}

// The edges of one line where an odd number of them overlap, split at every
// end on the line: the odd rule's boundary along it.
void OddStretches(std::span<const GridEdge> line, double perMillimetre, std::vector<CapEdge>& out)
{
    struct End {
        __int128 along;
        std::int64_t x, y;
    };
    std::vector<End> ends;
    ends.reserve(2 * line.size());
    for (const GridEdge& e : line) {
        ends.push_back({static_cast<__int128>(e.dx) * e.ax + static_cast<__int128>(e.dy) * e.ay, e.ax, e.ay});
        ends.push_back({static_cast<__int128>(e.dx) * e.bx + static_cast<__int128>(e.dy) * e.by, e.bx, e.by});
    }
    std::sort(ends.begin(), ends.end(), [](const End& u, const End& v) { return u.along < v.along; });
    // Each end turns the count of edges over the line by one: past an odd
    // number of ends an odd number of edges lie over the stretch that follows.
    bool odd = false;
    for (std::size_t i = 0; i < ends.size();) {
        std::size_t j = i;
        while (j < ends.size() && ends[j].along == ends[i].along) {
            odd = !odd;
            ++j;
        }
        if (odd && j < ends.size())
            out.push_back(InMillimetres(ends[i].x, ends[i].y, ends[j].x, ends[j].y, perMillimetre));
        i = j;
    }
}

std::optional<std::vector<CapEdge>> SnappedEdges(const std::vector<std::vector<Point>>& rings,
                                                 const std::vector<std::size_t>& group,
                                                 const std::function<void()>& poll)
{
    using clipper_poly2_detail::NearestUnits;
    std::vector<UnitEdge> edges;
    bv::detail::PollEvery every(poll, kCapEdgesPerPoll);
    try {
        for (std::size_t r : group) {
            const std::vector<Point>& ring = rings[r];
            every.Done(ring.size() + 1);
            if (ring.size() < 3)
                continue;
            std::int64_t px = NearestUnits(ring.back().x), py = NearestUnits(ring.back().y);
            for (const Point& p : ring) {
                const std::int64_t x = NearestUnits(p.x), y = NearestUnits(p.y);
                edges.push_back({px, py, x, y});
                px = x;
                py = y;
            }
        }
    } catch (const bv::Exception&) {
        return std::nullopt;
    }
    return OddRuleOfUnitEdges(edges, poll);
}

double Coordinate(const CapEdge& e, int axis, bool end) { return axis == 0 ? (end ? e.bx : e.ax) : (end ? e.by : e.ay); }

// Where an edge across the cut at `at` along `axis` meets it: its coordinate
// along the cut.
double CrossingAlong(const CapEdge& e, int axis, double at)
{
    const double u = Coordinate(e, axis, false), v = Coordinate(e, axis, true);
    const double t = (at - u) / (v - u);
    return axis == 0 ? e.ay + t * (e.by - e.ay) : e.ax + t * (e.bx - e.ax);
}

// How near together the points a cut makes on the edges it crosses lie
// (`along`, sorted here): too near (spikes leaning across it, near their
// tips) the welding folds them into one, and the rings through them with it.
double NearestCrossings(std::vector<double>& along)
{
    std::sort(along.begin(), along.end());
    double nearest = HUGE_VAL;
    for (std::size_t i = 1; i < along.size(); ++i)
        nearest = std::min(nearest, along[i] - along[i - 1]);
    return nearest;
}

bool CrossingsCrowd(std::vector<double>& along, double apart) { return NearestCrossings(along) < apart; }

// Where the region's boundary passes a cut, in order along it: an edge
// across it, or one leaving it upwards from an end on it (as SplitAt counts
// them, so that the region lies between the first and second, the third and
// fourth...).
struct CutCrossing {
    double along = 0;
    std::size_t edge = 0;
    bool across = false;
};

// Where an edge lies against the cut: below it (an edge along the cut
// included), above it, or across it. The region's boundary passes the cut
// where an edge crosses it, and where an edge above leaves it upwards from an
// end on it (so that a point touched from one side counts twice, or not at
// all): `along` is that place along the cut.
struct EdgeAtCut {
    int side = 0;  // -1 below, 1 above, 0 across
    std::optional<double> along;
};

EdgeAtCut PlaceAtCut(const CapEdge& e, int axis, double at)
{
    const double u = Coordinate(e, axis, false), v = Coordinate(e, axis, true);
    if (u <= at && v <= at)
        return {-1, std::nullopt};
    if (u >= at && v >= at)
        return {1, u == at || v == at ? std::optional(Coordinate(e, 1 - axis, v == at)) : std::nullopt};
    return {0, CrossingAlong(e, axis, at)};
}

std::vector<CutCrossing> CrossingsOfCut(const std::vector<CapEdge>& edges, int axis, double at)
{
    std::vector<CutCrossing> crossings;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (const EdgeAtCut place = PlaceAtCut(edges[i], axis, at); place.along)
            crossings.push_back({*place.along, i, place.side == 0});
    std::sort(crossings.begin(), crossings.end(),
              [](const CutCrossing& a, const CutCrossing& b) { return a.along < b.along; });
    return crossings;
}

// The points of a piece's edges by the cell of a grid they lie in (cells of
// about one point each on average, kept as a sorted list, so that what
// they take follows the points, not the piece's box), to ask what lies
// about a place.
class PiecePoints {
public:
    explicit PiecePoints(const std::vector<CapEdge>& edges)
    {
        double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
        for (const CapEdge& e : edges)
            for (const auto& [x, y] : {std::pair{e.ax, e.ay}, std::pair{e.bx, e.by}}) {
                low[0] = std::min(low[0], x), high[0] = std::max(high[0], x);
                low[1] = std::min(low[1], y), high[1] = std::max(high[1], y);
            }
        originX_ = low[0];
        originY_ = low[1];
        // No more cells across the box than points, whatever its shape.
        const double count = static_cast<double>(2 * edges.size() + 1);
        cell_ = std::max({std::sqrt((high[0] - low[0]) * (high[1] - low[1]) / count), (high[0] - low[0]) / count,
                          (high[1] - low[1]) / count, 1e-300});
        points_.reserve(2 * edges.size());
        for (const CapEdge& e : edges)
            for (const auto& [x, y] : {std::pair{e.ax, e.ay}, std::pair{e.bx, e.by}})
                points_.push_back({CellOf(x, y), x, y});
        std::sort(points_.begin(), points_.end());
    }

    // How many edges end at (x, y).
    std::size_t Count(double x, double y) const
    {
        const auto cell = CellOf(x, y);
        std::size_t count = 0;
        for (auto it = std::lower_bound(points_.begin(), points_.end(), Entry{cell, -HUGE_VAL, -HUGE_VAL});
             it != points_.end() && it->cell == cell; ++it)
            count += it->x == x && it->y == y ? 1 : 0;
        return count;
    }

    // Whether a point other than `except` lies in or on the triangle;
    // unknown (nullopt) once the cells and points looked at use up `budget`.
    std::optional<bool> InTriangle(const std::array<std::pair<double, double>, 3>& t,
                                   const std::pair<double, double>& except, std::size_t& budget) const
    {
        const double left = std::min({t[0].first, t[1].first, t[2].first});
        const double right = std::max({t[0].first, t[1].first, t[2].first});
        const double bottom = std::min({t[0].second, t[1].second, t[2].second});
        const double top = std::max({t[0].second, t[1].second, t[2].second});
        const auto [x0, y0] = CellOf(left, bottom);
        const auto [x1, y1] = CellOf(right, top);
        const double cells = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
        if (cells > static_cast<double>(budget))
            return std::nullopt;
        budget -= static_cast<std::size_t>(cells);
        const auto side = [](const std::pair<double, double>& a, const std::pair<double, double>& b, double x,
                             double y) { return (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first); };
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy)
                for (auto it = std::lower_bound(points_.begin(), points_.end(), Entry{{cx, cy}, -HUGE_VAL, -HUGE_VAL});
                     it != points_.end() && it->cell == std::pair{cx, cy}; ++it) {
                    if (budget == 0)
                        return std::nullopt;
                    --budget;
                    if (std::pair{it->x, it->y} == except)
                        continue;
                    const double s0 = side(t[0], t[1], it->x, it->y), s1 = side(t[1], t[2], it->x, it->y),
                                 s2 = side(t[2], t[0], it->x, it->y);
                    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                        return true;
                }
        return false;
    }

private:
    struct Entry {
        std::pair<std::int64_t, std::int64_t> cell;
        double x, y;
        bool operator<(const Entry& o) const { return std::tie(cell, x, y) < std::tie(o.cell, o.x, o.y); }
    };

    std::pair<std::int64_t, std::int64_t> CellOf(double x, double y) const
    {
        const auto index = [this](double v) {
            return static_cast<std::int64_t>(std::clamp(std::floor(v / cell_), -4e18, 4e18));
        };
        return {index(x - originX_), index(y - originY_)};
    }

    double originX_ = 0, originY_ = 0, cell_ = 1;
    std::vector<Entry> points_;
};

// A tip of the region the cut crosses nearer its point than the welding
// lets the two points the cut would make on it stay apart (teeth of a fine
// gear, spikes pointing every way: every cut across them crosses some near
// their points): its two edges are kept whole on the side of their base, so
// that the piece there holds the whole tip and the other side none of it.
// A tip is the region between two neighbouring crossings whose edges meet
// beyond the cut at a point no other edge has, with no other point in the
// triangle they close. Returns, per edge, the side it is kept on (-1 below,
// 1 above) or 0 (empty where no tip is kept); nullopt where the cut crowds
// points elsewhere, or where asking costs more than a few times the edges.
constexpr std::size_t kTipLooksPerEdge = 8;

std::optional<std::vector<signed char>> WholeTips(const std::vector<CapEdge>& edges, int axis, double at, double apart,
                                                  std::optional<PiecePoints>& points)
{
    const std::vector<CutCrossing> crossings = CrossingsOfCut(edges, axis, at);
    std::vector<signed char> side;
    std::optional<double> lastKept;
    std::size_t budget = kTipLooksPerEdge * edges.size() + 4096;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const CutCrossing& c = crossings[i];
        // Apart from their neighbours, so that which of them bound the
        // region between is not left to the order of equal places.
        const bool alone = i + 1 < crossings.size() && c.along < crossings[i + 1].along &&
                           (i == 0 || crossings[i - 1].along < c.along) &&
                           (i + 2 >= crossings.size() || crossings[i + 1].along < crossings[i + 2].along);
        if (i % 2 == 0 && alone && crossings[i + 1].along - c.along < apart && c.across && crossings[i + 1].across) {
            const CapEdge& e = edges[c.edge];
            const CapEdge& f = edges[crossings[i + 1].edge];
            // The end the two edges share, beyond the cut on either side.
            std::optional<std::pair<double, double>> apex;
            for (const auto& p : {std::pair{e.ax, e.ay}, std::pair{e.bx, e.by}})
                if (p == std::pair{f.ax, f.ay} || p == std::pair{f.bx, f.by})
                    apex = p;
            if (apex) {
                if (!points)
                    points.emplace(edges);
                const auto onCut = [&](double along) {
                    return axis == 0 ? std::pair{at, along} : std::pair{along, at};
                };
                const auto inside =
                    points->Count(apex->first, apex->second) == 2
                        ? points->InTriangle({onCut(c.along), onCut(crossings[i + 1].along), *apex}, *apex, budget)
                        : std::optional<bool>(true);
                if (inside && !*inside) {
                    if (side.empty())
                        side.assign(edges.size(), 0);
                    const signed char base = (axis == 0 ? apex->first : apex->second) > at ? -1 : 1;
                    side[c.edge] = base;
                    side[crossings[i + 1].edge] = base;
                    ++i;
                    continue;
                }
            }
        }
        if (!c.across)
            continue;
        if (lastKept && c.along - *lastKept < apart)
            return std::nullopt;
        lastKept = c.along;
    }
    return side;
}

struct CutChoice {
    int axis = 0;
    double at = 0;
    std::size_t larger = 0;  // the edges of the larger side, shared ones and the cut's own counted
    std::size_t score = 0;   // the larger side with the edges the cut adds counted again
    // The edges of thin tips kept whole, per edge the side (WholeTips); empty if none.
    std::vector<signed char> whole;
};

// Among a few places along each axis, each in a gap between the points: the
// cut that adds the fewest edges for the piece it leaves (`fewest`), or the
// one that leaves the smallest larger side (`balanced`). Rings about one
// middle (a spiral, nested outlines) are cut into far fewer edges peeled
// from the outside, along their edges, than halved across them.
struct CutChoices {
    std::optional<CutChoice> fewest, balanced;
};

// The coordinate of a point nearest `middle` of the sorted coordinates `at`
// whose nearest other coordinates lie at least half the clearance (twice the
// welding tolerance) away; on the grid where the cut must be.
std::optional<double> ThroughPoint(const std::vector<double>& at, std::size_t middle, double clearance, bool onGrid)
{
    const auto fits = [&](std::size_t i) {
        const double c = at[i];
        const auto low = std::lower_bound(at.begin(), at.end(), c);
        const auto high = std::upper_bound(at.begin(), at.end(), c);
        if (low == at.begin() || high == at.end())
            return false;
        if (c - *(low - 1) <= clearance / 2 || *high - c <= clearance / 2)
            return false;
        return !onGrid || clipper_poly2_detail::ToMillimetres(static_cast<std::int64_t>(std::llround(c * 1000.0))) == c;
    };
    for (std::size_t step = 0; middle + step < at.size() || step <= middle; ++step)
        for (const std::size_t i : {middle + step, step <= middle ? middle - step : at.size()})
            if (i < at.size() && fits(i))
                return at[i];
    return std::nullopt;
}

CutChoices ChooseCuts(const std::vector<CapEdge>& edges, double clearance, bool onGrid, double apart, bool peel)
{
    CutChoices best;
    std::optional<PiecePoints> points;
    std::vector<double> at, crossed;
    at.reserve(2 * edges.size());
    for (int axis = 0; axis < 2; ++axis) {
        at.clear();
        for (const CapEdge& e : edges) {
            at.push_back(Coordinate(e, axis, false));
            at.push_back(Coordinate(e, axis, true));
        }
        std::sort(at.begin(), at.end());
        for (const double share : {0.5, 0.3, 0.7, 0.15, 0.85}) {
            const std::size_t middle = std::clamp<std::size_t>(static_cast<std::size_t>(share * static_cast<double>(at.size())), 1, at.size() - 1);
            // The gap nearest the place, searched outwards.
            std::optional<double> line;
            for (std::size_t step = 0; !line && (middle + step < at.size() || step <= middle); ++step)
                for (const std::size_t i : {middle + step, step <= middle ? middle - step : std::size_t(0)})
                    if (!line && i >= 1 && i < at.size() && at[i] - at[i - 1] > 2 * clearance)
                        line = at[i - 1] + (at[i] - at[i - 1]) / 2;
            // Where points lie closer together than that (spikes side by
            // side), the cut passes through points instead: through a point
            // it leaves no sliver, only near one.
            if (!line)
                line = ThroughPoint(at, middle, clearance, onGrid);
            if (!line)
                continue;
            // A cut on the grid keeps its points there when crossings are
            // resolved in grid units (the gap is twice the clearance wide).
            if (onGrid && std::fabs(*line) < 1e15)
                line = clipper_poly2_detail::ToMillimetres(static_cast<std::int64_t>(std::llround(*line * 1000.0)));
            std::size_t below = 0, above = 0, across = 0, ownBelow = 0, ownAbove = 0;
            bool along = false;
            crossed.clear();
            for (const CapEdge& e : edges) {
                const double u = Coordinate(e, axis, false), v = Coordinate(e, axis, true);
                along = along || (u == *line && v == *line);
                if (u <= *line && v <= *line) {
                    ++below;
                    ownBelow += e.cut < 0 ? 1 : 0;
                } else if (u >= *line && v >= *line) {
                    ++above;
                    ownAbove += e.cut < 0 ? 1 : 0;
                } else {
                    ++across;
                    if (apart > 0)
                        crossed.push_back(CrossingAlong(e, axis, *line));
                }
            }
            // A cut along an edge could not tell which side the edge bounds.
            if (along)
                continue;
            // Where the edges are of one outline (`peel`: no crossings), thin
            // tips the cut crowds may be kept whole on one side.
            std::vector<signed char> whole;
            if (apart > 0 && CrossingsCrowd(crossed, apart)) {
                auto tips = peel ? WholeTips(edges, axis, *line, apart, points) : std::nullopt;
                if (!tips)
                    continue;
                whole = std::move(*tips);
            }
            const std::size_t larger = std::max(below, above) + across + across / 2;
            // A cut that thins the piece little and leaves one side nothing
            // of the drawing's own but pieces of the edges it crosses peels
            // a slab off the last cut's: halved again and again (towards a
            // row of points along the cut) it leaves slivers of cap whose
            // faces the edge finder cannot take for flat.
            if (peel && 4 * larger > 3 * edges.size() && std::min(ownBelow, ownAbove) == 0)
                continue;
            const CutChoice choice{axis, *line, larger, larger + 2 * across, std::move(whole)};
            if (!best.fewest || choice.score < best.fewest->score)
                best.fewest = choice;
            if (!best.balanced || choice.larger < best.balanced->larger)
                best.balanced = choice;
        }
    }
    return best;
}

// How far from the place wanted a cut on the grid is looked for, one
// without points and one that keeps its points apart.
constexpr std::int64_t kMostUnitsAway = 512;
constexpr std::int64_t kMostCrowdedSteps = 512;

// How near together the cut along `axis` at `line` makes points on the
// edges it crosses.
double NearestCrossingsOfLine(const std::vector<CapEdge>& edges, int axis, double line)
{
    std::vector<double> crossed;
    for (const CapEdge& e : edges) {
        const double u = Coordinate(e, axis, false), v = Coordinate(e, axis, true);
        if ((u < line && v > line) || (u > line && v < line))
            crossed.push_back(CrossingAlong(e, axis, line));
    }
    return NearestCrossings(crossed);
}

// The grid line nearest `want` on which none of the sorted coordinates
// `points` lies, looked for a few hundred units either way.
std::optional<double> PointlessGridLine(const std::vector<double>& points, double want)
{
    using clipper_poly2_detail::ToMillimetres;
    if (!(std::fabs(want) < 1e15))
        return std::nullopt;
    const auto unit = static_cast<std::int64_t>(std::llround(want * 1000.0));
    for (std::int64_t step = 0; step <= kMostUnitsAway; ++step)
        for (const std::int64_t u : {unit + step, unit - step}) {
            const double line = ToMillimetres(u);
            if (!std::binary_search(points.begin(), points.end(), line))
                return line;
        }
    return std::nullopt;
}

// The cut, on the grid, through the middle of the crossings along the axis
// they spread furthest: crossings gather where edges bunch (chords of a
// circle all pass near its centre) far from where the points are, which the
// cuts made for the points alone would never divide. The line keeps the
// clearance from every point, in the gap nearest the middle.
std::optional<CutChoice> CrossingsCut(const std::vector<CapEdge>& edges, std::vector<std::pair<double, double>> at,
                                      double clearance, double apart)
{
    if (at.empty())
        return std::nullopt;
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const auto& [x, y] : at) {
        low[0] = std::min(low[0], x), high[0] = std::max(high[0], x);
        low[1] = std::min(low[1], y), high[1] = std::max(high[1], y);
    }
    const int axis = high[1] - low[1] > high[0] - low[0] ? 1 : 0;
    const auto middle = at.begin() + static_cast<std::ptrdiff_t>(at.size() / 2);
    std::nth_element(at.begin(), middle, at.end(), [axis](const auto& u, const auto& v) {
        return axis == 0 ? u.first < v.first : u.second < v.second;
    });
    const double want = axis == 0 ? middle->first : middle->second;
    std::vector<double> points;
    points.reserve(2 * edges.size() + 2);
    points.push_back(-HUGE_VAL);
    points.push_back(HUGE_VAL);
    for (const CapEdge& e : edges) {
        points.push_back(Coordinate(e, axis, false));
        points.push_back(Coordinate(e, axis, true));
    }
    std::sort(points.begin(), points.end());
    // The place nearest `want` in each gap wide enough, the nearest of them.
    std::optional<double> best;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!(points[i] - points[i - 1] > 2 * clearance))
            continue;
        const double place = std::clamp(want, points[i - 1] + clearance, points[i] - clearance);
        if (!best || std::fabs(place - want) < std::fabs(*best - want))
            best = place;
    }
    // Where the crossings lie closer together than that gap (the middle of
    // hundreds of bars turned about one point, whose cuts leave their points
    // a fraction of a grid unit apart along them), a gap far from the middle
    // would thin nothing: the grid line nearest the middle that holds no
    // point is taken instead. What it leaves is no thinner than the
    // crossings about it.
    // Between the quartiles each side keeps a quarter of the crossings at least.
    const auto along = [axis](const std::pair<double, double>& p) { return axis == 0 ? p.first : p.second; };
    const auto before = [&along](const auto& u, const auto& v) { return along(u) < along(v); };
    const auto quarter = at.begin() + static_cast<std::ptrdiff_t>(at.size() / 4);
    const auto threeQuarters = at.begin() + static_cast<std::ptrdiff_t>(3 * at.size() / 4);
    std::nth_element(at.begin(), quarter, middle, before);
    std::nth_element(middle, threeQuarters, at.end(), before);
    if (!best || *best < along(*quarter) || *best > along(*threeQuarters))
        if (const std::optional<double> near = PointlessGridLine(points, want))
            best = near;
    if (!best || !(std::fabs(*best) < 1e15) || *best <= low[axis] || *best >= high[axis])
        return std::nullopt;
    // The grid line nearest that whose points keep `apart`; else the one
    // that keeps them farthest apart, where that is beyond the welding
    // tolerance (half `apart`: the middle of a star, whose holes' tips the
    // cuts cross); else, crossings crowding every line (string art), that
    // line all the same.
    const auto unit = static_cast<std::int64_t>(std::llround(*best * 1000.0));
    double line = clipper_poly2_detail::ToMillimetres(unit);
    double farthest = apart > 0 ? NearestCrossingsOfLine(edges, axis, line) : HUGE_VAL, farthestLine = line;
    for (std::int64_t step = 1; step <= kMostCrowdedSteps && farthest < apart; ++step)
        for (const std::int64_t u : {unit + step, unit - step}) {
            const double other = clipper_poly2_detail::ToMillimetres(u);
            if (farthest >= apart || other <= low[axis] || other >= high[axis] ||
                std::binary_search(points.begin(), points.end(), other))
                continue;
            const double nearest = NearestCrossingsOfLine(edges, axis, other);
            if (nearest > farthest) {
                farthest = nearest;
                farthestLine = other;
            }
        }
    if (farthest >= apart / 2)
        line = farthestLine;
    return CutChoice{axis, line, 0, 0, {}};
}

// The edges below and above the cut, those across it split at it (but the
// edges of tips kept whole), and the stretches of the cut inside the region
// given to both.
std::pair<std::vector<CapEdge>, std::vector<CapEdge>> SplitAt(const std::vector<CapEdge>& edges, const CutChoice& cut,
                                                              std::int32_t id)
{
    std::vector<CapEdge> below, above;
    std::vector<double> crossings;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const CapEdge& e = edges[i];
        if (!cut.whole.empty() && cut.whole[i] != 0) {
            (cut.whole[i] < 0 ? below : above).push_back(e);
            continue;
        }
        const EdgeAtCut place = PlaceAtCut(e, cut.axis, cut.at);
        if (place.side != 0) {
            (place.side < 0 ? below : above).push_back(e);
            if (place.along)
                crossings.push_back(*place.along);
            continue;
        }
        // The point on the cut, its coordinate across the cut exactly the cut's.
        const double crossing = *place.along;
        const double px = cut.axis == 0 ? cut.at : crossing, py = cut.axis == 0 ? crossing : cut.at;
        const CapEdge first{e.ax, e.ay, px, py, e.cut}, second{px, py, e.bx, e.by, e.cut};
        const bool fromBelow = Coordinate(e, cut.axis, false) < cut.at;
        (fromBelow ? below : above).push_back(first);
        (fromBelow ? above : below).push_back(second);
        crossings.push_back(crossing);
    }
    // Along the cut the region begins and ends at every crossing, in turn.
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        if (crossings[i + 1] == crossings[i])
            continue;
        const CapEdge stretch = cut.axis == 0 ? CapEdge{cut.at, crossings[i], cut.at, crossings[i + 1], id}
                                              : CapEdge{crossings[i], cut.at, crossings[i + 1], cut.at, id};
        below.push_back(stretch);
        above.push_back(stretch);
    }
    return {std::move(below), std::move(above)};
}

// Splits the stretches of each cut at every point either side has on it.
void ConformCuts(CapPieces& cut, const std::function<void()>& poll)
{
    std::vector<std::vector<double>> points(cut.cuts.size());
    const auto along = [&cut](const CapEdge& e, bool end) {
        return cut.cuts[static_cast<std::size_t>(e.cut)].axis == 0 ? (end ? e.by : e.ay) : (end ? e.bx : e.ax);
    };
    // Every point a piece has on one of its cuts, whether its edges run
    // along the cut or only meet it (where a resolved crossing fell on it).
    for (const auto& piece : cut.pieces) {
        std::vector<std::int32_t> own;
        for (const CapEdge& e : piece)
            if (e.cut >= 0 && std::find(own.begin(), own.end(), e.cut) == own.end())
                own.push_back(e.cut);
        for (const std::int32_t id : own) {
            const CapCut& line = cut.cuts[static_cast<std::size_t>(id)];
            for (const CapEdge& e : piece)
                for (const bool end : {false, true})
                    if (Coordinate(e, line.axis, end) == line.at)
                        points[static_cast<std::size_t>(id)].push_back(Coordinate(e, 1 - line.axis, end));
        }
    }
    for (auto& line : points) {
        std::sort(line.begin(), line.end());
        line.erase(std::unique(line.begin(), line.end()), line.end());
    }
    cut.edges = 0;
    for (auto& piece : cut.pieces) {
        poll();
        std::vector<CapEdge> split;
        split.reserve(piece.size());
        for (const CapEdge& e : piece) {
            if (e.cut < 0) {
                split.push_back(e);
                continue;
            }
            const std::vector<double>& line = points[static_cast<std::size_t>(e.cut)];
            const bool acrossX = cut.cuts[static_cast<std::size_t>(e.cut)].axis == 0;
            const double from = along(e, false), to = along(e, true);
            const double low = std::min(from, to), high = std::max(from, to);
            auto first = std::upper_bound(line.begin(), line.end(), low);
            auto last = std::lower_bound(line.begin(), line.end(), high);
            double previous = from;
            const auto add = [&](double next) {
                split.push_back(acrossX ? CapEdge{e.ax, previous, e.bx, next, e.cut} : CapEdge{previous, e.ay, next, e.by, e.cut});
                previous = next;
            };
            if (from < to)
                for (auto it = first; it < last; ++it)
                    add(*it);
            else
                for (auto it = last; it > first; --it)
                    add(*(it - 1));
            add(to);
        }
        piece = std::move(split);
        cut.edges += piece.size();
        cut.most = std::max(cut.most, piece.size());
    }
    // A stretch only one side has (where a resolved crossing, rounded to the
    // grid, brought that side's region onto the cut) bounds the part: it is
    // made a wall, no longer part of a seam.
    std::map<std::tuple<std::int32_t, double, double>, int> sides;
    const auto key = [&along](const CapEdge& e) {
        const double u = along(e, false), v = along(e, true);
        return std::tuple{e.cut, std::min(u, v), std::max(u, v)};
    };
    for (const auto& piece : cut.pieces)
        for (const CapEdge& e : piece)
            if (e.cut >= 0)
                ++sides[key(e)];
    for (auto& piece : cut.pieces)
        for (CapEdge& e : piece)
            if (e.cut >= 0 && sides[key(e)] < 2)
                e.cut = -1;
}

// The most crossings one piece is resolved with: the uncrossing cannot be
// interrupted, and this many take it some tenths of a second.
constexpr std::size_t kMostCrossingsAtOnce = std::size_t(1) << 15;

constexpr double kHalfGridUnit = 0.0005;

// Crossings packed closer than any cut on the grid can part (thousands of
// edges through one point) are refused before the uncrossing is given them.
// `counted` is the piece's crossings where the cutting counted them, else
// SIZE_MAX.
void RefuseCrossingsNoCutParts(const std::vector<CapEdge>& piece, std::size_t counted,
                               const std::function<void()>& poll)
{
    const std::size_t crossings =
        counted != SIZE_MAX ? counted : CountCrossings(piece, kMostCrossingsAtOnce, poll);
    if (crossings <= kMostCrossingsAtOnce)
        return;
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const CapEdge& e : piece)
        for (const bool end : {false, true})
            for (int axis = 0; axis < 2; ++axis) {
                low[axis] = std::min(low[axis], Coordinate(e, axis, end));
                high[axis] = std::max(high[axis], Coordinate(e, axis, end));
            }
    throw bv::Exception(fmt::format(
        "The drawing's outlines cross one another more than {} times within {:.3f} x {:.3f} mm about ({:.3f}, {:.3f}), "
        "closer together than the part's grid of 0.001 mm can part them: its caps cannot be made.",
        kMostCrossingsAtOnce, high[0] - low[0], high[1] - low[1], (low[0] + high[0]) / 2, (low[1] + high[1]) / 2));
}

// A cut at `line` across `axis` (through a point or between two), where the points it makes
// on the edges it crosses keep `apart` (or the thin tips it crowds are kept
// whole on one side), every point near the line keeps `apart` from them and
// from the points on it, and no edge runs along it; none where it leaves a
// side of three quarters of the piece or more.
std::optional<CutChoice> MiddleCutAt(const std::vector<CapEdge>& edges, int axis, double line, double clearance,
                                     double apart, std::optional<PiecePoints>& points)
{
    std::size_t below = 0, above = 0, across = 0;
    std::vector<double> crossed, met;
    std::vector<std::pair<double, double>> near;
    for (const CapEdge& e : edges) {
        const double u = Coordinate(e, axis, false), v = Coordinate(e, axis, true);
        if (u == line && v == line)
            return std::nullopt;
        for (const bool end : {false, true}) {
            const double off = end ? v - line : u - line;
            if (off == 0)
                met.push_back(Coordinate(e, 1 - axis, end));
            else if (std::fabs(off) < clearance / 2)
                near.emplace_back(std::fabs(off), Coordinate(e, 1 - axis, end));
        }
        if (u <= line && v <= line)
            ++below;
        else if (u >= line && v >= line)
            ++above;
        else {
            ++across;
            crossed.push_back(CrossingAlong(e, axis, line));
        }
    }
    const std::size_t larger = std::max(below, above) + across + across / 2;
    if (4 * larger > 3 * edges.size())
        return std::nullopt;
    std::vector<signed char> whole;
    if (CrossingsCrowd(crossed, apart)) {
        auto tips = WholeTips(edges, axis, line, apart, points);
        if (!tips)
            return std::nullopt;
        whole = std::move(*tips);
    }
    // The points the cut makes keep `apart` from the drawing's points on the
    // line, and from those beside it: a point beside the line is as far from
    // them as it is from the line only where none of them lies abreast of it
    // (the cut may pass near points far along it from where it meets the
    // edges). Two of the drawing's own points are as near as it drew them.
    std::sort(crossed.begin(), crossed.end());
    const auto nearestMade = [&crossed](double along) {
        const auto after = std::lower_bound(crossed.begin(), crossed.end(), along);
        double nearest = HUGE_VAL;
        if (after != crossed.end())
            nearest = std::min(nearest, *after - along);
        if (after != crossed.begin())
            nearest = std::min(nearest, along - *(after - 1));
        return nearest;
    };
    for (const double along : met)
        if (nearestMade(along) < apart)
            return std::nullopt;
    for (const auto& [off, along] : near)
        if (std::hypot(off, nearestMade(along)) < apart)
            return std::nullopt;
    return CutChoice{axis, line, larger, larger + 2 * across, std::move(whole)};
}

// The cut through a point nearest the middle of the piece's box, or midway
// between two, across
// whichever axis leaves the smaller larger side (MiddleCutAt). Rays all about
// one hub, their points crowding every gap near the middle, are halved by it
// across the hub, where the rays it meets run nearly along it.
std::optional<CutChoice> CutThroughTheMiddle(const std::vector<CapEdge>& edges, double clearance, double apart,
                                             std::optional<PiecePoints>& points, const std::function<void()>& poll)
{
    // The points looked at either way from the middle, each a pass over the
    // piece, Cancel looked at before each.
    constexpr std::size_t kMiddleTries = 32;
    std::optional<CutChoice> best;
    std::vector<double> at;
    at.reserve(2 * edges.size());
    for (int axis = 0; axis < 2; ++axis) {
        at.clear();
        for (const CapEdge& e : edges)
            for (const bool end : {false, true})
                at.push_back(Coordinate(e, axis, end));
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        if (at.size() < 3)
            continue;
        const double mid = at.front() / 2 + at.back() / 2;
        const auto middle = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), mid) - at.begin());
        std::optional<CutChoice> found;
        for (std::size_t step = 0; step < kMiddleTries && !found; ++step)
            for (const std::size_t i : {middle + step, step < middle ? middle - step - 1 : at.size()}) {
                // Neither end: a cut there parts nothing, and the midway
                // cut needs the point after.
                if (found || i == 0 || i >= at.size() - 1)
                    continue;
                // Through the point, else midway to the next.
                poll();
                found = MiddleCutAt(edges, axis, at[i], clearance, apart, points);
                if (!found)
                    found = MiddleCutAt(edges, axis, at[i] + (at[i + 1] - at[i]) / 2, clearance, apart, points);
            }
        if (found && (!best || found->larger < best->larger))
            best = std::move(found);
    }
    return best;
}

// The cell of the mesh's weld a coordinate falls in (corners rounded to the
// same multiple of kCornerWeld are one vertex).
std::int64_t WeldCellOf(double v)
{
    return static_cast<std::int64_t>(std::floor(v / kCornerWeld + 0.5));
}

// Whether a cut along `axis` at `line` leaves every point it makes on the
// edges it crosses alone in its cell of the weld, among them and the
// piece's points: where two share a cell, the weld folds them into one
// vertex and drops the faces between. No edge may run along it.
bool CutKeepsWeldCellsApart(const std::vector<CapEdge>& edges, int axis, double line)
{
    const std::int64_t column = WeldCellOf(line);
    // Per row of cells along the cut, a point in the cut's column of cells.
    std::vector<std::pair<std::int64_t, std::pair<double, double>>> inColumn;
    for (const CapEdge& e : edges) {
        const double u = Coordinate(e, axis, false), v = Coordinate(e, axis, true);
        if (u == line && v == line)
            return false;
        for (const bool end : {false, true})
            if (WeldCellOf(end ? v : u) == column) {
                const double along = Coordinate(e, 1 - axis, end);
                inColumn.push_back({WeldCellOf(along), {end ? v : u, along}});
            }
        if ((u < line && v > line) || (u > line && v < line)) {
            const double along = CrossingAlong(e, axis, line);
            inColumn.push_back({WeldCellOf(along), {line, along}});
        }
    }
    std::sort(inColumn.begin(), inColumn.end());
    for (std::size_t i = 1; i < inColumn.size(); ++i)
        if (inColumn[i].first == inColumn[i - 1].first && inColumn[i].second != inColumn[i - 1].second)
            return false;
    return true;
}

// How many lines either way a cut is moved to at most, each a pass over the
// piece, to keep the points it makes in cells of their own.
constexpr int kMostWeldLinesAway = 8;

// The line of a cut chosen at `at` where it keeps the weld's cells apart
// (CutKeepsWeldCellsApart): there, else the nearest of a few lines through
// the middles of every other column of cells (multiples of 0.005, on the
// grid of units), where the noding put the points about them, so that the
// edges meeting at a point cross the line at that point or a cell away.
// Else `at` as it was, its points left to be noded with the pieces'.
double WeldClearLine(const std::vector<CapEdge>& edges, int axis, double at)
{
    constexpr double kLineStep = 2 * kCornerWeld;
    if (!(std::fabs(at) < 1e9) || CutKeepsWeldCellsApart(edges, axis, at))
        return at;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const CapEdge& e : edges)
        for (const bool end : {false, true}) {
            low = std::min(low, Coordinate(e, axis, end));
            high = std::max(high, Coordinate(e, axis, end));
        }
    const auto nearest = static_cast<std::int64_t>(std::llround(at / kLineStep));
    for (std::int64_t step = 0; step <= kMostWeldLinesAway; ++step)
        for (const std::int64_t k : {nearest + step, nearest - step}) {
            if (step == 0 && k != nearest)
                continue;
            // On the grid of units exactly, as the uncrossing takes cuts.
            const double line = clipper_poly2_detail::ToMillimetres(5 * k);
            if (line > low && line < high && CutKeepsWeldCellsApart(edges, axis, line))
                return line;
        }
    return at;
}

}  // namespace

std::vector<CapEdge> OddRuleOfUnitEdges(const std::vector<UnitEdge>& units, const std::function<void()>& poll,
                                        double perMillimetre)
{
    std::vector<GridEdge> edges;
    edges.reserve(units.size());
    bv::detail::PollEvery every(poll, kCapEdgesPerPoll);
    for (const UnitEdge& u : units) {
        std::int64_t dx = u.bx - u.ax, dy = u.by - u.ay;
        if (dx == 0 && dy == 0)
            continue;
        const std::int64_t g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        dx /= g;
        dy /= g;
        if (dx < 0 || (dx == 0 && dy < 0)) {
            dx = -dx;
            dy = -dy;
        }
        edges.push_back({u.ax, u.ay, u.bx, u.by, dx, dy, static_cast<__int128>(dy) * u.ax - static_cast<__int128>(dx) * u.ay});
    }
    every.Done(units.size());
    std::sort(edges.begin(), edges.end(), LineBefore);
    std::vector<CapEdge> result;
    result.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i + 1;
        while (j < edges.size() && SameLine(edges[i], edges[j]))
            ++j;
        every.Done(j - i);
        if (j == i + 1)
            result.push_back(InMillimetres(edges[i].ax, edges[i].ay, edges[i].bx, edges[i].by, perMillimetre));
        else
            OddStretches(std::span<const GridEdge>(edges).subspan(i, j - i), perMillimetre, result);
        i = j;
    }
    return result;
}

std::vector<CapEdge> CapEdgesOf(const std::vector<std::vector<Point>>& rings, const std::vector<std::size_t>& group,
                                bool snap, const std::function<void()>& poll)
{
    if (snap)
        if (auto snapped = SnappedEdges(rings, group, poll))
            return std::move(*snapped);
    std::vector<CapEdge> edges;
    bv::detail::PollEvery every(poll, kCapEdgesPerPoll);
    for (std::size_t r : group) {
        const std::vector<Point>& ring = rings[r];
        every.Done(ring.size() + 1);
        if (ring.size() < 3)
            continue;
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            const Point& a = ring[i];
            const Point& b = ring[(i + 1) % n];
            const CapEdge e{a.x, a.y, b.x, b.y, -1};
            if (FiniteEdge(e))
                edges.push_back(e);
        }
    }
    return edges;
}

CapPieces CutCapPieces(std::vector<CapEdge> edges, std::size_t most, std::size_t budget, double clearance,
                       const std::function<void()>& poll, bool resolveCrossings,
                       const std::function<bool(const std::vector<CapEdge>&)>& cheapWhole)
{
    edges.erase(std::remove_if(edges.begin(), edges.end(), [](const CapEdge& e) { return !FiniteEdge(e); }), edges.end());
    // Crossings made points of both edges before any cut is chosen: a cut
    // then keeps clear of them as of every other point, and the pieces on
    // either side of it meet only at points both have. A cut placed among
    // the crossings alone passed a hair from some, and the weld folded the
    // points it made on their two edges into one with the crossing.
    bool noded = false;
    if (resolveCrossings)
        if (auto nodes = NodedOnGrid(edges, poll)) {
            edges = std::move(*nodes);
            noded = true;
        }
    CapPieces result;
    // A cut that leaves a side nearly as large as the whole (a stall) is
    // taken a few times in a row, for the fewest edges added, then as
    // balanced as can be, and then only while it leaves both sides smaller
    // than the piece; a piece no cut makes smaller is left whole: a band of
    // parallel edges, or rings about one middle, are divided only by the cuts
    // after it.
    constexpr int kMostStalls = 8;
    // A piece of up to this many times `most` edges is weighed by its
    // crossings where its points give no cut: its pairs are still few enough
    // to look at all.
    constexpr std::size_t kMostWeighed = 4;
    struct Pending {
        std::vector<CapEdge> edges;
        int stalls = 0;
        // What the piece it was cut from weighed, where crossings count.
        std::size_t parentWeight = 0;
    };
    std::size_t total = edges.size();
    std::vector<Pending> pending;
    pending.push_back({std::move(edges), 0, 0});
    // The crossings of each whole piece where the cutting counted them
    // (SIZE_MAX where it did not), so that they are not counted again.
    std::vector<std::size_t> counted;
    // The points a cut makes on the edges it crosses keep half the clearance
    // (twice the welding tolerance) apart: closer, the welding folds them
    // into one, and a tip the cut crosses (a star's hole, where the cut
    // meets it a unit or two wide) with them.
    const double apart = clearance / 2;
    const auto cutAll = [&](bool weighCrossings, double within) {
        while (!pending.empty()) {
            poll();
            Pending next = std::move(pending.back());
            pending.pop_back();
            const std::size_t n = next.edges.size();
            // Where crossings are resolved, a piece weighs its edges and the two
            // edges each crossing adds: what the uncrossing and the tessellator
            // are given. Crossings spread over a piece, so a balanced cut about
            // halves them even where it halves no edges (chords of one circle).
            // Counted whole, to tell such a cut from one that thins nothing: a
            // piece this small has at most most^2 / 2 pairs.
            std::size_t weight = n;
            bool weighed = false;
            std::vector<std::pair<double, double>> crossingsAt;
            if (weighCrossings && n <= most && total < budget) {
                weight += 2 * CountCrossings(next.edges, SIZE_MAX, poll, &crossingsAt);
                weighed = true;
            }
            std::optional<CutChoice> cut;
            bool byCrossings = false;
            std::optional<PiecePoints> middlePoints;
            const bool keptWhole =
                !resolveCrossings && cheapWhole && n > most && n <= 2 * most && cheapWhole(next.edges);
            if (n > most && total < budget && !keptWhole) {
                CutChoices choices = ChooseCuts(next.edges, within, weighCrossings, apart, !resolveCrossings);
                // Where crossings are resolved a piece must be cut all the
                // same: where every cut crowds its points, as it may.
                if (resolveCrossings && !choices.fewest)
                    choices = ChooseCuts(next.edges, within, weighCrossings, 0, false);
                cut = next.stalls < kMostStalls ? choices.fewest : choices.balanced;
                // Points crowding every gap near the middle (rays about a
                // hub) leave the cuts at the gaps only one far out, which
                // thins nothing: one through a point at the middle halves them.
                if (!resolveCrossings && (!cut || 4 * cut->larger > 3 * n))
                    if (auto middle = CutThroughTheMiddle(next.edges, within, apart, middlePoints, poll);
                        middle && (!cut || middle->larger < cut->larger))
                        cut = std::move(middle);
                // Edges that all run across the piece (bars turned about one
                // middle) leave no cut among the points that thins them; what
                // such a piece holds is its crossings, which a cut through
                // their middle halves.
                if (weighCrossings && n <= kMostWeighed * most && (!cut || 4 * cut->larger > 3 * n)) {
                    weight += 2 * CountCrossings(next.edges, SIZE_MAX, poll, &crossingsAt);
                    weighed = true;
                    if (weight > n)
                        if (auto through = CrossingsCut(next.edges, std::move(crossingsAt), within / 10, apart)) {
                            cut = through;
                            byCrossings = true;
                        }
                }
            } else if (weight > most && total < budget && !keptWhole) {
                // Crossings lie apart from the points, so their cut may pass
                // nearer the points, a grid unit or two.
                cut = CrossingsCut(next.edges, std::move(crossingsAt), within / 10, apart);
                byCrossings = true;
            }
            // Crossings gathered where no cut thins them stay in one piece.
            const bool stall = byCrossings ? next.parentWeight > 0 && 4 * weight > 3 * next.parentWeight
                                           : cut && 4 * cut->larger > 3 * n;
            const bool whole = byCrossings ? !cut || (stall && next.stalls >= kMostStalls)
                                           : !cut || 4 * cut->larger > 5 * n ||
                                                 (stall && next.stalls >= 2 * kMostStalls && cut->larger >= n);
            if (whole) {
                if (!next.edges.empty()) {
                    result.pieces.push_back(std::move(next.edges));
                    counted.push_back(weighed ? (weight - n) / 2 : SIZE_MAX);
                }
                continue;
            }
            if (noded)
                cut->at = WeldClearLine(next.edges, cut->axis, cut->at);
            const auto id = static_cast<std::int32_t>(result.cuts.size());
            result.cuts.push_back({cut->axis, cut->at});
            auto [below, above] = SplitAt(next.edges, *cut, id);
            total += below.size() + above.size() - n;
            const int stalls = stall ? next.stalls + 1 : 0;
            const std::size_t parentWeight = byCrossings ? weight : 0;
            pending.push_back({std::move(below), stalls, parentWeight});
            pending.push_back({std::move(above), stalls, parentWeight});
        }
    };
    cutAll(resolveCrossings, clearance);
    if (resolveCrossings) {
        // Pieces of edges made to meet at their crossings have none left,
        // but the union still takes out points in a row and tells apart
        // rings that only touch; a piece no cut made small (crossings
        // packed about one middle) is not given to it whole, which could
        // not be interrupted.
        for (std::size_t i = 0; i < result.pieces.size(); ++i) {
            poll();
            auto& piece = result.pieces[i];
            if (noded && piece.size() > 2 * most)
                continue;
            RefuseCrossingsNoCutParts(piece, counted[i], poll);
            result.mostResolved = std::max(result.mostResolved, piece.size());
            piece = ResolveCrossings(piece, result.cuts);
        }
        // Crossings no cut could part (gathered closer than the grid lets a
        // cut pass) leave many simple rings: cut again by their edges,
        // through their points where need be. Rings resolved from crossings
        // a grid unit apart leave no gap that wide; their points all lie on
        // the grid, so a cut half a unit from them always passes, and its
        // slivers are no thinner than the rings.
        for (const double within : {clearance / 10, kHalfGridUnit / 2}) {
            std::vector<std::vector<CapEdge>> kept;
            for (auto& piece : result.pieces) {
                if (piece.size() > most)
                    pending.push_back({std::move(piece), 0, 0});
                else
                    kept.push_back(std::move(piece));
            }
            result.pieces = std::move(kept);
            cutAll(false, within);
        }
        // The points cuts made on the edges lie where the cuts chose, off
        // the cells the noding took the rest to: where one falls in the
        // weld's cell of another point, the pieces are noded again with them.
        SnapPiecesToWeldCells(result, poll);
    }
    ConformCuts(result, poll);
    return result;
}

std::vector<std::vector<Point>> PieceContours(const std::vector<CapEdge>& piece)
{
    // The points, numbered by place.
    const std::size_t m = piece.size();
    std::vector<std::size_t> ends(2 * m);
    std::iota(ends.begin(), ends.end(), std::size_t(0));
    const auto xy = [&piece](std::size_t end) {
        const CapEdge& e = piece[end / 2];
        return end % 2 == 0 ? std::pair{e.ax, e.ay} : std::pair{e.bx, e.by};
    };
    std::sort(ends.begin(), ends.end(), [&](std::size_t u, std::size_t v) { return xy(u) < xy(v); });
    std::vector<std::uint32_t> vertexOf(2 * m);
    std::vector<std::pair<double, double>> place;
    std::vector<std::uint32_t> first;  // into `ends`, per vertex
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (i == 0 || xy(ends[i]) != xy(ends[i - 1])) {
            place.push_back(xy(ends[i]));
            first.push_back(static_cast<std::uint32_t>(i));
        }
        vertexOf[ends[i]] = static_cast<std::uint32_t>(place.size() - 1);
    }
    first.push_back(static_cast<std::uint32_t>(ends.size()));
    // Walks from an edge until it comes back: where every point meets an even
    // number of edges, a walk can only end where it began.
    std::vector<char> used(m, 0);
    std::vector<std::uint32_t> cursor(first.begin(), first.end() - 1);
    std::vector<std::vector<Point>> contours;
    for (std::size_t e = 0; e < m; ++e) {
        if (used[e])
            continue;
        used[e] = 1;
        const std::uint32_t start = vertexOf[2 * e];
        std::uint32_t at = vertexOf[2 * e + 1];
        std::vector<Point> contour = {Point(place[start].first, place[start].second, 0)};
        while (at != start) {
            contour.emplace_back(place[at].first, place[at].second, 0);
            std::uint32_t& c = cursor[at];
            while (c < first[at + 1] && used[ends[c] / 2])
                ++c;
            if (c == first[at + 1])
                break;
            const std::size_t end = ends[c];
            used[end / 2] = 1;
            at = vertexOf[end ^ 1];
        }
        if (contour.size() >= 3)
            contours.push_back(std::move(contour));
    }
    return contours;
}

namespace {

std::array<double, 4> Stretch(double ax, double ay, double bx, double by)
{
    return std::pair{ax, ay} < std::pair{bx, by} ? std::array{ax, ay, bx, by} : std::array{bx, by, ax, ay};
}

}  // namespace

PieceSeams::PieceSeams(const std::vector<CapEdge>& piece)
{
    for (const CapEdge& e : piece)
        if (e.cut >= 0)
            stretches_.insert(Stretch(e.ax, e.ay, e.bx, e.by));
}

bool PieceSeams::Holds(const Point& a, const Point& b) const
{
    return !stretches_.empty() && stretches_.count(Stretch(a.x, a.y, b.x, b.y)) > 0;
}

}  // namespace bv::extrusion_detail

