#include "camlib/cl_net.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "InternalCheck.h"
#include "bv/Exception.h"
#include "bv/ThreadPool.h"
#include "bv/areamodel.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/PathProjection.h"
#include "camlib/PathRefinement.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"
#include "DropAbove.h"
#include "NetFibres.h"

void PrintElapsed(std::chrono::steady_clock::time_point start, const char* name)
{
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.4f seconds\n", name, s);
}

namespace bv {

namespace {

constexpr double kMaxFibreSamples = 2e9;
// How many blocks the fibres of each direction are made in.
constexpr int kSpreadBlocks = 1024;

struct GridSize {
    double nx, ny; // as doubles, checked before they become counts
};

GridSize SizeGrid(const BoundingBox& box, double s)
{
    const Point size = box.GetSize();
    return {std::floor(0.5 + size.x / s) + 1.0, std::floor(0.5 + size.y / s) + 2.0};
}

// The points the refinement may insert into a fibre's steep intervals, at
// most. Halving goes on as long as a piece stays steeper than the slope limit,
// so over ground that is steep for many samples the refined fibre is many
// times the grid; elsewhere it inserts a few points where the fibre bends,
// which kRefinementGrowth covers. An interval counts when its grid samples
// rise steeper than the limit, or its neighbour's do: a steep face that
// begins or ends between two samples shows less than its slope there.
double SteepInsertBound(const std::vector<ProjectedPoint>& fibre, double refineLength, double slack)
{
    const double limit = GetRefineMaxSlope();
    const std::size_t n = fibre.size();
    const auto run = [&](std::size_t k) { return Point(fibre[k].p).DistanceXY(Point(fibre[k + 1].p)); };
    const auto steep = [&](std::size_t k) {
        const double rise = std::fabs(static_cast<double>(fibre[k + 1].p.z) - fibre[k].p.z);
        return rise > limit * run(k);
    };
    double points = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (steep(k) || (k > 0 && steep(k - 1)) || (k + 2 < n && steep(k + 1)))
            points += RefineFibreMaxPieces(run(k), refineLength, slack, FibreFloatStep(fibre[k], fibre[k + 1])) - 1.0;
    return points;
}

// What a build holds before its fibres: on each worker a fibre's samples, its
// refinement and the copy kept, and the columns' cursors into the rows; and
// the least the net keeps, the two ends of every fibre and a run of every row.
double WorkingBytes(const GridSize& g, int workers)
{
    const double longest = std::max(g.nx + 1.0, g.ny);
    const double perWorker = longest * sizeof(ProjectedPoint) * (2.0 + cl_net::kRefinementGrowth) +
                             g.ny * sizeof(RunCursor);
    const double least = (g.nx + g.ny) * (sizeof(std::vector<ProjectedPoint>) + 2.0 * sizeof(ProjectedPoint)) +
                         g.ny * (sizeof(std::vector<SampleRun>) + sizeof(SampleRun));
    return workers * perWorker + least;
}

// Calls body(begin, end) on the pool's workers for blocks of neighbouring
// fibres covering [0, n), handed out spread over the net (SpreadStride).
void ForSpreadBlocks(ThreadPool& pool, int n, const std::function<void(int, int)>& body)
{
    // Enough blocks that the part of the fibres made before the first
    // projection (NetTally) is many of them.
    const int size = std::max(1, (n + kSpreadBlocks - 1) / kSpreadBlocks);
    const int blocks = (n + size - 1) / size;
    const std::int64_t stride = SpreadStride(blocks);
    pool.ParallelFor(
        blocks,
        [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const int block = static_cast<int>(b * stride % blocks);
                body(block * size, std::min(n, (block + 1) * size));
            }
        },
        1);
}

} // namespace

cl_net::cl_net(double chordTolerance_) : chordTolerance(chordTolerance_) { Reset(); }

cl_net::~cl_net() = default;

void cl_net::Reset()
{
    geometry.reset();
    netBox = BoundingBox();
    buildSpacing = 1.0;
    startZ = 0.0;
    flatDeviation = 0.0001;
    memoryEstimate = 0.0;
    xFibres.clear();
    yFibres.clear();
}

bool cl_net::IsBuilt() const { return spacing > 0.0 && !xFibres.empty() && !yFibres.empty(); }

