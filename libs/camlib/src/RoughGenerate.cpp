// The run of z-level roughing: the cutter, the net over the machining box and
// the levels from the top down.
#include <cmath>
#include <string>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/CheckedCount.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpRough.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"

namespace {

void RequireAtLeast(double mm, double least, const char* what)
{
    if (!(std::isfinite(mm) && mm >= least))
        throw bv::Exception(std::string("Rough Operation: the ") + what + " must be at least 0.001 mm");
}
}  // namespace

void bvOpRough::CheckSettings() const
{
    // Checked here as well as on reading: the dialog's setters store as given.
    RequireAtLeast(tolerance.GetMM(), MinimumTolerance().GetMM(), "tolerance");
    RequireAtLeast(stepdown.GetMM(), kMinimumStepMM, "step-down");
    RequireAtLeast(stepover.GetMM(), kMinimumStepMM, "stepover");
    if (!std::isfinite(stockToLeave.GetMM()))
        throw bv::Exception("Rough Operation: the stock to leave must be a finite length");
}

bool bvOpRough::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> givenNet,
                         const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point&,
                         std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    // Resetting the progress would forget a cancel made before the run started.
    if (progress->IsCancelled())
        return false;
    progress->Reset();
    const std::shared_ptr<bv::progress> netProgress = progress->AddChild(L"Offsetting Surface");
    const std::shared_ptr<bv::progress> levelProgress = progress->AddChild(L"Roughing Toolpath");

    toleranceMM = tolerance.GetMM();
    runRegion = setupRegion;
    bounds = box;
    // A sizeless tool would give a degenerate cutter and an endless net.
    if (!tool || !tool->IsValid())
        throw bv::Exception("CParallelFinish3::Calculate() - Invalid tool");
    CheckSettings();
    if (!model)
        throw bv::Exception("Rough Operation: there is no model to rough");

    const double leaveMM = stockToLeave.GetMM();
    if (!(tool->GetDiameterMM() / 2.0 + leaveMM > 0.0))
        throw bv::Exception("Rough Operation: the stock to leave makes the tool sizeless");
    cutter = tool->MakeCutter(Dimension::kMM, leaveMM);
    netSpacing = std::max(cutter.RadiusAtHeight(toleranceMM) / std::sqrt(2.0),
                          2.0 * toleranceMM / GetSampleDivisor());

    // The run's net and model go when the run ends, however it ends.
    struct RunState {
        bvOpRough& op;
        ~RunState()
        {
            op.net.reset();
            op.geometry.reset();
        }
    } runState{*this};
    net = givenNet ? std::move(givenNet) : std::make_shared<bv::cl_net>(toleranceMM);
    geometry = model;
    if (!net->Build(model, box, netSpacing, toleranceMM / GetSampleDivisor(), &cutter, box.min.z, toleranceMM,
                    netProgress))
        return false;

    if (conformal)
        cutter = tool->MakeCutter(Dimension::kMM, 3.0 * toleranceMM + leaveMM);
    moves.clear();
    const bool cancelled = GenerateLevels(levelProgress) || progress->IsCancelled();
    progress->Finish();
    // A run cut short keeps its moves for display but is not a finished toolpath.
    if (cancelled)
        return false;
    MarkCalculated();
    return true;
}

bool bvOpRough::GenerateLevels(const std::shared_ptr<bv::progress>& progress)
{
    double low = 0.0, high = 0.0;
    const double floorZ = net->GetZRange(low, high, false, bounds) ? std::max(low, bounds.min.z) : bounds.min.z;
    const double bottom = floorZ + toleranceMM;
    const double top = bounds.max.z;
    const double levels = std::ceil((top - bottom) / stepdown.GetMM());
    if (!(levels > 0.0))
        return progress->IsCancelled();
    const int n = CheckedCount(levels, kMaxLevels, "Rough Operation: the step-down gives too many levels");
    const double levelStep = (top - bottom) / n;
    progress->CreateChildren(n);
    // Every conformal pass is projected in parallel: the passes of all levels
    // share one set of workers instead of starting a pool each.
    SharedParallelPool pool;
    for (int i = 0; i < n; ++i) {
        // The last level lies at bottom exactly, whatever the rounding of the steps.
        const double z = i + 1 == n ? bottom : std::max(top - (i + 1) * levelStep, bottom);
        const std::shared_ptr<bv::progress> child = progress->GetChild(i);
        RoughLevel(geometry, cutter, z, *net, levelStep, levelStep + 10.0 * toleranceMM, toleranceMM, child);
        child->Finish();
        if (progress->IsCancelled())
            break;
    }
    return progress->IsCancelled();
}
