#include "camlib/JoinOpenPolylines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "bv/progress.h"
#include "camlib/DXFReader.h"
#include "camlib/LineworkRegions.h"
#include "camlib/NearCopies.h"
#include "JoinOpenPolylinesRings.h"
#include "LineworkCourse.h"

namespace {

void DropEmpty(std::vector<CPolyline>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const CPolyline& p) { return p.Empty(); }), list.end());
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
    return std::fabs(linework::TwiceSignedArea(outline.points)) / 2;
}

// How far the points of `drawn` lie from `simplified`, which keeps some of
// them in their order: the farthest a point dropped lies from the chord that
// took its place. Each drawn chord lies within that of the simplified one,
// its distance being greatest at an end. `fallback` where the kept points
// cannot be followed.
double FarthestDropped(const std::vector<Point>& drawn, const std::vector<Point>& simplified, double fallback)
{
    if (simplified.size() < 2)
        return drawn.size() == simplified.size() ? 0.0 : fallback;
    double farthest = 0.0;
    std::size_t at = 0;  // the chord from simplified[at] to simplified[at + 1]
    bool started = false;
    for (const Point& p : drawn) {
        if (!started) {
            started = p.IsIdentical(simplified[0]);
            if (!started)
                return fallback;
            continue;
        }
        if (at + 1 < simplified.size() && p.IsIdentical(simplified[at + 1])) {
            ++at;
            continue;
        }
        if (at + 1 >= simplified.size())
            return p.IsIdentical(simplified.back()) ? farthest : fallback;
        farthest = std::max(farthest, PointSegmentDistanceXY(simplified[at], simplified[at + 1], p));
    }
    return at + 1 == simplified.size() ? farthest : fallback;
}

// Simplifies the polyline at the tolerance, and adds to its stray how far
// its new chords lie from the old.
void SimplifyCarryingStray(CPolyline& polyline, double tolerance, double& stray)
{
    const std::vector<Point> drawn = polyline.points;
    polyline.Simplify(tolerance);
    if (polyline.Size() != static_cast<int>(drawn.size()))
        stray += FarthestDropped(drawn, polyline.points, 2 * tolerance);
}

// The simplification drops points within its tolerance of a chord, and an
// outline thinner than that (a slot, a ring, a spike) would be flattened into
// a line and lost with it: such an outline keeps its points.
void SimplifyKeepingWhatIsEnclosed(CPolyline& polyline, double tolerance, double& stray)
{
    if (polyline.Size() < 4 || !(polyline.First() == polyline.Last())) {
        SimplifyCarryingStray(polyline, tolerance, stray);
        return;
    }
    const double area = EnclosedArea(polyline);
    CPolyline drawn = polyline;
    double simplifiedStray = stray;
    SimplifyCarryingStray(polyline, tolerance, simplifiedStray);
    if (polyline.Size() < 4 || EnclosedArea(polyline) < area / 2)
        polyline = std::move(drawn);
    else
        stray = simplifiedStray;
}

void SimplifyKeepingWhatIsEnclosed(CPolyline& polyline, double tolerance)
{
    double stray = 0.0;
    SimplifyKeepingWhatIsEnclosed(polyline, tolerance, stray);
}

// Pieces cut from curves, each known by a point of its inside (its ends
// when it has none), with the most any piece known by that point strays from
// its curve: an outline the joining makes of them strays as far as its
// farthest-straying piece, and the joining keeps the points of the pieces
// (their ends may move to the node they meet at). One point each keeps this
// to the count of pieces, not of their points.
class StrayOfPoints {
public:
    void AddPiece(const CPolyline& piece, double stray)
    {
        if (!(stray > 0.0) || piece.Empty())
            return;
        const auto add = [&](const Point& p) {
            double& most = strays_[Key(p)];
            most = std::max(most, stray);
        };
        if (piece.Size() >= 3) {
            add(piece.points[piece.points.size() / 2]);
        } else {
            add(piece.First());
            add(piece.Last());
        }
    }

    double Of(const CPolyline& outline) const
    {
        double most = 0.0;
        if (strays_.empty())
            return most;
        for (const Point& p : outline.points)
            if (const auto found = strays_.find(Key(p)); found != strays_.end())
                most = std::max(most, found->second);
        return most;
    }

private:
    using PointKey = std::pair<double, double>;
    struct KeyHash {
        std::size_t operator()(const PointKey& k) const
        {
            return std::hash<double>()(k.first) * 1000003u ^ std::hash<double>()(k.second);
        }
    };
    // -0 and 0 are one point.
    static PointKey Key(const Point& p) { return {p.x + 0.0, p.y + 0.0}; }
    std::unordered_map<PointKey, double, KeyHash> strays_;
};

void AddRepeats(DrawingRepeats& repeats, const DrawingRepeats& more)
{
    repeats.outlines += more.outlines;
    repeats.pieces += more.pieces;
    repeats.flat += more.flat;
    repeats.dangling += more.dangling;
    repeats.inside += more.inside;
}