double cl_net::EstimateBytes(const BoundingBox& box, double s)
{
    const GridSize g = SizeGrid(box, s);
    // Rows of nx + 1 samples and columns of ny samples.
    return 16.0 * (g.ny * (g.nx + 1.0) + g.nx * g.ny);
}

bool cl_net::Build(std::shared_ptr<cl_geometry> geometry_, BoundingBox box, double s, double refineLength_,
                   const cl_cutter* cutter_, double startZ_, double flatDeviation_, std::shared_ptr<progress> prog)
{
    if (geometry_ && geometry_ == geometry && cutter_ && box == requestBox && s == buildSpacing &&
        cutter_->IsEqual(cutter) && startZ_ == startZ && flatDeviation_ >= flatDeviation) {
        prog->MarkDone();
        return true;
    }

    // The values come from job files and tool records: refuse what would
    // divide by zero, halve without end or ask for more memory than there is.
    if (!geometry_ || !cutter_)
        throw bv::Exception("cl_net::Build() - no model or no cutter to build the net on");
    if (!(s > 0.0) || !std::isfinite(s))
        throw bv::Exception("cl_net::Build() - the net spacing must be a positive length");
    if (!(refineLength_ > 0.0) || !std::isfinite(refineLength_))
        throw bv::Exception("cl_net::Build() - the refinement length must be a positive length");
    if (!(cutter_->GetMaxRadius() > 0.0) || !std::isfinite(cutter_->GetMaxRadius()))
        throw bv::Exception("cl_net::Build() - the cutter has no size");
    const Point size = box.GetSize();
    if (!box.IsValid() || !std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 0.0 || size.y < 0.0)
        throw bv::Exception("cl_net::Build() - the box is empty");
    const GridSize g = SizeGrid(box, s);
    // The fibres count their samples in an int.
    if (!(g.nx < kMaxFibreSamples && g.ny < kMaxFibreSamples))
        throw bv::Exception(fmt::format("cl_net::Build() - a net of {:.0f} x {:.0f} samples at spacing {:g} "
                                        "has more samples along a fibre than can be counted",
                                        g.nx, g.ny, s));
    const int nx = static_cast<int>(g.nx), ny = static_cast<int>(g.ny);
    const std::string samples = fmt::format("{} x {} samples {:g} mm apart", nx, ny, s);
    ThreadPool pool;
    // What the workers hold while they make a fibre, and the least the net
    // keeps of each; the rest shows as the fibres are kept.
    const double working = WorkingBytes(g, pool.GetThreadCount());
    memoryEstimate = working;
    RequireMemory(working, "The cutter-location net", "for " + samples);

    const auto start = std::chrono::steady_clock::now();
    ++buildCount;
    geometry = geometry_;
    requestBox = box;
    netBox = box;
    buildSpacing = s;
    cutter = *cutter_;
    startZ = startZ_;
    refineLength = refineLength_;
    flatDeviation = flatDeviation_;
    xFibres.clear();
    yFibres.clear();
    spacing = s;
    // A build that does not finish (cancelled in either phase, or a worker
    // threw) leaves a partial net: it must fail the next reuse test, so it
    // forgets the model it was built for.
    struct ForgetUnlessFinished {
        std::shared_ptr<cl_geometry>& key;
        bool finished = false;
        ~ForgetUnlessFinished()
        {
            if (!finished)
                key.reset();
        }
    } forget{geometry};

    netBox.Extend(box.GetMin() + Point(s * nx, s * ny, 0.0));
    gridSpacing = s;
    origin = box.GetMin();

    xFibres.resize(static_cast<std::size_t>(ny));
    yFibres.resize(static_cast<std::size_t>(nx));

    // Each row is sampled and refined, then each column.
    prog->SetSteps(2 * ny + nx);
    const cl_geometry* target = geometry.get();
    const cl_cutter c = cutter;
    // Where the midpoints of a halving are rounded to float coordinates.
    const double slack = 4.0 * std::numeric_limits<float>::epsilon() *
                         std::max({std::fabs(netBox.min.x), std::fabs(netBox.max.x), std::fabs(netBox.min.y),
                                   std::fabs(netBox.max.y), 1.0});
    const auto rowStart = [&](int i) { return Point(netBox.min.x, box.min.y + i * s, 0.0); };
    const Point rowStep = FibreStep(rowStart(0), Point(netBox.max.x, box.min.y, 0.0), s);
    NetTally tally(static_cast<double>(ny) * (nx + 1.0) + static_cast<double>(nx) * ny);
    // The most that halving steep ground may add to one fibre: as much may be
    // in the making on every worker.
    std::atomic<double> largestSteep{0.0};
    // Once one worker finds that the net will not fit, the others stop.
    std::atomic<bool> refused{false};

    // Asks for `bytes` more once the computer cannot hold them; a refusal
    // stops the other workers too.
    const auto require = [&](double bytes, auto purpose) {
        if (!(bytes > 0.0) || HoldsMemory(bytes))
            return;
        try {
            RequireMemory(bytes, "The cutter-location net", purpose());
        } catch (...) {
            refused = true;
            throw;
        }
    };
    // Refines a fibre of grid samples, asking first for what halving steep
    // ground in it may add, keeps it in `kept` with the points of flat runs
    // left out, and asks for what the fibres still to come will hold. False,
    // with nothing kept, once the build is cancelled.
    const auto refineAndKeep = [&](std::vector<ProjectedPoint>& fibre, std::vector<ProjectedPoint>& kept,
                                   double extraBytes) {
        const double steep = SteepInsertBound(fibre, refineLength, slack) * sizeof(ProjectedPoint);
        require(steep, [&] {
            return fmt::format("more to refine a fibre of {} samples over steep ground", fibre.size());
        });
        for (double seen = largestSteep.load(); steep > seen && !largestSteep.compare_exchange_weak(seen, steep);) {
        }
        const double gridSamples = static_cast<double>(fibre.size());
        // Halving steep ground is the longest work of a fibre, and unbounded
        // by the grid: it looks at the build's cancel as it goes.
        if (!RefineFibreUnlessCancelled(target, fibre, refineLength, c, startZ, flatDeviation, chordTolerance, *prog))
            return false;
        CompactFibre(fibre);
        fibre.shrink_to_fit();
        kept = std::move(fibre);
        tally.Add(static_cast<double>(kept.size() * sizeof(ProjectedPoint)) + extraBytes, gridSamples);
        require(tally.Remaining(), [&] { return "more for " + samples; });
        return true;
    };

    // The rows' grid samples, kept as runs until the columns have taken theirs.
    std::vector<std::vector<SampleRun>> rowRuns(static_cast<std::size_t>(ny));
    try {
        ForSpreadBlocks(
            pool, ny,
            [&](int i0, int i1) {
                std::vector<ProjectedPoint> row;
                // Every block is a job of the pool, and those queued when the
                // cancel comes still run: each looks before its first drop.
                for (int i = i0; i < i1 && !refused && !prog->IsCancelled(); ++i) {
                    row.clear();
                    const Point from = rowStart(i);
                    if (!SampleFibre(target, row, from, Point(netBox.max.x, from.y, 0.0), s, c, startZ, prog.get()))
                        return;
                    for (ProjectedPoint& p : row)
                        p.SetGridSample(true);
                    auto& runs = rowRuns[static_cast<std::size_t>(i)];
                    runs = RowRuns(row);
                    if (!prog->Step())
                        return;
                    if (!refineAndKeep(row, xFibres[static_cast<std::size_t>(i)],
                                       static_cast<double>(runs.size() * sizeof(SampleRun))) ||
                        !prog->Step())
                        return;
                }
            });
        // A column's samples are the rows' at its place, as the rows were
        // sampled: the same points a drop along the column would give.
        if (!prog->IsCancelled())
            ForSpreadBlocks(
                pool, nx,
                [&](int k0, int k1) {
                    std::vector<RunCursor> cursors(static_cast<std::size_t>(ny));
                    for (int i = 0; i < ny; ++i)
                        cursors[static_cast<std::size_t>(i)].Seek(rowRuns[static_cast<std::size_t>(i)], k0);
                    std::vector<ProjectedPoint> column;
                    for (int k = k0; k < k1 && !refused && !prog->IsCancelled(); ++k) {
                        column.resize(static_cast<std::size_t>(ny));
                        for (int i = 0; i < ny; ++i) {
                            const auto& runs = rowRuns[static_cast<std::size_t>(i)];
                            const SampleRun& run = cursors[static_cast<std::size_t>(i)].At(runs, k);
                            ProjectedPoint& p = column[static_cast<std::size_t>(i)];
                            p.p = Pointf(rowStart(i) + rowStep * k);
                            p.p.z = run.z;
                            p.SetPackedWord(run.word);
                        }
                        if (!refineAndKeep(column, yFibres[static_cast<std::size_t>(k)], 0.0) || !prog->Step())
                            return;
                    }
                });
    } catch (...) {
        xFibres.clear();
        yFibres.clear();
        throw;
    }
    rowRuns = {};
    memoryEstimate = working + tally.Held() + pool.GetThreadCount() * largestSteep.load();

    // A cancel in either phase leaves some fibres unmade: not built.
    const bool result = !prog->IsCancelled();
    forget.finished = result;
    prog->MarkDone();
    std::cout << "clNet memory use: " << GetMemoryUse() / 1048576.0 << "MB\n";
    std::cout.flush();
    PrintElapsed(start, "CLNet::Build");
    pool.Stop(true);
    return result;
}

