#include "RasterBands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <deque>
#include <optional>

#include "ChainRefinement.h"
#include "RasterFilters.h"
#include "bv/Exception.h"
#include "bv/PathSimplifier.h"
#include "bv/progress.h"
#include "camlib/PathLinker.h"
#include "camlib/PointHeap.h"
#include "camlib/RasterMemory.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"

namespace raster_detail {

namespace {

using refine_detail::ChainRefinement;
using refine_detail::ListRefinement;

// Points between two chain points so that no two samples lie more than step
// apart in XY.
int InsertedSamples(double length, double step)
{
    const double n = std::floor(length / step);
    if (!(n <= 1e8))
        throw bv::Exception("Parallel Finish: a pass needs too many samples");
    return static_cast<int>(n);
}

// Drops per piece of the projection's parallel work, between looks at the cancel.
constexpr int kDropsPerPiece = 1000;
// Refined points handed on between looks at the cancel.
constexpr long long kTakenPerPoll = 1 << 14;

// A place in a list of projected points: a node of three pointers, as the
// allocator hands it out.
constexpr std::size_t kListPlaceBytes = 32;

int ClampedSteps(long long n) { return static_cast<int>(std::min<long long>(n, INT_MAX)); }

double SecondsSince(std::chrono::steady_clock::time_point& since)
{
    const auto now = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(now - since).count();
    since = now;
    return s;
}

// The samples of the chains in order, as SampleCount counts them.
class ChainSampler {
public:
    ChainSampler(const std::vector<CPolyline>& chains, double step) : chains_(chains), step_(step) { NextChain(); }

    bool Done() const { return chain_ >= chains_.size(); }
    std::size_t Chain() const { return chain_; }

    Point Next()
    {
        const CPolyline& c = chains_[chain_];
        Point p;
        if (end_ == 0) {
            p = c.First();
            StartSegment(1);
        } else if (k_ < inserted_) {
            const Point& a = c.At(end_ - 1);
            const Point& b = c.At(end_);
            p = a + (b - a) * (static_cast<double>(k_ + 1) / (inserted_ + 1));
            ++k_;
        } else {
            p = c.At(end_);
            StartSegment(end_ + 1);
        }
        return p;
    }

private:
    void StartSegment(int end)
    {
        const CPolyline& c = chains_[chain_];
        if (end >= c.Size()) {
            ++chain_;
            NextChain();
            return;
        }
        end_ = end;
        k_ = 0;
        const double length = c.At(end - 1).DistanceXY(c.At(end));
        inserted_ = length > step_ ? InsertedSamples(length, step_) : 0;
    }

    // Chains of fewer than two points make no pass.
    void NextChain()
    {
        while (chain_ < chains_.size() && chains_[chain_].Size() < 2)
            ++chain_;
        end_ = 0;
    }

    const std::vector<CPolyline>& chains_;
    double step_;
    std::size_t chain_ = 0;
    int end_ = 0;  // the chain point the samples lead to; 0 before the first
    int k_ = 0;
    int inserted_ = 0;
};

// A path as it is cut from the chains: simplified as it grows and, once
// complete, handed to the linker.
struct OpenPath {
    bv::PathSimplifier simplifier;
    std::vector<Pointf> kept;
};

class PathAssembly {
public:
    PathAssembly(double tolerance, bv::progress& run) : tolerance_(tolerance), run_(run) {}

    void Start(const ProjectedPoint& p)
    {
        if (open_)
            closed_.push_back(std::move(*open_));
        open_.emplace(OpenPath{bv::PathSimplifier(tolerance_, 0), {}});
        Add(p);
    }

    void Add(const ProjectedPoint& p) { open_->simplifier.Add(p.p); }

