// One raster run of parallel finishing and the Generate that drives it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/OpPathContext.h"
#include "camlib/ParallelPocket.h"
#include "camlib/PathLinker.h"
#include "camlib/PathProjection.h"
#include "camlib/PathRefinement.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/cl_geometry.h"

namespace {

constexpr double kMinimumStepoverMM = 0.001;
// Points of a pass, per worker, from which the pass's own refinement keeps
// every worker busy: it works in pieces of a hundred points.
constexpr int kLongPassPerWorker = 400;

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

// Points between two chain points so that no two samples lie more than step
// apart in XY.
int InsertedCount(double length, double step)
{
    const double n = std::floor(length / step);
    if (!(n <= 1e8))
        throw bv::Exception("Parallel Finish: a pass needs too many samples");
    return static_cast<int>(n);
}

// The raster chains as lists of undropped samples at most step apart.
std::vector<ProjectedPointList> SamplePasses(const ParallelPocketData& data, PointHeap& heap, double step)
{
    std::vector<ProjectedPointList> passes;
    for (int c = 0; c < data.PathCount(); ++c) {
        const CPolyline& chain = data.Path(c);
        if (chain.Size() < 2)
            continue;
        ProjectedPointList& pass = passes.emplace_back();
        pass.push_back(heap.MakeCopy(ProjectedPoint(chain.First())));
        for (int j = 1; j < chain.Size(); ++j) {
            const Point& a = chain.At(j - 1);
            const Point& b = chain.At(j);
            if (a.DistanceXY(b) > step) {
                const int n = InsertedCount(a.DistanceXY(b), step);
                for (int k = 0; k < n; ++k)
                    pass.push_back(heap.MakeCopy(ProjectedPoint(a + (b - a) * (static_cast<double>(k + 1) / (n + 1)))));
            }
            pass.push_back(heap.MakeCopy(ProjectedPoint(b)));
        }
    }
    return passes;
}

// Every sample of every pass dropped onto the model from z0, the samples
// shared out over the workers whatever pass they belong to: each drop stands
// alone.
void ProjectPasses(const bv::cl_geometry* model, std::vector<ProjectedPointList>& passes,
                   const bv::cl_cutter& cutter, double z0, bv::progress& progress)
{
    std::vector<ProjectedPoint*> samples;
    for (const ProjectedPointList& pass : passes)
        for (ProjectedPoint* p : pass)
            samples.push_back(p);
    const int count = static_cast<int>(samples.size());
    progress.SetSteps(count);
    RunParallelFor(
        count,
        [&](int begin, int end) {
            if (progress.IsCancelled())
                return;
            for (int k = begin; k < end; ++k) {
                ProjectedPoint& p = *samples[static_cast<std::size_t>(k)];
                p.p.z = static_cast<float>(z0);
                model->DropCutter(p, cutter, 0);
            }
            progress.Step(end - begin);
        },
        -1);
    progress.Finish();
}

// A run's passes and samples are bounded before anything is made of them:
// the largest part a machine takes, some 600 by 400 mm, finished both ways
// with a 6 mm ball at a step-over of 0.1 mm and a tolerance of 0.01 mm, has
// 10,000 passes and 20 million samples. Crossing the passes with the region
// costs with the square of the passes, and every sample is dropped, refined,
// linked and kept.
constexpr double kMaxPasses = 10'000;
constexpr double kMaxSamples = 20'000'000;

struct RasterWork {
    double passes = 0;
    double samples = 0;
};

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
    work.passes = std::floor(across / stepover) + 1;
    work.samples = work.passes * (std::floor(along / sampleStep) + 2);
    return work;
}

} // namespace

