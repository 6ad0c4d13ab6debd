// One raster run of parallel finishing and the Generate that drives it.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/OpPathContext.h"
#include "camlib/ParallelPocket.h"
#include "camlib/PathLinker.h"
#include "camlib/PathProjection.h"
#include "camlib/PathRefinement.h"
#include "camlib/Tool.h"
#include "camlib/RasterMemory.h"
#include "camlib/Translate.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/cl_geometry.h"
#include "RasterBands.h"

namespace {

constexpr double kMinimumStepoverMM = 0.001;

// Seconds since the last call (or construction).
class StageClock {
public:
    double Lap()
    {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return s;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The passes and samples of a raster over the box of the outlines.
struct RasterWork {
    double passes = 0;
    double samples = 0;
};

// Counts from the outlines' bounding box alone, so holes and slanted edges do not lower the
// figure. With no outlines or an invalid box both counts stay 0.
RasterWork MeasureRaster(const std::vector<CPolyline>& outers, double stepover, double sampleStep, bool alongX)
{
    BoundingBox box;
    for (const CPolyline& outline : outers)
        for (int i = 0; i < outline.Size(); ++i)
            box.Extend(outline.At(i));
    RasterWork work;
    if (outers.empty() || !box.IsValid())
        return work;
    const double across = alongX ? box.max.y - box.min.y : box.max.x - box.min.x;
    const double along = alongX ? box.max.x - box.min.x : box.max.y - box.min.y;
    // One pass at the near edge plus one per whole stepover: 10 across at a stepover of 3 gives
    // floor(3.33) + 1 = 4. Passes 20 long sampled at 0.5 take 40 + 2 samples, so 168 in total.
    work.passes = std::floor(across / stepover) + 1;
    work.samples = work.passes * (std::floor(along / sampleStep) + 2);
    return work;
}

} // namespace

// Sizes the run from the same area and sampling width that GenerateRaster uses, without projecting
// anything. 0 stands for settings that cannot run.
double bvOpParallelFinish::EstimateMemory(const MachineRegion::Polylines& setupRegion, const Point& origin) const
{
    // What cannot run at all is refused with its own message when the run starts.
    const double S = stepover.GetMM(), T = tolerance.GetMM();
    // The comparisons are negated so that a NaN, which fails >= as well, is caught too.
    if (!tool || !tool->IsValid() || !(S >= kMinimumStepoverMM) || !std::isfinite(S) ||
        !(T >= MinimumTolerance().GetMM()) || !std::isfinite(T))
        return 0.0;
    const double R = tool->MakeCutter(Dimension::kMM, 0.0).RadiusAtHeight(T);
    if (!(R > 0.0) || !std::isfinite(R))
        return 0.0;
    std::vector<CPolyline> outers, holes;
    MachinedArea(setupRegion, origin, outers, holes);
    std::vector<double> samples;
    // The X raster is measured unless the direction is kAlongY, and the Y raster unless it is
    // kAlongX. A direction that is neither counts both, just as Generate runs both.
    for (const bool alongX : {true, false})
        if (direction != (alongX ? kAlongY : kAlongX))
            samples.push_back(MeasureRaster(outers, S, R, alongX).samples);
    return raster_memory::RunBytes(samples, bandSamples, R, T / GetSampleDivisor());
}

// Generate calls it before the point heap exists and outside its try block, so an exception from
// here leaves nothing to clean up.
double bvOpParallelFinish::CheckWork(const MachineRegion::Polylines& setupRegion, const Point& origin) const
{
    const double need = EstimateMemory(setupRegion, origin);
    bv::RequireMemory(need, "Parallel Finish");
    return need;
}

// Shifts a copy of the operation's region by minus origin, leaving the stored one as it is, and
// combines it with the setup region, which is passed on unshifted. The estimate and the run both
// come here, so they work on the same area.
void bvOpParallelFinish::MachinedArea(const MachineRegion::Polylines& setupRegion, const Point& origin,
                                      std::vector<CPolyline>& outers, std::vector<CPolyline>& holes) const
{
    MachineRegion::Polylines own = region;
    own.Translate(Point(-origin.x, -origin.y, -origin.z));
    CombineRegions(setupRegion, own, outers, holes, bv::progress::Create());
}

// Runs one direction from region to linked moves. Its figures add to those already there, so
// Generate can call it twice for a crossed raster. It needs the point heap to exist and the tool,
// stepover and tolerance to have been checked. False means the bands did not complete or the run
// was cancelled.
bool bvOpParallelFinish::GenerateRaster(const std::shared_ptr<bv::cl_geometry>& model,
                                        const MachineRegion::Polylines& setupRegion, const Point& origin,
                                        bool alongX, const std::shared_ptr<bv::progress>& progress)
{
    const double S = stepover.GetMM();
    const double T = tolerance.GetMM();
    raster_detail::RasterSettings settings;
    settings.model = model.get();
    settings.cutter = tool->MakeCutter(Dimension::kMM, 0.0);
    settings.step = settings.cutter.RadiusAtHeight(T);
    settings.tolerance = T;
    settings.floorZ = box.min.z;
    settings.topZ = box.max.z;
    settings.dontMachineTop = dontMachineTop;
    settings.limitSurfaceAngle = limitSurfaceAngle;
    settings.maxAngle = maxAngle;
    settings.bandSamples = bandSamples;
    const double R = settings.step;
    // EstimateMemory answers 0 for such a width, so the refusal with a message happens here.
    if (!(R > 0.0) || !std::isfinite(R))
        throw bv::Exception("Parallel Finish: the tool gives no sampling width at the tolerance");

    progress->CreateChildren(4);
    progress->SetChildText(0, bv::Translate("Calculating Region"));
    progress->SetChildText(1, bv::Translate("Projecting Toolpaths"));
    progress->SetChildText(2, bv::Translate("Refining Toolpaths"));
    progress->SetChildText(3, bv::Translate("Linking Toolpaths"));

    StageClock clock;
    // Region and passes.
    const std::shared_ptr<bv::progress> regionProgress = progress->GetChild(0);
    std::vector<CPolyline> outers, holes;
    MachinedArea(setupRegion, origin, outers, holes);
    ParallelPocketData raster;
    // Outlines with fewer than three points enclose nothing and are left out.
    for (const CPolyline& p : outers)
        if (p.Size() > 2)
            raster.Add(p, false);
    for (const CPolyline& p : holes)
        if (p.Size() > 2)
            raster.Add(p, true);
    ParallelPocket(raster, S, alongX, nullptr, false);
    regionProgress->Finish();
    for (const CPolyline& chain : raster.paths)
        figures.passes += chain.Size() >= 2 ? 1 : 0;
    figures.regionSeconds += clock.Lap();

    // The link methods are given the address of this context, so it is declared before the linker
    // and outlives it.
    OpPathContext context;
    context.geometry = model;
    context.region = &setupRegion;
    context.origin = origin;
    context.floorZ = settings.floorZ;
    context.topZ = settings.topZ;
    context.simplifyTolerance = GetSimplifyToleranceFactor() * T;
    context.cutter = settings.cutter;
    context.refineTolerance = T;
    context.sampleStep = R;
    PathLinker linker;
    // The two distances swap with the direction of the raster: at S = 2 an X run passes about 10
    // and 2, a Y run about 2 and 10.
    const double d = S + 2e-8;
    linker.AddLinkMethod(alongX ? MakeParallelPathLinker(&context, 5 * d, d)
                                : MakeParallelPathLinker(&context, d, 5 * d));
    linker.AddLinkMethod(MakeClearanceLinker(&context, S));

    // The passes' many short parallel steps share one set of workers.
    SharedParallelPool pool;
    const std::shared_ptr<bv::progress> linking = progress->GetChild(3);
    linking->CreateChildren(2);
    raster_detail::RasterCounts counts;
    const bool banded = raster_detail::RunRasterBands(settings, raster.paths, linker, pointHeap.heap, *progress,
                                                      progress->GetChild(1), progress->GetChild(2),
                                                      linking->GetChild(0), counts);
    figures.samples += counts.samples;
    figures.points += counts.points;
    figures.paths += counts.paths;
    figures.bands += counts.bands;
    // Counts and seconds add up over the runs, but the byte figures keep the larger value: the
    // first run's heap is destroyed before the second starts, so their needs do not add.
    figures.bandBytes = std::max(figures.bandBytes, counts.bandBytes);
    figures.openPathBytes = std::max(figures.openPathBytes, counts.openPathBytes);
    figures.projectSeconds += counts.projectSeconds;
    figures.refineSeconds += counts.refineSeconds;
    figures.linkSeconds += counts.simplifySeconds;
    // Restarts the clock and drops the reading: the bands' time has been taken from counts, and
    // the lap after linking must not include it.
    clock.Lap();
    // Leaves before the linker is asked for output, so this run adds nothing to moves.
    if (!banded || progress->IsCancelled())
        return false;

    const std::shared_ptr<bv::progress> placing = linking->GetChild(1);
    // Two steps per pending item. With a 32-bit int, capping the count at INT_MAX / 2 = 1073741823
    // keeps the product at 2147483646, still within range.
    placing->SetSteps(2 * static_cast<int>(std::min<std::size_t>(linker.GetPending().size(), INT_MAX / 2)));
    linker.cancel = progress.get();
    linker.steps = placing.get();
    linker.Link();
    linker.Output(moves);
    figures.linkSeconds += clock.Lap();
    return !progress->IsCancelled();
}

// Checks the settings, then brackets the raster runs with set-up and clean-up: the heap is made
// first, and cleanup runs on success, on cancel and on an exception. Returns false for a cancelled
// run and throws for unusable input.
bool bvOpParallelFinish::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net>,
                                  const BoundingBox& machiningBox, const MachineRegion::Polylines& setupRegion,
                                  const Point& origin, std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    if (!tool || !tool->IsValid())
        throw bv::Exception("Invalid tool");
    // Checked here as well as on reading: the dialog's setters store as given.
    const double S = stepover.GetMM(), T = tolerance.GetMM();
    if (!(S >= kMinimumStepoverMM) || !std::isfinite(S))
        throw bv::Exception("Parallel Finish: the stepover must be at least 0.001 mm");
    if (!(T >= MinimumTolerance().GetMM()) || !std::isfinite(T))
        throw bv::Exception("Parallel Finish: the tolerance must be at least 0.001 mm");
    if (!model)
        throw bv::Exception("Parallel Finish: there is no model to finish");
    const double need = CheckWork(setupRegion, origin);