    // Simplifies the stretches cut since the last call, the open path's as
    // well, and adds the paths completed, in order; with `all`, the path
    // still open as well. The stretches are simplified side by side.
    bool HandOn(PathLinker& linker, bool all, int& paths, double& mostHeld)
    {
        if (all && open_) {
            closed_.push_back(std::move(*open_));
            open_.reset();
        }
        std::vector<bv::PathSimplifier*> simplifiers;
        for (OpenPath& path : closed_) {
            path.simplifier.End();
            simplifiers.push_back(&path.simplifier);
        }
        if (open_)
            simplifiers.push_back(&open_->simplifier);
        double held = 0.0;
        std::vector<std::pair<bv::PathSimplifier*, std::size_t>> jobs;
        for (bv::PathSimplifier* simplifier : simplifiers) {
            held += static_cast<double>(simplifier->HeldBytes());
            for (std::size_t i = 0; i < simplifier->Ready(); ++i)
                jobs.emplace_back(simplifier, i);
        }
        mostHeld = std::max(mostHeld, held);
        std::atomic<std::size_t> done{0};
        const auto cancelled = Cancelled();
        RunParallelFor(
            static_cast<int>(jobs.size()),
            [&](int begin, int end) {
                for (int k = begin; k < end && !run_.IsCancelled(); ++k) {
                    const auto& [simplifier, i] = jobs[static_cast<std::size_t>(k)];
                    if (!simplifier->SimplifyReady(i, cancelled))
                        return;
                    const std::size_t finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
                    if (shown_)
                        shown_->SetFraction(static_cast<double>(finished) / static_cast<double>(jobs.size()));
                }
            },
            1);
        if (run_.IsCancelled())
            return false;
        for (OpenPath& path : closed_) {
            path.simplifier.TakeSimplified(path.kept);
            linker.AddPath(std::move(path.kept));
            ++paths;
        }
        closed_.clear();
        if (open_)
            open_->simplifier.TakeSimplified(open_->kept);
        return true;
    }

    // Where the last stretches show how far they have got.
    void ShowOn(bv::progress* progress) { shown_ = progress; }

private:
    // Stretches simplified side by side each know only their own part done:
    // the progress shows the stretches finished.
    std::function<bool(double)> Cancelled() const
    {
        bv::progress* run = &run_;
        return [run](double) { return run->IsCancelled(); };
    }

