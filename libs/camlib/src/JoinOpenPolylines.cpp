#include "camlib/JoinOpenPolylines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "bv/PollEvery.h"
#include "bv/progress.h"
#include "camlib/DXFReader.h"
#include "camlib/LineworkRegions.h"
#include "camlib/NearCopies.h"
#include "JoinOpenPolylinesRings.h"
#include "LineworkCourse.h"
#include "NearCopyStrays.h"

namespace {

// The points simplified or copied between two looks at the Cancel: one
// circle may be thousands of points, and a drawing thousands of circles.
constexpr std::size_t kJoiningPointsPerPoll = std::size_t(1) << 16;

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

// Simplifies the polyline at the tolerance, and adds to its stray how far
// its new chords lie from the old. Where its segments stray by different
// amounts (straight sides between arcs), each run of one stray is simplified
// on its own: a straight side keeps its ends, and strays by nothing still.
void SimplifyCarryingStray(CPolyline& polyline, double tolerance, CutStray& stray)
{
    const std::vector<Point> drawn = polyline.points;
    if (stray.segments.empty() || drawn.size() < 3) {
        polyline.Simplify(tolerance);
    } else {
        std::vector<Point> kept;
        std::size_t from = 0;
        for (std::size_t i = 1; i < drawn.size(); ++i) {
            if (i + 1 < drawn.size() && stray.At(i) == stray.At(from))
                continue;
            CPolyline run;
            run.points.assign(drawn.begin() + static_cast<std::ptrdiff_t>(from),
                              drawn.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            run.Simplify(tolerance);
            kept.insert(kept.end(), run.points.begin() + (kept.empty() ? 0 : 1), run.points.end());
            from = i;
        }
        polyline.points = std::move(kept);
    }
    if (polyline.Size() != static_cast<int>(drawn.size()))
        stray = SimplifiedStray(drawn, stray, polyline.points, 2 * tolerance);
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

// Simplifies every outline as SimplifyKeepingWhatIsEnclosed does, polling.
void SimplifyAllKeepingWhatIsEnclosed(std::vector<CPolyline>& outlines, std::size_t count, double tolerance,
                                      const std::shared_ptr<bv::progress>& progress)
{
    bv::detail::PollEvery every([&progress] { if (progress) progress->CheckCancel(); }, kJoiningPointsPerPoll);
    for (std::size_t i = 0; i < count; ++i) {
        every.Done(static_cast<std::size_t>(outlines[i].Size()) + 1);
        SimplifyKeepingWhatIsEnclosed(outlines[i], tolerance);
    }
}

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
                          const std::shared_ptr<bv::progress>& progress, StrayOfPieces* strayOf = nullptr,
                          std::vector<CutStray>* closedStrays = nullptr)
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
            closedStrays->resize(closed.size());
            closedStrays->push_back(strayOf ? strayOf->Of(outline) : CutStray());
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
    SimplifyAllKeepingWhatIsEnclosed(closed, closed.size(), tolerance / 5.0, progress);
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
    std::vector<CutStray> drawnStrays;
    // Ends left free after the joining close a gap of up to eight times the
    // tolerance to the nearest free end that has them nearest too.
    const double gap = 8 * tolerance;
    StrayOfPieces strayOfPieces(tolerance);
    std::size_t done = 0, total = 0, pointsSince = 0;
    for (const DxfLayer& layer : layers)
        total += layer.polylines.size();
    for (const DxfLayer& layer : layers) {
        for (std::size_t i = 0; i < layer.polylines.size(); ++i) {
            CPolyline polyline = layer.polylines[i];
            CutStray stray = layer.CutStrayOf(i);
            pointsSince += static_cast<std::size_t>(polyline.Size());
            if (progress && (++done % 1024 == 0 || pointsSince >= kJoiningPointsPerPoll)) {
                pointsSince = 0;
                progress->CheckCancel();
                // The simplifying is about half the work; the joining the rest.
                progress->SetFraction(0.5 * static_cast<double>(done) / static_cast<double>(total));
            }
            if (polyline.Size() < 2)
                continue;
            if (polyline.First() == polyline.Last()) {
                drawn.push_back(std::move(polyline));
                drawnStrays.push_back(std::move(stray));
            } else {
                SimplifyCarryingStray(polyline, tolerance / 5.0, stray);
                strayOfPieces.AddPiece(polyline, stray);
                pieces.push_back(std::move(polyline));
            }
        }
    }
    // Outlines of every layer together: a copy on another layer would cancel
    // its outline by the odd rule as surely as one on the same layer. Those
    // drawn closed are told from their copies before they are simplified:
    // two copies a rounding apart may lose different points.
    repeats.outlines += RemoveNearCopiesOfCutOutlines(drawn, drawnStrays, copyDistance, progress);
    // An outline drawn closed that lines end on is line-work like them: a box
    // drawn as a closed polyline reads as the same box drawn as lines (a
    // title block's rows end on it, a frame shares a side with it). Where
    // lines end on it is judged on the outline simplified as the lines were;
    // its runs stray as far as its farthest chord.
    std::vector<CPolyline> simplified;
    simplified.reserve(drawn.size());
    {
        bv::detail::PollEvery every([&progress] { if (progress) progress->CheckCancel(); }, kJoiningPointsPerPoll);
        for (const CPolyline& outline : drawn) {
            every.Done(static_cast<std::size_t>(outline.Size()) + 1);
            simplified.push_back(outline);
        }
    }
    SimplifyAllKeepingWhatIsEnclosed(simplified, simplified.size(), tolerance / 5.0, progress);
    for (auto& [ring, runs] : linework::CutRingsLinesEndOn(simplified, pieces, tolerance)) {
        for (CPolyline& run : runs) {
            strayOfPieces.AddPiece(run, CutStray(drawnStrays[ring].most));
            pieces.push_back(std::move(run));
        }
        drawn[ring].Clear();
    }
    std::size_t keep = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (!drawn[i].Empty()) {
            if (keep != i) {
                drawn[keep] = std::move(drawn[i]);
                drawnStrays[keep] = std::move(drawnStrays[i]);
            }
            ++keep;
        }
    drawn.resize(keep);
    drawnStrays.resize(keep);
    // They are simplified once the joined outlines are told from them too:
    // where the simplifying moves a side, it strays, and a side drawn beside
    // it would reach it.
    const std::size_t drawnClosed = drawn.size();
    AddRepeats(repeats, JoinPieces(pieces, drawn, tolerance, gap, progress, &strayOfPieces, &drawnStrays));
    if (progress)
        progress->SetFraction(1.0);
    repeats.outlines +=
        RemoveNearCopiesOfCutOutlines(drawn, drawnStrays, copyDistance, progress, nullptr, drawnClosed);
    SimplifyAllKeepingWhatIsEnclosed(drawn, drawnClosed, tolerance / 5.0, progress);
    repeats.flat += MoveClosedOut(drawn, closedOut);
    openOut = std::move(pieces);
    return repeats;
}