// The pieces joined into the regions they bound: the outlines to `closed`,
// what is left out to `open`, counted. `closedStrays`, when given, receives
// how far each new outline strays from the curves its pieces were cut from.
DrawingRepeats JoinPieces(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance, double gap,
                          const std::shared_ptr<bv::progress>& progress, const StrayOfPoints* strayOf = nullptr,
                          std::vector<double>* closedStrays = nullptr)
{
    DrawingRepeats repeats;
    // Pieces drawn again are told by their course in the plane graph, which
    // keeps one of each: a piece whose points merely lie on another's (a
    // closing line from one end of an open outline to the other) is no copy.
    DropEmpty(open);
    LineworkRegions regions = JoinLinework(std::move(open), tolerance, gap, progress);
    repeats.pieces += regions.repeatedParts;
    repeats.dangling = regions.danglingPieces;
    repeats.inside = regions.insidePieces;
    for (CPolyline& outline : regions.outlines) {
        if (closedStrays) {
            closedStrays->resize(closed.size(), 0.0);
            closedStrays->push_back(strayOf ? strayOf->Of(outline) : 0.0);
        }
        closed.push_back(std::move(outline));
    }
    open = std::move(regions.dangling);
    return repeats;
}

}  // namespace

DrawingRepeats JoinOpenPolylines(std::vector<CPolyline>& open, std::vector<CPolyline>& closed, double tolerance,
                                 double copyDistance, const std::shared_ptr<bv::progress>& progress)
{
    DrawingRepeats repeats;
    repeats.outlines += RemoveNearDuplicatePolylines(closed, copyDistance, progress);
    AddRepeats(repeats, JoinPieces(open, closed, tolerance, tolerance, progress));
    repeats.outlines += RemoveNearDuplicatePolylines(closed, copyDistance, progress);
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
    // Every layer's pieces in one plane graph: an outline drawn over several
    // layers closes as surely as one on a single layer, and with the same
    // tolerance. Each point is simplified once, before the joining, which
    // keeps the points it is given.
    std::vector<CPolyline> drawn, pieces;
    // How far each outline drawn closed strays from the curves it was cut
    // from: one curve cut twice, from other points (a circle and the same
    // circle drawn in arcs), lies that far from itself, and is one outline.
    std::vector<double> drawnStrays;
    StrayOfPoints strayOfPoints;
    std::size_t done = 0, total = 0;
    for (const DxfLayer& layer : layers)
        total += layer.polylines.size();
    for (const DxfLayer& layer : layers) {
        for (std::size_t i = 0; i < layer.polylines.size(); ++i) {
            CPolyline polyline = layer.polylines[i];
            double stray = layer.StrayOf(i);
            if (progress && ++done % 1024 == 0) {
                progress->CheckCancel();
                // The simplifying is about half the work; the joining the rest.
                progress->SetFraction(0.5 * static_cast<double>(done) / static_cast<double>(total));
            }
            if (polyline.Size() < 2)
                continue;
            if (polyline.First() == polyline.Last()) {
                drawn.push_back(std::move(polyline));
                drawnStrays.push_back(stray);
            } else {
                SimplifyCarryingStray(polyline, tolerance / 5.0, stray);
                strayOfPoints.AddPiece(polyline, stray);
                pieces.push_back(std::move(polyline));
            }
        }
    }
    // Outlines of every layer together: a copy on another layer would cancel
    // its outline by the odd rule as surely as one on the same layer. Those
    // drawn closed are told from their copies before they are simplified:
    // two copies a rounding apart may lose different points.
    repeats.outlines += RemoveNearCopiesOfCutOutlines(drawn, drawnStrays, copyDistance, progress);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        SimplifyKeepingWhatIsEnclosed(drawn[i], tolerance / 5.0, drawnStrays[i]);
    // An outline drawn closed that lines end on is line-work like them: a box
    // drawn as a closed polyline reads as the same box drawn as lines (a
    // title block's rows end on it, a frame shares a side with it).
    for (auto& [ring, runs] : linework::CutRingsLinesEndOn(drawn, pieces, tolerance)) {
        for (CPolyline& run : runs) {
            strayOfPoints.AddPiece(run, drawnStrays[ring]);
            pieces.push_back(std::move(run));
        }
        drawn[ring].Clear();
    }
    std::size_t keep = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (!drawn[i].Empty()) {
            if (keep != i) {
                drawn[keep] = std::move(drawn[i]);
                drawnStrays[keep] = drawnStrays[i];
            }
            ++keep;
        }
    drawn.resize(keep);
    drawnStrays.resize(keep);
    // Ends left free after the joining close a gap of up to eight times the
    // tolerance to the nearest free end that has them nearest too.
    AddRepeats(repeats, JoinPieces(pieces, drawn, tolerance, 8 * tolerance, progress, &strayOfPoints, &drawnStrays));
    if (progress)
        progress->SetFraction(1.0);
    repeats.outlines += RemoveNearCopiesOfCutOutlines(drawn, drawnStrays, copyDistance, progress);
    repeats.flat += MoveClosedOut(drawn, closedOut);
    openOut = std::move(pieces);
    return repeats;
}
