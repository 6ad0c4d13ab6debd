#include "brenvik/DrawingPart.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "bv/BoundingBox.h"
#include "bv/DrawingMemory.h"
#include "bv/Exception.h"
#include "bv/ExtrudePolygons.h"
#include "bv/MemoryNeed.h"
#include "bv/OutlineCorners.h"
#include "bv/PollEvery.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "camlib/NearCopies.h"

namespace {

constexpr int kImportedPart = 0;

// The points looked at between two looks at the Cancel.
constexpr std::size_t kDrawingPointsPerPoll = std::size_t(1) << 16;

// Every outline twice, closed, at the bottom and the top of the solid.
std::vector<CPolylinef> BottomAndTopOutlines(const std::vector<CPolyline>& outlines, double thickness,
                                             const std::function<void()>& poll)
{
    std::vector<CPolylinef> result;
    bv::detail::PollEvery every(poll, kDrawingPointsPerPoll);
    for (const CPolyline& outline : outlines) {
        every.Done(2 * static_cast<std::size_t>(outline.Size()) + 1);
        if (outline.Size() <= 1)
            continue;
        CPolylinef closed(outline);
        if (closed.First() != closed.Last())
            closed.Add(closed.First());
        CPolylinef bottom = closed, top = closed;
        bottom.SetZ(0.0f);
        top.SetZ(static_cast<float>(thickness));
        result.push_back(std::move(bottom));
        result.push_back(std::move(top));
    }
    return result;
}

// The check for outlines the weld merges holds a copy of the outlines and an
// index of their boxes and segments: twice a point's own size covers both.
constexpr double kWeldCheckBytesPerPoint = 2.0 * sizeof(Point);

// Whole metres, so that the same drawing read again moves the same way.
constexpr double kDrawingMoveStep = 1000.0;

}  // namespace

double FloatStepAt(double distance)
{
    const auto at = static_cast<float>(std::fabs(distance));
    return (static_cast<double>(std::nextafter(at, HUGE_VALF)) - static_cast<double>(at)) / 2;
}

DrawingMove NearOriginMove(const std::vector<CPolyline>& outlines)
{
    // The largest outline (by its box's diagonal) is taken near the origin:
    // a drawing far out with a mark at the origin (a sheet's corner, a
    // stray point) keeps its part, not the mark, where floats hold it.
    std::vector<BoundingBox> boxes(outlines.size());
    double reach = 0, largest = -1;
    std::size_t anchor = outlines.size();
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        for (const Point& p : outlines[i].points)
            if (std::isfinite(p.x) && std::isfinite(p.y))
                boxes[i].Extend(p);
        if (!boxes[i].IsValid())
            continue;
        const BoundingBox& box = boxes[i];
        reach = std::max({reach, std::fabs(box.min.x), std::fabs(box.max.x), std::fabs(box.min.y), std::fabs(box.max.y)});
        const double size = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y);
        if (size > largest) {
            largest = size;
            anchor = i;
        }
    }
    DrawingMove move;
    if (anchor == outlines.size() || !(reach > kDrawingFarFromOrigin))
        return move;
    const BoundingBox& start = boxes[anchor];
    // Subtracted from zero, so that an axis not moved holds no negative zero.
    move.dx = 0.0 - std::trunc(start.min.x / kDrawingMoveStep) * kDrawingMoveStep;
    move.dy = 0.0 - std::trunc(start.min.y / kDrawingMoveStep) * kDrawingMoveStep;
    if (move.Moved())
        move.distance = std::hypot(start.min.x, start.min.y);
    // Outlines the move leaves far from the origin are kept by the mesh's
    // floats only to their step there: counted, to be named.
    for (const BoundingBox& box : boxes) {
        if (!box.IsValid())
            continue;
        const double from = std::max({std::fabs(box.min.x + move.dx), std::fabs(box.max.x + move.dx),
                                      std::fabs(box.min.y + move.dy), std::fabs(box.max.y + move.dy)});
        if (from > kDrawingFarFromOrigin) {
            ++move.leftFar;
            move.leftFarthest = std::max(move.leftFarthest, from);
        }
    }
    return move;
}

