#include "commands/HoleDetection.h"

#include <memory>
#include <utility>

#include "PopupProgressBar.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "camlib/Translate.h"
#include "camlib/cl_geometry.h"
#include "commands/PolledWorker.h"

namespace {

constexpr int kPollMs = 100;
constexpr int kDisplaySteps = 1000;

// Reads the model and nothing else of the program, so it may run on a worker
// thread. lowestZ comes from the caller: the model stores its extents when
// they are first asked for, a write that belongs on the GUI thread.
bool BuildAndMeasure(CPolygonModel2& model, double lowestZ, std::vector<hole>& holes, double toolSize,
                     double tolerance, const HoleProbeSizes& sizes, const std::shared_ptr<bv::progress>& progress)
{
    // Building the geometry and dropping the cutters each take their half of
    // the display; a panel of many thousand holes spends seconds in the drops.
    progress->CreateChildren(2);
    const auto geometry = model.MakeCLGeometry(toolSize, tolerance, tolerance, progress->GetChild(0));
    // A cancel may come while the buckets are sorted; the geometry is then
    // returned with some of them unsorted and must not be measured on.
    if (!geometry || progress->IsCancelled())
        return false;
    const std::shared_ptr<bv::progress> measuring = progress->GetChild(1);
    return MeasureHoles(*geometry, lowestZ, holes, sizes, measuring.get());
}

double LowestZ(CPolygonModel2& model)
{
    Point lowest, highest;
    model.GetExtents(lowest, highest);
    return lowest.z;
}

}  // namespace

std::vector<hole> FindModelHoles(CPolygonModel2& model, double roundness)
{
    std::vector<hole> holes;
    for (const auto& object : model.GetObjects())
        FindHoles(object, holes, roundness);
    return holes;
}

HoleMeasuring MeasureModelHolesWithProgress(CPolygonModel2& model, std::vector<hole>& holes, double toolSize,
                                            double tolerance, const HoleProbeSizes& sizes)
{
    const double lowestZ = LowestZ(model);
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    std::vector<hole> measured = holes;
    bool built = false;
    PolledRun run;
    {
        const std::wstring title = bv::Translate("Analyzing Geometry");
        const std::shared_ptr<bvProgressBar> display = CPopupProgressBar::Create(title);
        display->SetRange(0, kDisplaySteps, title);
        display->Show();
        run = RunPolled(
            *display, progress, kPollMs,
            [&] { built = BuildAndMeasure(model, lowestZ, measured, toolSize, tolerance, sizes, progress); },
            "Analyzing the geometry");
        // The measures are taken past the window's last answer, its Cancel
        // gone: a Cancel clicked as the work ended is heard.
        if (!run.failure && !run.cancelled && built &&
            !InstallAtTheLastAnswer(*display, run.fraction, [&] { holes = std::move(measured); }))
            run.cancelled = true;
    }
    HoleMeasuring result;
    // A failure is reported even after a cancel: an error is never passed over.
    if (run.failure) {
        result.end = HoleMeasuringEnd::Failed;
        result.failure = run.failure;
    } else if (run.cancelled) {
        result.end = HoleMeasuringEnd::Cancelled;
    } else if (!built) {
        result.end = HoleMeasuringEnd::NotBuilt;
    }
    return result;
}