namespace {

bool Below(const ProjectedPoint& p, double z) { return p.p.z < z; }

void FindCrossings(const std::vector<std::vector<ProjectedPoint>>& fibres, bool alongX, double z,
                   ProjectedPointChain& out, progress* cancel)
{
    for (const auto& fibre : fibres) {
        if (cancel)
            cancel->CheckCancel();
        for (std::size_t k = 1; k < fibre.size(); ++k) {
            const ProjectedPoint& prev = fibre[k - 1];
            const ProjectedPoint& cur = fibre[k];
            const bool prevBelow = Below(prev, z);
            if (prevBelow == Below(cur, z))
                continue;
            const Point A(prevBelow ? cur.p : prev.p);
            const Point B(prevBelow ? prev.p : cur.p);
            const double t = (z - A.z) / (B.z - A.z);
            CAM_CHECK(t >= 0.0 && t <= 1.0, "u >=0 && u <= 1.0");
            ProjectedPoint r(A + (B - A) * t);
            r.SetKind(alongX ? (prevBelow ? 1 : 2) : (prevBelow ? 3 : 4));
            Point d = B - A;
            d.Normalize();
            const double c = std::fabs(alongX ? d.x : d.y);
            r.SetU(std::min(c, std::min(prev.GetU(), cur.GetU())));
            out.push_back(r);
        }
    }
}

void FindFibreBends(std::vector<std::vector<ProjectedPoint>>& fibres, bool alongX, double c,
                    ProjectedPointChain& out, progress* perFibre)
{
    for (auto& fibre : fibres) {
        if (perFibre && !perFibre->Step())
            throw progress_exception();
        if (fibre.size() <= 2)
            continue;
        for (std::size_t k = 1; k + 1 < fibre.size(); ++k) {
            ProjectedPoint& p1 = fibre[k];
            if (p1.IsBend())
                continue;
            const ProjectedPoint& p0 = fibre[k - 1];
            const ProjectedPoint& p2 = fibre[k + 1];
            Point dIn = Point(p1.p) - Point(p0.p);
            Point dOut = Point(p2.p) - Point(p1.p);
            dIn.Normalize();
            dOut.Normalize();
            if (!(dIn.Dot(dOut) < c) || (p0.IsMarked() && p2.IsMarked()))
                continue;
            Point side = dIn.Cross(Point(0.0, 0.0, 1.0));
            side.Normalize();
            if (!(dIn.Cross(dOut).Dot(side) > 0.0))
                continue;
            ProjectedPoint r = p1;
            const bool down = dIn.z + dOut.z <= 0.0;
            r.SetKind(alongX ? (down ? 1 : 2) : (down ? 3 : 4));
            out.push_back(r);
            p1.SetBend(true);
        }
    }
}

// The spans of one fibre at or above z, as coordinates along it; crossing(a,
// b) gives where the fibre passes through z between a point below and one not.
template <class Crossing, class Add>
void FibreSpans(const std::vector<ProjectedPoint>& fibre, bool alongX, double z, double edge, Crossing crossing,
                Add add)
{
    auto coord = [&](const Point& p) { return alongX ? p.x : p.y; };
    bool open = false;
    double start = 0.0;
    for (std::size_t k = 0; k + 1 < fibre.size(); ++k) {
        const ProjectedPoint& cur = fibre[k];
        const ProjectedPoint& next = fibre[k + 1];
        const bool curBelow = Below(cur, z), nextBelow = Below(next, z);
        if (!open) {
            if (curBelow && !nextBelow) {
                start = crossing(cur, next);
                open = true;
            } else if (!curBelow) {
                start = coord(Point(cur.p));
                open = true;
                // A span opened at a point above the level closes where the
                // fibre drops below it, not at the next point below.
                if (nextBelow) {
                    add(start, crossing(next, cur));
                    open = false;
                }
            }
        } else if (curBelow) {
            add(start, coord(Point(cur.p)));
            open = false;
        } else if (nextBelow) {
            add(start, crossing(next, cur));
            open = false;
        }
    }
    if (open)
        add(start, edge);
}

// Where the cutter, moved along a fibre from `below` (lower than z) towards
// `above`, first stands at z. Interpolating the two heights would misplace the
// end wherever the surface curves between them, into the part on a convex
// rise. The interpolated place is only the first guess: drops widen a bracket
// about it until it holds the edge, then halve it until it is `exact` long,
// and the end is taken on the side below z, so the span holds every point the
// cutter cannot reach.
double CrossingOnFibre(const cl_geometry* target, const cl_cutter& cutter, double startZ, bool alongX,
                       const ProjectedPoint& below, const ProjectedPoint& above, double z, double exact)
{
    const Point a(below.p), b(above.p);
    const double from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
    const double guess = (z - a.z) / (b.z - a.z);
    // A net filled by hand has no model to drop on: the heights are all there is.
    const double length = std::fabs(to - from);
    if (!target)
        return from + (to - from) * guess;
    if (!(length > exact))
        return from;
    const double fixed = alongX ? a.y : a.x;
    // Only whether the cutter stands at z or above is asked, so each drop
    // starts just below z.
    const double justBelow = std::nextafter(z, -std::numeric_limits<double>::infinity());
    const auto blocked = [&](double u) {
        const double at = from + (to - from) * u;
        ProjectedPoint probe(alongX ? Point(at, fixed, startZ) : Point(fixed, at, startZ));
        DropAbove(*target, cutter, probe, justBelow);
        return !Below(probe, z);
    };
    // Parameters along the gap: 0 at `below` (known free), 1 at `above`.
    double lo = 0.0, hi = 1.0;
    const double step = exact / length;
    const double u0 = std::clamp(guess, 0.0, 1.0);
    if (u0 > 0.0 && u0 < 1.0) {
        if (blocked(u0)) {
            hi = u0;
            for (double d = step; hi > 0.0; d *= 2.0) {
                const double u = std::max(u0 - d, 0.0);
                if (u == 0.0 || !blocked(u)) {
                    lo = u;
                    break;
                }
                hi = u;
            }
        } else {
            lo = u0;
            for (double d = step; lo < 1.0; d *= 2.0) {
                const double u = std::min(u0 + d, 1.0);
                if (u == 1.0 || blocked(u)) {
                    hi = u;
                    break;
                }
                lo = u;
            }
        }
    }
    // Each halving is a drop; past this many the gap is below any length
    // that matters, whatever `exact` is.
    for (int k = 0; k < 40 && (hi - lo) * length > exact; ++k) {
        const double mid = 0.5 * (lo + hi);
        (blocked(mid) ? hi : lo) = mid;
    }
    return from + (to - from) * lo;
}

// Whether grid samples left out of a run between a and b lay in the box: the
// samples strictly between the two, all like a.
bool LeftOutRunCrosses(const ProjectedPoint& a, const ProjectedPoint& b, bool alongX, const Point& origin, double s,
                       const BoundingBox& box)
{
    if (!(s > 0.0) || !a.IsGridSample() || !SameSample(a, b))
        return false;
    const double across = alongX ? a.p.y : a.p.x;
    if (across < (alongX ? box.min.y : box.min.x) || across > (alongX ? box.max.y : box.max.x))
        return false;
    const double o = alongX ? origin.x : origin.y;
    const double u = alongX ? a.p.x : a.p.y, v = alongX ? b.p.x : b.p.y;
    const double first = std::round((std::min(u, v) - o) / s) + 1.0, last = std::round((std::max(u, v) - o) / s) - 1.0;
    const double k = std::max(first, std::ceil(((alongX ? box.min.x : box.min.y) - o) / s));
    return k <= last && o + k * s <= (alongX ? box.max.x : box.max.y);
}

} // namespace