    bool companions = false;
    // The model loses its vertical-surface companions and the heap goes
    // however the run ends.
    auto cleanup = [&] {
        // companions is captured by reference and read at the time of the call, so surfaces are
        // removed only when adding them was begun.
        DestroyPointHeap();
        if (companions)
            model->RemoveVerticalSurfaces();
    };
    try {
        CreatePointHeap();
        moves.clear();
        box = machiningBox;
        figures = RunFigures();
        figures.estimateBytes = need;
        if (limitSurfaceAngle) {
            // Set before the call, so that cleanup also removes surfaces when AddVerticalSurfaces
            // throws part-way.
            companions = true;
            model->AddVerticalSurfaces(tool->GetDiameterMM() * 0.1, bv::progress::Create());
        }
        if (direction == kAlongX || direction == kAlongY) {
            GenerateRaster(model, setupRegion, origin, direction == kAlongX, progress);
        } else {
            progress->CreateChildren(2);
            GenerateRaster(model, setupRegion, origin, true, progress->GetChild(0));
            if (!progress->IsCancelled()) {
                // The X run's points go before the Y run makes its own.
                DestroyPointHeap();
                CreatePointHeap();
                GenerateRaster(model, setupRegion, origin, false, progress->GetChild(1));
            }
        }
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
    const bool finished = !progress->IsCancelled();
    // A cancelled run's toolpath is not the finished one: it stays to be calculated.
    if (finished)
        MarkCalculated();
    return finished;
}