std::shared_ptr<bvPolygonObject> MakeDrawingPart(const std::vector<CPolyline>& drawn, double thickness,
                                                 const std::shared_ptr<bv::progress>& progress, DrawingMove* moved)
{
    // Each look at the whole drawing before the faces are made takes a good
    // part of a second for millions of points.
    const auto poll = [&progress] {
        if (progress)
            progress->CheckCancel();
    };
    std::vector<CPolyline> within;
    std::size_t outOfReach = 0;
    double farthest = 0;
    bv::detail::PollEvery reachPoll(poll, kDrawingPointsPerPoll);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        reachPoll.Done(static_cast<std::size_t>(drawn[i].Size()) + 1);
        double reach = 0;
        for (const Point& p : drawn[i].points)
            reach = std::max({reach, std::fabs(p.x), std::fabs(p.y)});
        if (!(reach <= kDrawingOutOfReach)) {
            if (outOfReach++ == 0)
                within.assign(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(i));
            farthest = std::isnan(reach) || std::isnan(farthest) ? reach : std::max(farthest, reach);
        } else if (outOfReach > 0) {
            within.push_back(drawn[i]);
        }
    }
    if (outOfReach > 0 && within.empty() && !std::isfinite(farthest))
        throw bv::Exception("The drawing's points lie at no finite place: no part can be made of it.");
    if (outOfReach > 0 && within.empty())
        throw bv::Exception(fmt::format("The drawing lies {:.3g} mm from the origin, beyond the {:.0g} mm within which "
                                        "a part can be made as drawn: move it nearer the origin.",
                                        farthest, kDrawingOutOfReach));
    const std::vector<CPolyline>& given = outOfReach > 0 ? within : drawn;
    poll();
    DrawingMove move = NearOriginMove(given);
    move.outOfReach = outOfReach;
    move.farthest = farthest;
    poll();
    std::vector<CPolyline> movedOutlines;
    if (move.Moved()) {
        movedOutlines.reserve(given.size());
        bv::detail::PollEvery movePoll(poll, kDrawingPointsPerPoll);
        for (const CPolyline& outline : given) {
            movePoll.Done(static_cast<std::size_t>(outline.Size()) + 1);
            movedOutlines.push_back(outline);
            movedOutlines.back().Translate(move.dx, move.dy);
        }
    }
    const std::vector<CPolyline>& outlines = move.Moved() ? movedOutlines : given;
    // The faces are most of the work; the mesh's polylines and the mesh
    // object with its edges the rest, each a child of its own, so that what
    // one step shows is never taken back by the next.
    std::shared_ptr<bv::progress> faces, polylines, mesh;
    if (progress) {
        progress->CreateChildren(3);
        faces = progress->GetChild(0);
        polylines = progress->GetChild(1);
        mesh = progress->GetChild(2);
    }
    // Outlines of many sharp corners (slots, grilles) cost more in edges than
    // the extrusion's figure a point allows.
    std::size_t points = 0;
    for (const CPolyline& outline : outlines)
        points += static_cast<std::size_t>(outline.Size());
    bv::RequireMemory(static_cast<double>(points) * (bv::ExtrusionBytesPerPoint(points) + kWeldCheckBytesPerPoint) +
                          static_cast<double>(CountOutlineCorners(outlines, GetEdgeAngle(), poll)) *
                              bv::kPartEdgeBytesPerCorner,
                      "The part", "for its mesh and edges");
    // Copies nearer than the reader's copy distance were kept once already;
    // those a little farther apart the weld still merges, and the user is
    // told of them rather than finding them gone.
    {
        std::vector<CPolyline> kept;
        kept.reserve(outlines.size());
        bv::detail::PollEvery copyPoll(poll, kDrawingPointsPerPoll);
        for (const CPolyline& outline : outlines) {
            copyPoll.Done(static_cast<std::size_t>(outline.Size()) + 1);
            kept.push_back(outline);
        }
        move.weldedTogether = RemoveNearDuplicatePolylines(kept, kCornerWeld, faces);
    }
    if (moved)
        *moved = move;
    std::vector<CFace2> prism = BuildExtrusionFaces(outlines, static_cast<float>(thickness), 0.0f, nullptr, faces);
    if (faces)
        faces->MarkDone();
    if (prism.empty())
        return nullptr;
    std::vector<CPolylinef> open, closed = BottomAndTopOutlines(outlines, thickness, poll);
    PolylinesAsReopened(prism, open, closed, polylines.get());
    if (polylines)
        polylines->MarkDone();
    if (mesh)
        mesh->CheckCancel();
    // The object finds its bounds as it is made.
    auto object = MakePolygonObject(kImportedPart, std::move(prism), std::move(open), std::move(closed), mesh.get());
    object->BuildEdges(true, mesh.get());
    if (mesh)
        mesh->MarkDone();
    return object;
}