bool cl_net::FindLevelCrossings(ProjectedPointChain& out, double z, progress* cancel) const
{
    out.clear();
    FindCrossings(xFibres, true, z, out, cancel);
    FindCrossings(yFibres, false, z, out, cancel);
    return true;
}

bool cl_net::FindBends(ProjectedPointChain& out, double angleDegrees, progress* perFibre)
{
    out.clear();
    if (perFibre)
        perFibre->SetSteps(static_cast<int>(
            std::min<std::size_t>(xFibres.size() + yFibres.size(), std::numeric_limits<int>::max())));
    const double c = std::cos(angleDegrees * 0.017453292519943295);
    FindFibreBends(xFibres, true, c, out, perFibre);
    FindFibreBends(yFibres, false, c, out, perFibre);
    return true;
}

void cl_net::ClearBends()
{
    for (auto* fibres : {&xFibres, &yFibres})
        for (auto& fibre : *fibres)
            for (ProjectedPoint& p : fibre)
                p.SetBend(false);
}

bool cl_net::FillAreaModel(iarea_model& model, double z, progress* cancel) const
{
    model.Init(netBox.min.x, netBox.min.y, static_cast<int>(yFibres.size()), static_cast<int>(xFibres.size()),
               gridSpacing);
    // Span ends are placed to half the refinement length, on the side that
    // leaves material.
    const double exact = refineLength / 2.0;
    const auto crossing = [&](bool alongX) {
        return [&, alongX](const ProjectedPoint& below, const ProjectedPoint& above) {
            return CrossingOnFibre(geometry.get(), cutter, startZ, alongX, below, above, z, exact);
        };
    };
    // Each fibre adds to its own row or column only, so the fibres, each
    // with its drops, are shared out over the workers.
    const int rows = static_cast<int>(xFibres.size());
    RunParallelFor(
        rows + static_cast<int>(yFibres.size()),
        [&](int begin, int end) {
            // A fibre's crossings are placed by drops: the ranges queued when
            // a cancel comes look before each fibre.
            for (int i = begin; i < end && !(cancel && cancel->IsCancelled()); ++i) {
                if (i < rows)
                    FibreSpans(xFibres[static_cast<std::size_t>(i)], true, z, netBox.max.x, crossing(true),
                               [&](double s, double e) { model.AddRowSpan(i, s, e); });
                else
                    FibreSpans(yFibres[static_cast<std::size_t>(i - rows)], false, z, netBox.max.y, crossing(false),
                               [&](double s, double e) { model.AddColumnSpan(i - rows, s, e); });
            }
        },
        -1);
    return !(cancel && cancel->IsCancelled());
}

