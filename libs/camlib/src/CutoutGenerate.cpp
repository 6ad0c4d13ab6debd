// The cutout's toolpath: the net's valley bends traced into contours, the
// contours along the part's outer edge kept and oriented, nested so that
// what lies inside an outline is cut before it, and cut in depth passes.
#include <cmath>
#include <vector>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "CancelPoll.h"
#include "camlib/CutoutContours.h"
#include "camlib/CutoutPasses.h"
#include "camlib/LinkMethods.h"
#include "camlib/MatSideTracer.h"
#include "camlib/OpPathContext.h"
#include "camlib/PathLinker.h"
#include "camlib/PocketSort.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"
#include "camlib/Tuning.h"
#include "camlib/bvOp2D.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"

namespace {

// A drop costs microseconds, a bend's filtering less: either count keeps the
// work between two looks at the cancel to a few milliseconds.
constexpr unsigned kCutoutDropsPerCancelPoll = 256;
constexpr unsigned kCutoutBendsPerCancelPoll = 4096;

// Drops the bends outside where this run may cut.
void FilterBends(ProjectedPointChain& bends, const MachineRegion::Polylines& setupRegion,
                 const MachineRegion::Polylines& ownRegion, const Point& origin, double top, bv::progress& progress)
{
    cam::CancelPoll poll(&progress, kCutoutBendsPerCancelPoll);
    bends.remove_if([&](const ProjectedPoint& bend) {
        poll.Step();
        const Point p(bend.p);
        return !setupRegion.IsInside(p) || p.z > top || (ownRegion.HasBoundary() && !ownRegion.IsInside(p + origin));
    });
}

}  // namespace

void bvOp2D::CutContour(const CPolyline& contour, double a, double b, PathLinker& linker) const
{
    if (contour.Size() < 2)
        return;
    if (rampEntry) {
        RampContour(contour, a, b, stepdown.GetMM(), rampAngle, plungerate.GetMM(), ramprate.GetMM(),
                    feedrate.GetMM(), linker);
        return;
    }
    StraightContourPasses(contour, a, b, stepdown.GetMM(), CutoutPassRates{plungerate.GetMM(), ramprate.GetMM(),
                                                                            feedrate.GetMM()},
                          linker);
}

void bvOp2D::CutPocketNode(const pocket_sort::pocket_node& node, double a, double b, PathLinker& linker)
{
    auto flush = [&] {
        linker.Output(moves);
        linker.Clear();
    };
    // Inside first: every node once the nodes inside it are cut.
    pocket_sort::ForEachNodeChildrenFirst(node, [&](const pocket_sort::pocket_node& inner) {
        flush();
        for (const CPolyline& path : inner.paths)
            CutContour(path, a, b, linker);
        for (const CPolyline& island : inner.islands)
            CutContour(island, a, b, linker);
        flush();
        CutContour(inner.outline, a, b, linker);
        flush();
    });
}

bool bvOp2D::Generate(std::shared_ptr<bv::cl_geometry> geometry, std::shared_ptr<bv::cl_net> net,
                      const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
                      std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    moves.clear();
    // A tool edited to no size after it was set would collapse the net.
    if (!HasUsableTool(tool, GetDisplayName()))
        return false;
    arcFitTolerance = tolerance * GetArcFitToleranceFactor();
    // Resetting the progress forgets a cancel that came before the run.
    if (progress->IsCancelled())
        return false;
    progress->Reset();
    const std::shared_ptr<bv::progress> netProgress = progress->AddChild(bv::Translate("Cutout Toolpath"));
    const std::shared_ptr<bv::progress> valleys = progress->AddChild(bv::Translate("Tracing Valleys"));

    const double tol = tolerance.GetMM();
    if (!(tol >= MinimumTolerance().GetMM()) || !std::isfinite(tol))
        throw bv::Exception("2D Cutout: the tolerance must be at least 0.001 mm");
    if (!geometry)
        throw bv::Exception("2D Cutout: there is no model to cut out");
    if (!net)
        net = std::make_shared<bv::cl_net>(tol);

    bool finished = false;
    try {
        finished = Trace(geometry, net, box, setupRegion, origin, netProgress, *valleys);
    } catch (const bv::progress_exception&) {
        // Cancelled inside a step: nothing of the run is kept.
        finished = false;
    } catch (...) {
        moves.clear();
        throw;
    }
    // A cancel after the last step looked still means the toolpath is not a
    // finished one.
    if (!finished || progress->IsCancelled()) {
        ReleaseMoves(moves);
        return false;
    }
    progress->Finish();
    MarkCalculated();
    return true;
}

