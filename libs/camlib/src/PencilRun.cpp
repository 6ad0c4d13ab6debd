// The run of pencil finishing: the net, its valley bends, the traced and
// sorted contours and the linked batches.
#include <cmath>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "CancelPoll.h"
#include "camlib/LinkMethods.h"
#include "camlib/MatSideTracer.h"
#include "camlib/OpPathContext.h"
#include "camlib/PathLinker.h"
#include "camlib/PocketSort.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpPencil.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"

namespace {

// The tracer joins bend points up to one diagonal of the net apart, with a
// margin for the refined points between the samples.
constexpr double kGapMargin = 1.1;
constexpr double kGapEpsilon = 1e-8;
// A drop costs microseconds, a bend's filtering less: either count keeps the
// work between two looks at the cancel to a few milliseconds.
constexpr unsigned kPencilDropsPerCancelPoll = 256;
constexpr unsigned kPencilBendsPerCancelPoll = 4096;

void OutputBatch(PathLinker& linker, MoveList& out)
{
    linker.Output(out);
    linker.Clear();
}

} // namespace

void bvOpPencil::LinkOutlineNode(const pocket_sort::pocket_node& node, PathLinker& linker, ArcFitPathAdder& adder,
                                 MoveList& out)
{
    pocket_sort::ForEachNodeChildrenFirst(node, [&](const pocket_sort::pocket_node& inner) {
        for (const CPolyline& open : inner.paths)
            adder.Add(open);
        OutputBatch(linker, out);
        adder.Add(inner.outline);
        OutputBatch(linker, out);
    });
}

bool bvOpPencil::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net,
                          const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point& origin,
                          std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    if (!tool)
        return false;
    if (!tool->IsValid())
        throw bv::Exception("Invalid tool");
    // Checked here as well as on reading: a caller's setter stores as given.
    // A refused run, like a run without a tool, leaves the toolpath as it was.
    const double T = tolerance.GetMM();
    if (!(T >= MinimumTolerance().GetMM()) || !std::isfinite(T))
        throw bv::Exception("Pencil Finish: the tolerance must be at least 0.001 mm");
    if (!model)
        throw bv::Exception("Pencil Finish: there is no model to finish");
    moves.clear();
    figures = {};
    arcFitTolerance = tolerance * GetArcFitToleranceFactor();
    // Resetting the progress forgets a cancel made before the run started.
    if (progress->IsCancelled())
        return false;
    progress->Reset();
    const std::shared_ptr<bv::progress> netProgress = progress->AddChild(L"Offsetting Surface");
    const std::shared_ptr<bv::progress> valleys = progress->AddChild(bv::Translate("Tracing Valleys"));

    const bv::cl_cutter cutter = tool->MakeCutter(Dimension::kMM, 0.0);
    const double width = cutter.RadiusAtHeight(T);
    if (!(width > 0.0) || !std::isfinite(width))
        throw bv::Exception("Pencil Finish: the tool gives no sampling width at the tolerance");
    const double s = width / std::sqrt(2.0);
    if (!net)
        net = std::make_shared<bv::cl_net>(T);
    // The waterline asks the same net of a shared setup; its level crossings
    // need the finer deviation.
    if (!net->Build(model, box, s, T / GetSampleDivisor(), &cutter, box.min.z, T / GetSampleDivisor(), netProgress)) {
        progress->Finish();
        return false;
    }
    netProgress->MarkDone();
    // Each step from here throws on a cancel, wherever in a contour it is:
    // nothing of the run is kept.
    try {
        if (!FollowValleys(model, net, box, setupRegion, origin, cutter, s, *valleys))
            return false;
    } catch (const bv::progress_exception&) {
        moves.clear();
        return false;
    }
    progress->Finish();
    MarkCalculated();
    return true;
}