void bvOpParallelFinish::CheckTotalWork(const std::vector<CPolyline>& outers) const
{
    const double S = stepover.GetMM();
    const double R = tool->MakeCutter(Dimension::kMM, 0.0).RadiusAtHeight(tolerance.GetMM());
    if (!(R > 0.0) || !std::isfinite(R))
        return;  // refused with its own message when the run starts
    RasterWork total;
    for (const bool alongX : {true, false}) {
        if (direction == (alongX ? kAlongY : kAlongX))
            continue;
        const RasterWork run = MeasureRaster(outers, S, R, alongX);
        total.passes = std::max(total.passes, run.passes);
        total.samples += run.samples;
    }
    if (!(total.passes <= kMaxPasses))
        throw bv::Exception(fmt::format("Parallel Finish: a step-over of {:.4f} mm makes {:.0f} passes across the "
                                        "area, more than the {:.0f} any part needs. Please use a larger step-over.",
                                        S, total.passes, kMaxPasses));
    if (!(total.samples <= kMaxSamples))
        throw bv::Exception(fmt::format("Parallel Finish: the tool, step-over and tolerance need some {:.0f} million "
                                        "points over the area, more than the {:.0f} million any part needs. Please use "
                                        "a larger tool, step-over or tolerance.",
                                        std::ceil(total.samples / 1e6), kMaxSamples / 1e6));
}

void bvOpParallelFinish::CheckWork(const MachineRegion::Polylines& setupRegion, const Point& origin) const
{
    // What cannot run at all is refused with its own message when the run starts.
    const double S = stepover.GetMM(), T = tolerance.GetMM();
    if (!tool || !tool->IsValid() || !(S >= kMinimumStepoverMM) || !std::isfinite(S) ||
        !(T >= MinimumTolerance().GetMM()) || !std::isfinite(T))
        return;
    std::vector<CPolyline> outers, holes;
    MachinedArea(setupRegion, origin, outers, holes);
    CheckTotalWork(outers);
}

void bvOpParallelFinish::MachinedArea(const MachineRegion::Polylines& setupRegion, const Point& origin,
                                      std::vector<CPolyline>& outers, std::vector<CPolyline>& holes) const
{
    MachineRegion::Polylines own = region;
    own.Translate(Point(-origin.x, -origin.y, -origin.z));
    CombineRegions(setupRegion, own, outers, holes, bv::progress::Create());
}