bool bvOp2D::Trace(const std::shared_ptr<bv::cl_geometry>& geometry, const std::shared_ptr<bv::cl_net>& net,
                   const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
                   const std::shared_ptr<bv::progress>& netProgress, bv::progress& valleys)
{
    const double tol = tolerance.GetMM();
    const bv::cl_cutter cutter = tool->MakeCutter(Dimension::kMM, 0.0);
    const double maxRadius = cutter.GetMaxRadius();
    const double step = tol / GetSampleDivisor();
    const double spacing = std::max(cutter.RadiusAtHeight(tol) / std::sqrt(2.0), 2.0 * step);

    const bool built = net->Build(geometry, box, spacing, step, &cutter, box.min.z, tol, netProgress);
    netProgress->MarkDone();
    if (!built)
        return false;
    const double top = box.max.z;
    const double bottom = box.min.z;

    valleys.CreateChildren(3);
    const std::shared_ptr<bv::progress> searching = valleys.GetChild(0);
    const std::shared_ptr<bv::progress> tracing = valleys.GetChild(1);
    const std::shared_ptr<bv::progress> following = valleys.GetChild(2);
    // The net may be shared with an earlier bend search, whose marks would
    // hide every bend from this one.
    net->ClearBends();
    ProjectedPointChain bends;
    net->FindBends(bends, GetNetBendAngleDegrees(), searching.get());
    FilterBends(bends, setupRegion, region, origin, top, *searching);

    const double gap = spacing * std::sqrt(2.0) * 1.1 + 1e-8;
    TracedContourList traced;
    MatSideTracer tracer;
    tracer.Trace(bends, traced, gap, [&tracing](std::size_t taken, std::size_t total) {
        tracing->SetFraction(total > 0 ? static_cast<double>(taken) / static_cast<double>(total) : 1.0);
        tracing->CheckCancel();
    });
    tracing->MarkDone();

    OpPathContext context;
    context.geometry = geometry;
    context.region = &setupRegion;
    context.origin = origin;
    context.floorZ = bottom;
    context.topZ = top;
    context.simplifyTolerance = GetSimplifyToleranceFactor() * tol;
    context.cutter = cutter;
    context.refineTolerance = tol;
    context.sampleStep = spacing;
    PathLinker linker;
    linker.AddLinkMethod(MakeDirectLinker(spacing * std::sqrt(2.0), -1.0));
    if (!fullRetractsOnly)
        linker.AddLinkMethod(MakeClearanceLinker(&context, GetLinkClearance().GetMM()));

    std::vector<CPolyline> closed, open;
    // One long chain's side probes alone may take seconds.
    const cam::CancellingTarget polled(*geometry, *following, kCutoutDropsPerCancelPoll);
    std::size_t total = 0, followed = 0;
    for (const ProjectedPointChain& chain : traced)
        total += chain.size();
    for (const ProjectedPointChain& chain : traced) {
        following->SetFraction(total > 0 ? static_cast<double>(followed) / static_cast<double>(total) : 0.0);
        following->CheckCancel();
        followed += chain.size();
        const auto contour = cutout::ProcessContour(chain, cutter, polled, bottom, tol, maxRadius, gap);
        if (!contour || !contour->onEdge)
            continue;
        if (!KeepCutterClear(contour->points, cutter, *geometry, bottom, tol, spacing, *following) ||
            !FollowHeights(contour->points, cutter, *geometry, bottom, tol, spacing, *following))
            return false;
        (contour->closed ? closed : open).push_back(contour->points);
    }
    if (!climb) {
        for (CPolyline& c : closed)
            c.Reverse();
        for (CPolyline& c : open)
            c.Reverse();
    }

    pocket_sort::pocket_list roots;
    pocket_sort::BuildPathTree(roots, closed);
    std::vector<CPolyline> loose;
    for (const CPolyline& contour : open) {
        bool placed = false;
        for (const auto& root : roots)
            if ((placed = root->AddPath(contour)))
                break;
        if (!placed)
            loose.push_back(contour);
    }

    linker.cancel = following.get();
    for (const auto& root : roots) {
        if (following->IsCancelled())
            return false;
        CutPocketNode(*root, top, bottom, linker);
    }
    for (const CPolyline& contour : loose) {
        if (following->IsCancelled())
            return false;
        CutContour(contour, top, bottom, linker);
    }
    linker.Link();
    linker.Output(moves);
    linker.Clear();
    following->MarkDone();
    return true;
}
