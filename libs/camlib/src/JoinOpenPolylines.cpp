#include "camlib/JoinOpenPolylines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "bv/progress.h"
#include "camlib/DXFReader.h"
#include "camlib/NearCopies.h"

namespace {

bool IsCloserThan(const Point& a, const Point& b, double tolerance)
{
    return a.DistanceXYSquared(b) < tolerance * tolerance;
}

bool EndsMeet(const CPolyline& a, const CPolyline& b, double tolerance)
{
    return IsCloserThan(a.Last(), b.First(), tolerance) || IsCloserThan(a.Last(), b.Last(), tolerance) ||
           IsCloserThan(a.First(), b.First(), tolerance) || IsCloserThan(a.First(), b.Last(), tolerance);
}

// Joins b onto a by the first pair of ends that meet; false when none does.
bool JoinIfMeeting(CPolyline& a, CPolyline& b, double tolerance)
{
    if (IsCloserThan(a.Last(), b.First(), tolerance)) {
    } else if (IsCloserThan(a.Last(), b.Last(), tolerance)) {
        b.Reverse();
    } else if (IsCloserThan(a.First(), b.First(), tolerance)) {
        a.Reverse();
    } else if (IsCloserThan(a.First(), b.Last(), tolerance)) {
        a.Reverse();
        b.Reverse();
    } else {
        return false;
    }
    a.Append(b);
    b.Clear();
    return true;
}

// The end points of the open pieces in cells of the tolerance's size, so that a
// piece finds the pieces it may join without looking at all of them. Entries are
// never removed: a piece whose ends moved leaves stale entries, which the exact
// test on the piece's present ends then turns away.
class EndGrid {
public:
    EndGrid(const std::vector<CPolyline>& open, double tolerance) : cell(tolerance)
    {
        for (std::size_t j = 0; j < open.size(); ++j)
            AddEnds(open[j], j);
    }

    // Without a tolerance no two ends meet and nothing is filed.
    static bool Usable(double tolerance) { return tolerance > 0.0 && std::isfinite(tolerance); }

    void AddEnds(const CPolyline& piece, std::size_t index)
    {
        if (piece.Empty())
            return;
        AddEnd(piece.First(), index);
        AddEnd(piece.Last(), index);
    }
    void AddEnd(const Point& end, std::size_t index) { cells[Key(Cell(end.x), Cell(end.y))].push_back(index); }

    // Every index filed in the cells around the point (the point's own and its eight neighbours).
    template <class Visit>
    void Near(const Point& p, Visit visit) const
    {
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells.find(Key(cx + dx, cy + dy));
                if (it != cells.end())
                    for (std::size_t index : it->second)
                        visit(index);
            }
    }

private:
    // Cell numbers saturate far beyond any drawing's reach, so that an end at
    // the largest coordinate a file may hold (or past it) still has a cell:
    // the ends beyond share the outermost cells, and the exact test decides.
    std::int64_t Cell(double v) const
    {
        constexpr double kOutermost = 4e18;
        const double q = std::floor(v / cell);
        if (!(q > -kOutermost))
            return static_cast<std::int64_t>(-kOutermost);
        return static_cast<std::int64_t>(std::min(q, kOutermost));
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
    }

    double cell;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
};

// Moves a piece that is, or nearly is, closed to the closed list; true when it did.
bool MoveIfClosed(CPolyline& a, std::vector<CPolyline>& closed, double tolerance)
{
    if (a.First() == a.Last()) {
        closed.push_back(a);
        a.Clear();
        return true;
    }
    if (a.Size() > 2 && IsCloserThan(a.First(), a.Last(), tolerance)) {
        a.Close();
        closed.push_back(a);
        a.Clear();
        return true;
    }
    return false;
}

// One pass over the open list; true when anything moved or joined. Each piece
// takes, in index order, every later-tested piece whose ends meet its own: the
// grid only finds the candidates, the smallest index among them still wins, so
// the result is that of comparing every piece with every other.
bool JoinPass(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance, EndGrid* grid,
              const std::shared_ptr<bv::progress>& progress)
{
    bool changed = false;
    const std::size_t none = open.size();
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (progress && i % 1024 == 0)
            progress->CheckCancel();
        CPolyline& a = open[i];
        if (a.Empty())
            continue;
        if (MoveIfClosed(a, closed, tolerance)) {
            changed = true;
            continue;
        }
        // Without a grid the tolerance is none, and no two ends meet.
        if (!grid)
            continue;
        std::size_t after = 0;  // the next candidate must have an index of at least this
        while (true) {
            std::size_t best = none;
            auto consider = [&](std::size_t j) {
                if (j >= after && j < best && j != i && !open[j].Empty() && EndsMeet(a, open[j], tolerance))
                    best = j;
            };
            grid->Near(a.First(), consider);
            grid->Near(a.Last(), consider);
            if (best == none)
                break;
            JoinIfMeeting(a, open[best], tolerance);
            // a's first point is one of its ends before the join, filed
            // already: filing it again at every join would grow its cell
            // with each piece a long chain takes in, and every later look
            // there would cost as much.
            grid->AddEnd(a.Last(), i);
            changed = true;
            after = best + 1;
        }
    }
    return changed;
}

void DropEmpty(std::vector<CPolyline>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const CPolyline& p) { return p.Empty(); }), list.end());
}