bool bvOpParallelFinish::GenerateRaster(const std::shared_ptr<bv::cl_geometry>& model,
                                        const MachineRegion::Polylines& setupRegion, const Point& origin,
                                        bool alongX, const std::shared_ptr<bv::progress>& progress)
{
    const double S = stepover.GetMM();
    const double T = tolerance.GetMM();
    const double floorZ = box.min.z;
    const double topZ = box.max.z;
    const bv::cl_cutter cutter = tool->MakeCutter(Dimension::kMM, 0.0);
    const double R = cutter.RadiusAtHeight(T);
    if (!(R > 0.0) || !std::isfinite(R))
        throw bv::Exception("Parallel Finish: the tool gives no sampling width at the tolerance");
    PointHeap& heap = pointHeap.heap;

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
    for (const CPolyline& p : outers)
        if (p.Size() > 2)
            raster.Add(p, false);
    for (const CPolyline& p : holes)
        if (p.Size() > 2)
            raster.Add(p, true);
    ParallelPocket(raster, S, alongX, nullptr, false);
    std::vector<ProjectedPointList> passes = SamplePasses(raster, heap, R);
    regionProgress->Finish();
    figures.passes += static_cast<int>(passes.size());
    figures.regionSeconds += clock.Lap();

    // The passes' many short parallel steps share one set of workers.
    SharedParallelPool pool;
    const int count = static_cast<int>(passes.size());
    const std::shared_ptr<bv::progress> projecting = progress->GetChild(1);
    ProjectPasses(model.get(), passes, cutter, floorZ, *projecting);
    for (ProjectedPointList& pass : passes)
        ClampToTop(pass, topZ);
    figures.projectSeconds += clock.Lap();
    if (progress->IsCancelled())
        return false;

    // A long pass keeps the workers busy on its own; a pass of a few hundred
    // points does not, so the short passes are shared out instead, each
    // refined whole by one worker. Either way each pass is refined alone.
    const std::shared_ptr<bv::progress> refining = progress->GetChild(2);
    refining->CreateChildren(count);
    const auto refine = [&](int k) {
        ProjectedPointList& pass = passes[static_cast<std::size_t>(k)];
        RefinePointList(model.get(), heap, pass, T / GetSampleDivisor(), cutter, floorZ, refining->GetChild(k));
        ClampToTop(pass, topZ);
        if (dontMachineTop)
            ExcludeTopPoints(pass, topZ - GetDepthEpsilon());
        ExcludeSteepPoints(pass);
    };
    const int longPass = kLongPassPerWorker * static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    std::vector<int> shortPasses;
    for (int k = 0; k < count; ++k) {
        if (passes[static_cast<std::size_t>(k)].size() >= longPass)
            refine(k);
        else
            shortPasses.push_back(k);
    }
    RunParallelFor(
        static_cast<int>(shortPasses.size()),
        [&](int begin, int end) {
            InlineParallelFor inlineSteps;
            for (int k = begin; k < end; ++k)
                refine(shortPasses[static_cast<std::size_t>(k)]);
        },
        1);
    for (const ProjectedPointList& pass : passes)
        figures.points += pass.size();
    figures.refineSeconds += clock.Lap();
    if (progress->IsCancelled())
        return false;

    std::vector<ProjectedPointList> paths;
    for (ProjectedPointList& pass : passes)
        SplitPaths(pass, paths, R);
    passes.clear();
    figures.paths += static_cast<int>(paths.size());

    OpPathContext context;
    context.geometry = model;
    context.region = &setupRegion;
    context.origin = origin;
    context.floorZ = floorZ;
    context.topZ = topZ;
    context.simplifyTolerance = GetSimplifyToleranceFactor() * T;
    context.cutter = cutter;
    context.refineTolerance = T;
    context.sampleStep = R;
    PathLinker linker;
    const double d = S + 2e-8;
    linker.AddLinkMethod(alongX ? MakeParallelPathLinker(&context, 5 * d, d)
                                : MakeParallelPathLinker(&context, d, 5 * d));
    linker.AddLinkMethod(MakeClearanceLinker(&context, S));

    // A path joined from a whole raster may hold a million points: each is
    // simplified under its own progress, which a cancel reaches mid-way.
    // Simplifying restarts that progress, forgetting an earlier cancel, so
    // the run's own is looked at just before.
    const std::shared_ptr<bv::progress> linking = progress->GetChild(3);
    linking->CreateChildren(static_cast<int>(paths.size()));
    for (std::size_t k = 0; k < paths.size(); ++k) {
        CPolyline polyline;
        CopyPointRange(paths[k].begin(), paths[k].end(), polyline);
        paths[k].clear();
        if (progress->IsCancelled())
            return false;
        polyline.Simplify(GetSimplifyToleranceFactor() * T, linking->GetChild(static_cast<int>(k)));
        if (progress->IsCancelled())
            return false;
        linker.AddPath(polyline);
    }
    linking->Finish();
    if (progress->IsCancelled())
        return false;
    linker.cancel = progress.get();
    linker.Link();
    linker.Output(moves);
    figures.linkSeconds += clock.Lap();
    return !progress->IsCancelled();
}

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
    CheckWork(setupRegion, origin);

    bool companions = false;
    // The model loses its vertical-surface companions and the heap goes
    // however the run ends.
    auto cleanup = [&] {
        DestroyPointHeap();
        if (companions)
            model->RemoveVerticalSurfaces();
    };
    try {
        CreatePointHeap();
        moves.clear();
        box = machiningBox;
        figures = RunFigures();
        if (limitSurfaceAngle) {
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
