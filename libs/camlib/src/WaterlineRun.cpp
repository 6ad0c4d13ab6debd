// The run of waterline finishing: levels, the net, the traced contours, the
// depth linking and the ordered, linked stacks.
#include <cmath>
#include <optional>

#include "bv/Exception.h"
#include "bv/platform/ProcessPriorityGuard.h"
#include "bv/progress.h"
#include "camlib/LinkMethods.h"
#include "camlib/OpPathContext.h"
#include "camlib/PathLinker.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpWaterline.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"

namespace {
constexpr double kMinimumStepdownMM = 0.001;
}

bool bvOpWaterline::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> givenNet,
                             const BoundingBox& box, const MachineRegion::Polylines& setupRegion,
                             const Point& origin, std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    arcFitTolerance = tolerance * GetArcFitToleranceFactor();
    ClearToolpath();
    // Resetting the progress forgets a cancel made before the run started.
    if (progress->IsCancelled())
        return false;
    progress->Reset();
    progress->SetText(bv::Translate("Waterline Toolpath"));
    adaptiveStep = 0;
    if (!tool)
        return false;
    if (!tool->IsValid())
        throw bv::Exception("Invalid tool");
    // Checked here as well as on reading: the dialog's setters store as given.
    const double T = tolerance.GetMM(), D = stepdown.GetMM();
    if (!(D >= kMinimumStepdownMM) || !std::isfinite(D))
        throw bv::Exception("Waterline Finishing: the step-down must be at least 0.001 mm");
    if (!(T >= MinimumTolerance().GetMM()) || !std::isfinite(T))
        throw bv::Exception("Waterline Finishing: the tolerance must be at least 0.001 mm");
    if (!model)
        throw bv::Exception("Waterline Finishing: there is no model to finish");

    bool finished = false;
    try {
        finished = RunPhases(model, givenNet, box, setupRegion, origin, progress);
    } catch (...) {
        ClearToolpath();
        throw;
    }
    if (!finished) {
        ClearToolpath();
        return false;
    }
    context = nullptr;
    levels.clear();
    net.reset();
    progress->Finish();
    MarkCalculated();
    return true;
}

bool bvOpWaterline::RunPhases(const std::shared_ptr<bv::cl_geometry>& model, std::shared_ptr<bv::cl_net> givenNet,
                              const BoundingBox& box, const MachineRegion::Polylines& setupRegion,
                              const Point& origin, const std::shared_ptr<bv::progress>& progress)
{
    const std::shared_ptr<bv::progress> netProgress = progress->AddChild(L"Offsetting Surface");
    const std::shared_ptr<bv::progress> linking = progress->AddChild(bv::Translate("Linking by Depth"));
    const std::shared_ptr<bv::progress> ordering = progress->AddChild(bv::Translate("Reordering Toolpath"));

    const double T = tolerance.GetMM();
    bounds = box;
    net = givenNet ? std::move(givenNet) : std::make_shared<bv::cl_net>(T);

    OpPathContext run;
    run.geometry = model;
    run.region = &setupRegion;
    run.origin = origin;
    run.value = T;
    run.floorZ = box.min.z;
    run.topZ = box.max.z;
    run.simplifyTolerance = GetSimplifyToleranceFactor() * T;
    run.cutter = tool->MakeCutter(Dimension::kMM, 0.0);
    run.refineTolerance = T;
    const double R = run.cutter.RadiusAtHeight(T);
    if (!(R > 0.0) || !std::isfinite(R))
        throw bv::Exception("Waterline Finishing: the tool gives no sampling width at the tolerance");
    run.sampleStep = std::max(R / std::sqrt(2.0), 2 * T);
    context = &run;
    // The record is the run's own: nothing may point at it once the run ends.
    struct ContextReset {
        const OpPathContext*& context;
        ~ContextReset() { context = nullptr; }
    } contextReset{context};

    levels = waterline::ComputeLevels(box, stepdown.GetMM(), run.sampleStep, progress);
    if (!net->Build(model, box, run.sampleStep, T / GetSampleDivisor(), &run.cutter, box.min.z, T / GetSampleDivisor(), netProgress))
        return false;

    // From here the run, and the level workers started after it, run at a
    // lower priority; the guard restores it however the run ends.
    std::optional<ProcessPriorityGuard> priority;
    priority.emplace();

    waterline::LevelInputs in;
    in.minAngle = minAngle;
    in.bounds = box;
    in.ownRegion = &region;
    in.setupRegion = &setupRegion;
    in.net = net.get();
    in.cutter = &run.cutter;
    in.target = model.get();
    in.origin = origin;
    in.tolerance = T;
    in.cancel = progress.get();
    waterline::TraceLevels(in, levels);
    // Levels a cancel left untraced would pass for levels with no contour.
    if (progress->IsCancelled())
        return false;

    moves.clear();
    const double r = tool->GetDiameterMM() / 2.0;
    if (!waterline::LinkByDepth(levels, depthFirst, r, T, linking))
        return false;

    PathLinker linker;
    linker.AddLinkMethod(fullRetractsOnly ? MakeNoLinker() : MakeClearanceLinker(&run, 1.5 * stepdown.GetMM()));
    MoveList linked;
    if (!waterline::BuildStacks(levels, linker, T, ordering, linked))
        return false;
    if (progress->IsCancelled())
        return false;
    moves = std::move(linked);
    return true;
}