bool bvOpPencil::FollowValleys(const std::shared_ptr<bv::cl_geometry>& model, const std::shared_ptr<bv::cl_net>& net,
                               const BoundingBox& box, const MachineRegion::Polylines& setupRegion,
                               const Point& origin, const bv::cl_cutter& cutter, double s, bv::progress& valleys)
{
    const double T = tolerance.GetMM();
    const double maxRadius = cutter.GetMaxRadius();
    valleys.CreateChildren(3);
    const std::shared_ptr<bv::progress> searching = valleys.GetChild(0);
    const std::shared_ptr<bv::progress> tracing = valleys.GetChild(1);
    const std::shared_ptr<bv::progress> following = valleys.GetChild(2);

    // The net is shared by the setup's operations and reused while its
    // arguments agree; a bend search before this one (another pencil, a
    // cutout) left its marks, and FindBends skips marked points.
    net->ClearBends();
    ProjectedPointChain bends;
    net->FindBends(bends, GetNetBendAngleDegrees(), searching.get());
    cam::CancelPoll filtering(searching.get(), kPencilBendsPerCancelPoll);
    bends.remove_if([&, inside = PencilBendFilter{&setupRegion, &region, origin, box.max.z}](const ProjectedPoint& p) {
        filtering.Step();
        return inside(p);
    });
    figures.bends = static_cast<int>(bends.size());

    const double gap = s * std::sqrt(2.0) * kGapMargin + kGapEpsilon;
    TracedContourList contours;
    MatSideTracer tracer;
    tracer.Trace(bends, contours, gap, [&tracing](std::size_t taken, std::size_t total) {
        tracing->SetFraction(total > 0 ? static_cast<double>(taken) / static_cast<double>(total) : 1.0);
        tracing->CheckCancel();
    });
    tracing->MarkDone();
    figures.contours = static_cast<int>(contours.size());

    OpPathContext run;
    run.geometry = model;
    run.region = &setupRegion;
    run.origin = origin;
    run.floorZ = box.min.z;
    run.topZ = box.max.z;
    run.simplifyTolerance = GetSimplifyToleranceFactor() * T;
    run.cutter = cutter;
    run.refineTolerance = T;
    run.sampleStep = s;

    PathLinker linker;
    linker.AddLinkMethod(MakeDirectLinker(s * std::sqrt(2.0), -1.0));
    if (!fullRetractsOnly)
        linker.AddLinkMethod(MakeClearanceLinker(&run, GetLinkClearance().GetMM()));
    ArcFitPathAdder adder(T, arcFitTolerance.GetMM(), 1e-8, maxRadius, &linker);
    // Fitting stays off whatever enableArcFit says: the valleys are not flat
    // arcs, and the fitter only joins points at one height.
    adder.SetEnabled(false);

    const PencilContourLimits limits{box.min.z, T, maxRadius, gap};
    std::vector<CPolyline> corners, closedOutlines, openOutlines;
    linker.cancel = following.get();
    // A contour's probes and lifts may take minutes for one long valley.
    const cam::CancellingTarget polled(*model, *following, kPencilDropsPerCancelPoll);
    std::size_t total = 0, followed = 0;
    for (const ProjectedPointChain& contour : contours)
        total += contour.size();
    for (const ProjectedPointChain& contour : contours) {
        following->SetFraction(total > 0 ? static_cast<double>(followed) / static_cast<double>(total) : 0.0);
        following->CheckCancel();
        followed += contour.size();
        const std::shared_ptr<processed_points> record = ProcessContour(contour, cutter, polled, limits);
        if (!record)
            continue;
        if (!record->outline) {
            if (!cutoutOnly)
                corners.push_back(std::move(record->points));
        } else if (record->closed) {
            closedOutlines.push_back(std::move(record->points));
        } else {
            openOutlines.push_back(std::move(record->points));
        }
    }
    figures.corners = static_cast<int>(corners.size());
    figures.outlines = static_cast<int>(closedOutlines.size() + openOutlines.size());

    MoveList out;
    for (const CPolyline& corner : corners)
        adder.Add(corner);
    OutputBatch(linker, out);

    pocket_sort::pocket_list forest;
    pocket_sort::BuildPathTree(forest, std::move(closedOutlines));
    std::vector<CPolyline> freeOutlines;
    for (const CPolyline& open : openOutlines) {
        bool taken = false;
        for (const auto& root : forest)
            if (root->AddPath(open)) {
                taken = true;
                break;
            }
        if (!taken)
            freeOutlines.push_back(open);
    }
    for (const auto& root : forest)
        LinkOutlineNode(*root, linker, adder, out);
    for (const CPolyline& open : freeOutlines)
        adder.Add(open);
    linker.Link();
    OutputBatch(linker, out);
    following->CheckCancel();
    following->MarkDone();
    moves = std::move(out);
    return true;
}