// Open pieces drawn more than once. Each removal takes at most one later copy
// of each piece, so it runs until it takes none: a piece drawn three times
// would otherwise leave two, which join into an outline of no area.
std::size_t RemoveRepeatedPieces(std::vector<CPolyline>& open, double tolerance)
{
    DropEmpty(open);
    const std::size_t before = open.size();
    for (std::size_t size = open.size() + 1; open.size() < size;) {
        size = open.size();
        RemoveDuplicatePolylines(open, tolerance);
    }
    return before - open.size();
}

// Closed outlines reach the caller without their repeated last point; those
// of fewer than three points enclose nothing and are counted.
std::size_t MoveClosedOut(std::vector<CPolyline>& closed, std::vector<CPolyline>& closedOut)
{
    std::size_t flat = 0;
    for (CPolyline& outline : closed) {
        if (outline.Size() > 1 && outline.First() == outline.Last())
            outline.Trim(outline.Size() - 1);
        if (outline.Size() >= 3)
            closedOut.push_back(std::move(outline));
        else
            ++flat;
    }
    closed.clear();
    return flat;
}

double EnclosedArea(const CPolyline& outline)
{
    const auto& p = outline.points;
    double twice = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        twice += (p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i + 1].x - p[0].x) * (p[i].y - p[0].y);
    return std::fabs(twice) / 2;
}

// The simplification drops points within its tolerance of a chord, and an
// outline thinner than that (a slot, a ring, a spike) would be flattened into
// a line and lost with it: such an outline keeps its points.
void SimplifyKeepingWhatIsEnclosed(CPolyline& polyline, double tolerance)
{
    if (polyline.Size() < 4 || !(polyline.First() == polyline.Last())) {
        polyline.Simplify(tolerance);
        return;
    }
    const double area = EnclosedArea(polyline);
    CPolyline drawn = polyline;
    polyline.Simplify(tolerance);
    if (polyline.Size() < 4 || EnclosedArea(polyline) < area / 2)
        polyline = std::move(drawn);
}

}  // namespace

DrawingRepeats JoinOpenPolylines(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance,
                                 double copyDistance, const std::shared_ptr<bv::progress>& progress)
{
    DrawingRepeats repeats;
    repeats.outlines += RemoveNearDuplicatePolylines(closed, copyDistance, progress);
    repeats.pieces += RemoveRepeatedPieces(open, tolerance);
    std::unique_ptr<EndGrid> grid;
    if (EndGrid::Usable(tolerance))
        grid = std::make_unique<EndGrid>(open, tolerance);
    while (JoinPass(open, closed, tolerance, grid.get(), progress)) {
    }
    DropEmpty(open);
    repeats.outlines += RemoveNearDuplicatePolylines(closed, copyDistance, progress);
    repeats.pieces += RemoveRepeatedPieces(open, tolerance);
    for (CPolyline& polyline : open)
        polyline.Simplify(tolerance / 5.0);
    for (CPolyline& polyline : closed)
        SimplifyKeepingWhatIsEnclosed(polyline, tolerance / 5.0);
    return repeats;
}

DrawingRepeats CollectDrawingOutlines(const std::vector<DxfLayer>& layers, double tolerance, double copyDistance,
                                      std::vector<CPolyline>& closedOut, std::vector<CPolyline>& openOut,
                                      const std::shared_ptr<bv::progress>& progress)
{
    DrawingRepeats repeats;
    const auto add = [&repeats](const DrawingRepeats& more) {
        repeats.outlines += more.outlines;
        repeats.pieces += more.pieces;
        repeats.flat += more.flat;
    };
    // Outlines of every layer together: a copy on another layer would cancel
    // its outline by the odd rule as surely as one on the same layer. Those
    // drawn closed are told from their copies before they are simplified:
    // two copies a rounding apart may lose different points.
    std::vector<CPolyline> drawn, gathered, outlines;
    std::size_t done = 0, total = 0;
    for (const DxfLayer& layer : layers)
        total += layer.polylines.size();
    for (const DxfLayer& layer : layers) {
        std::vector<CPolyline> open, closed;
        for (CPolyline polyline : layer.polylines) {
            if (progress && ++done % 1024 == 0) {
                progress->CheckCancel();
                // The simplifying is about half the work; the joining the rest.
                progress->SetFraction(0.5 * static_cast<double>(done) / static_cast<double>(total));
            }
            if (polyline.Size() < 2)
                continue;
            if (polyline.First() == polyline.Last()) {
                drawn.push_back(std::move(polyline));
            } else {
                polyline.Simplify(tolerance / 5.0);
                open.push_back(std::move(polyline));
            }
        }
        add(JoinOpenPolylines(open, closed, tolerance, copyDistance, progress));
        for (CPolyline& outline : closed)
            outlines.push_back(std::move(outline));
        for (CPolyline& piece : open)
            gathered.push_back(std::move(piece));
    }
    repeats.outlines += RemoveNearDuplicatePolylines(drawn, copyDistance, progress);
    for (CPolyline& outline : drawn)
        SimplifyKeepingWhatIsEnclosed(outline, tolerance / 5.0);
    std::vector<CPolyline> closed;
    for (double factor : {1.0, 2.0, 4.0, 8.0}) {
        add(JoinOpenPolylines(gathered, closed, tolerance * factor, copyDistance, progress));
        if (progress)
            progress->SetFraction(0.5 + 0.5 * factor / 8.0);
    }
    for (CPolyline& outline : outlines)
        drawn.push_back(std::move(outline));
    for (CPolyline& outline : closed)
        drawn.push_back(std::move(outline));
    outlines = std::move(drawn);
    repeats.outlines += RemoveNearDuplicatePolylines(outlines, copyDistance, progress);
    repeats.flat += MoveClosedOut(outlines, closedOut);
    openOut = std::move(gathered);
    return repeats;
}