    double tolerance_;
    bv::progress& run_;
    std::optional<OpenPath> open_;
    std::vector<OpenPath> closed_;
    // Where a long simplification shows how far it has got, when anywhere.
    bv::progress* shown_ = nullptr;
};

// A chain from its first sample until its last point is handed on.
struct ChainWork {
    ChainWork(const ListRefinement& refinement, long long samples, const RasterSettings& s)
        : refinement(refinement, samples), steep(s.limitSurfaceAngle, s.maxAngle)
    {
    }
    ChainRefinement refinement;
    SteepPointFilter<ProjectedPoint> steep;
};

// One job of a band's parallel refinement: a range of one chain.
struct RangeJob {
    ChainWork* chain;
    int range;
};

} // namespace

long long ChainSampleCount(const CPolyline& chain, double step)
{
    if (chain.Size() < 2)
        return 0;
    long long n = 1;
    for (int j = 1; j < chain.Size(); ++j) {
        const double length = chain.At(j - 1).DistanceXY(chain.At(j));
        n += (length > step ? InsertedSamples(length, step) : 0) + 1;
    }
    return n;
}

bool RunRasterBands(const RasterSettings& s, const std::vector<CPolyline>& chains, PathLinker& linker,
                    PointHeap& heap, bv::progress& run, const std::shared_ptr<bv::progress>& projecting,
                    const std::shared_ptr<bv::progress>& refining, const std::shared_ptr<bv::progress>& closing,
                    RasterCounts& counts)
{
    long long total = 0;
    for (const CPolyline& chain : chains)
        total += ChainSampleCount(chain, s.step);
    counts.samples = total;
    const double refineLength = s.tolerance / GetSampleDivisor();
    const long long band = raster_memory::BandSamples(s.bandSamples, s.step, refineLength);
    const long long bands = (total + band - 1) / band;
    projecting->SetSteps(ClampedSteps(total));
    refining->CreateChildren(static_cast<int>(std::min<long long>(std::max<long long>(bands, 1), INT_MAX)));

    const ListRefinement refinement(s.model, refineLength, s.cutter, s.floorZ);
    const double topExcluded = s.topZ - GetDepthEpsilon();
    ChainSampler sampler(chains, s.step);
    std::deque<ChainWork> open;
    std::size_t openChain = SIZE_MAX;
    PathAssembly paths(GetSimplifyToleranceFactor() * s.tolerance, run);
    PathSplitter<ProjectedPoint, PathAssembly> splitter(s.step, paths);
    const auto cut = [&splitter](const ProjectedPoint& q) { splitter.Add(q); };
    std::vector<ProjectedPoint*> fresh;
    std::vector<ChainWork*> owners;
    std::vector<RangeJob> jobs;
    auto clock = std::chrono::steady_clock::now();

    for (int b = 0; !sampler.Done(); ++b) {
        if (run.IsCancelled())
            return false;
        // The points still held move to the band's own heap, and the last
        // band's goes with everything else in it.
        {
            PointHeap previous = std::move(heap);
            heap = PointHeap::Create();
            for (ChainWork& w : open)
                w.refinement.MoveTo(heap);
        }

        fresh.clear();
        owners.clear();
        while (static_cast<long long>(fresh.size()) < band && !sampler.Done()) {
            if (sampler.Chain() != openChain) {
                openChain = sampler.Chain();
                open.emplace_back(refinement, ChainSampleCount(chains[openChain], s.step), s);
            }
            owners.push_back(&open.back());
            fresh.push_back(heap.MakeCopy(ProjectedPoint(sampler.Next())));
        }

        RunParallelFor(
            static_cast<int>(fresh.size()),
            [&](int begin, int end) {
                if (run.IsCancelled())
                    return;
                for (int k = begin; k < end; ++k) {
                    ProjectedPoint& p = *fresh[static_cast<std::size_t>(k)];
                    p.p.z = static_cast<float>(s.floorZ);
                    s.model->DropCutter(p, s.cutter, 0);
                    if (static_cast<double>(p.p.z) > s.topZ)
                        p.p.z = static_cast<float>(s.topZ);
                }
                projecting->Step(end - begin);
            },
            kDropsPerPiece);
        counts.projectSeconds += SecondsSince(clock);
        if (run.IsCancelled())
            return false;

        for (std::size_t k = 0; k < fresh.size(); ++k)
            owners[k]->refinement.Append(fresh[k], heap);

        const std::shared_ptr<bv::progress> steps = refining->GetChild(b);
        steps->SetSteps(static_cast<int>(fresh.size()));
        // Starting the band's steps forgets a cancel that came first.
        if (run.IsCancelled())
            steps->Cancel();
        const auto runJobs = [&](auto work) {
            RunParallelFor(
                static_cast<int>(jobs.size()),
                [&](int begin, int end) {
                    for (int k = begin; k < end && !run.IsCancelled(); ++k)
                        work(jobs[static_cast<std::size_t>(k)]);
                },
                -1);
        };
        jobs.clear();
        for (ChainWork& w : open)
            for (int r = 0; r < w.refinement.CornerRangesReady(); ++r)
                jobs.push_back({&w, r});
        runJobs([&](const RangeJob& j) { j.chain->refinement.RefineCornerRange(j.range, heap, steps); });
        for (ChainWork& w : open) {
            w.refinement.TakeCornerRanges();
            w.refinement.RefineAnchorCorners(heap);
        }
        jobs.clear();
        for (ChainWork& w : open)
            for (int r = 0; r < w.refinement.ChordRangesReady(); ++r)
                jobs.push_back({&w, r});
        runJobs([&](const RangeJob& j) { j.chain->refinement.CheckChordRange(j.range, heap, steps); });
        std::size_t held = 0;
        for (ChainWork& w : open) {
            w.refinement.TakeChordRanges();
            held += static_cast<std::size_t>(w.refinement.Held());
        }
        if (run.IsCancelled())
            return false;
        steps->Finish();
        counts.bandBytes = std::max(counts.bandBytes, static_cast<double>(heap.ReservedBytes() + held * kListPlaceBytes +
                                                                           fresh.capacity() * 2 * sizeof(void*)));

        // Every point nothing can insert before any more goes on, chain by
        // chain; only the last chain of the band may keep some. A band is
        // millions of points: once cancelled, the rest are only let go.
        bool stopped = false;
        long long taken = 0;
        while (!open.empty()) {
            ChainWork& w = open.front();
            w.refinement.TakeFinished([&](ProjectedPoint& p) {
                if (stopped || (++taken % kTakenPerPoll == 0 && (stopped = run.IsCancelled())))
                    return;
                ++counts.points;
                if (static_cast<double>(p.p.z) > s.topZ)
                    p.p.z = static_cast<float>(s.topZ);
                if (s.dontMachineTop && static_cast<double>(p.p.z) >= topExcluded)
                    p.SetExcluded(true);
                w.steep.Add(p, cut);
            });
            if (stopped || !w.refinement.Through())
                break;
            w.steep.EndChain(cut);
            splitter.EndChain();
            open.pop_front();
        }
        if (stopped)
            return false;
        counts.refineSeconds += SecondsSince(clock);
        if (!paths.HandOn(linker, false, counts.paths, counts.openPathBytes))
            return false;
        counts.simplifySeconds += SecondsSince(clock);
        ++counts.bands;
    }
    // The last path may be the whole raster: its simplification shows.
    paths.ShowOn(closing.get());
    const bool handed = paths.HandOn(linker, true, counts.paths, counts.openPathBytes);
    counts.simplifySeconds += SecondsSince(clock);
    closing->Finish();
    return handed && !run.IsCancelled();
}

} // namespace raster_detail