bool cl_net::GetZRange(double& minZ, double& maxZ, bool skipMarked, BoundingBox box) const
{
    bool any = false;
    double lo = 0.0, hi = 0.0;
    const auto take = [&](const ProjectedPoint& p) {
        if (skipMarked && p.IsMarked())
            return;
        if (!any || p.p.z < lo)
            lo = p.p.z;
        if (!any || p.p.z > hi)
            hi = p.p.z;
        any = true;
    };
    for (const bool alongX : {true, false}) {
        for (const auto& fibre : alongX ? xFibres : yFibres) {
            for (std::size_t k = 0; k < fibre.size(); ++k) {
                if (box.ContainsXY(Point(fibre[k].p)) ||
                    (k + 1 < fibre.size() && LeftOutRunCrosses(fibre[k], fibre[k + 1], alongX, origin, gridSpacing, box)))
                    take(fibre[k]);
            }
        }
    }
    if (any) {
        minZ = lo;
        maxZ = hi;
    }
    return any;
}

std::uint32_t cl_net::GetMemoryUse() const
{
    std::uint64_t n = 0;
    for (const auto* fibres : {&xFibres, &yFibres})
        for (const auto& fibre : *fibres)
            n += fibre.size();
    return static_cast<std::uint32_t>(352u + 16u * n);
}

} // namespace bv
