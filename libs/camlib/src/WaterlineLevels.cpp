#include "camlib/WaterlineLevels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/CheckedCount.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/MatSideTracer.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_net.h"
#include "CancelPoll.h"
#include "DropAbove.h"
#include "PushOutSpan.h"

namespace waterline {

namespace {

constexpr double kDegree = 0.017453292519943295;
// A crossing's filtering costs well under a microsecond, a drop a few.
constexpr unsigned kCrossingsPerCancelPoll = 4096;
constexpr unsigned kLevelDropsPerCancelPoll = 256;

std::atomic<double> sideProbeFactor{5.0};

Point At(const ProjectedPoint& p) { return Point(p.p); }

// Adjacent shallow points form a run; the callback gets its first position,
// the position after it and the run's XY length.
template <class F>
void ForEachShallowRun(ProjectedPointChain& chain, F f)
{
    auto it = chain.begin();
    while (it != chain.end()) {
        if (!it->IsExcluded()) {
            ++it;
            continue;
        }
        const auto first = it;
        double length = 0.0;
        auto prev = it++;
        for (; it != chain.end() && it->IsExcluded(); prev = it++)
            length += At(*prev).DistanceXY(At(*it));
        f(first, it, length);
    }
}

// Whether the tip of a drop at p's XY from the bottom of the run comes to
// rest above height.
bool RisesAboveAt(const LevelInputs& in, const bv::cl_cutter& cutter, const Point& p, double height)
{
    ProjectedPoint q(Point(p.x, p.y, in.bounds.min.z));
    DropAbove(*in.target, cutter, q, height);
    return q.p.z > height;
}

bool RisesAboveAt(const LevelInputs& in, const Point& p, double height)
{
    return RisesAboveAt(in, *in.cutter, p, height);
}

// The turn, in radians, from the direction p-q to the direction q-r in XY;
// negative when either has no length.
double TurnXY(const Point& p, const Point& q, const Point& r)
{
    const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - q.x, vy = r.y - q.y;
    if ((ux == 0.0 && uy == 0.0) || (vx == 0.0 && vy == 0.0))
        return -1.0;
    return std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
}

// Whether the cutter at a point of the straight move from a to b reaches
// into the model by more than the tolerance: looked at a tolerance apart.
// shrunk is the cutter moved in by the tolerance.
bool GougesBetween(const LevelInputs& in, const bv::cl_cutter& shrunk, const Point& a, const Point& b)
{
    const int n = std::max(2, static_cast<int>(std::ceil(a.Distance(b) / in.tolerance)));
    for (int k = 1; k < n; ++k) {
        const Point q = a + (b - a) * (static_cast<double>(k) / n);
        if (RisesAboveAt(in, shrunk, q, q.z))
            return true;
    }
    return false;
}

// The chain cut before each of the given points (in chain order) into pieces;
// a closed chain's first piece starts at its first cut.
void CutChain(ProjectedPointChain& chain, const std::vector<ProjectedPointChain::iterator>& cuts,
              TracedContourList& pieces)
{
    if (cuts.empty()) {
        pieces.push_back(std::move(chain));
        return;
    }
    if (chain.size() > 2 && At(chain.front()).IsIdentical(At(chain.back()))) {
        // Its ends are one point: the part before the first cut follows the
        // part after the last one, without the repeated point.
        chain.pop_front();
        chain.splice(chain.end(), chain, chain.begin(), cuts.front());
    }
    for (size_t k = 0; k < cuts.size(); ++k) {
        ProjectedPointChain head;
        head.splice(head.begin(), chain, chain.begin(), cuts[k]);
        if (!head.empty())
            pieces.push_back(std::move(head));
    }
    pieces.push_back(std::move(chain));
}

// Moves the chain's spans out of the surface where they cut into it; a span
// that reaches into the model beyond the tolerance with no free side beside
// it (where the material runs on past the run's box, the free side lies
// outside it) cuts the chain in two there. The chain's pieces go to pieces.
void PushOutSpans(const LevelInputs& in, ProjectedPointChain& chain, TracedContourList& pieces)
{
    const bv::cl_cutter shrunk = bv::ShrunkCutter(*in.cutter, in.tolerance);
    std::vector<ProjectedPointChain::iterator> cuts;
    std::vector<Point> pushed;
    std::vector<size_t> stuck;
    const auto above = [&](const Point& p, double height) { return RisesAboveAt(in, p, height); };
    const auto cut = [&](const Point& from, const Point& to, std::vector<Point>& out) {
        if (GougesBetween(in, shrunk, from, to))
            stuck.push_back(out.size());
    };
    for (auto b = chain.size() < 2 ? chain.end() : std::next(chain.begin()); b != chain.end(); ++b) {
        const auto a = std::prev(b);
        // A span that turns little at its ends bulges little: an arc that
        // turns by t over a chord of length L stands off it by about L t / 8.
        // At an end of the chain, or beside a point repeated, the turn is
        // unknown: such a span is looked at where the cutter at its middle
        // reaches into the model by more than the tolerance.
        const double length = At(*a).DistanceXY(At(*b));
        double turn = 0.0;
        bool blind = false;
        const auto add = [&](double t) {
            blind = blind || t < 0.0;
            turn += std::max(t, 0.0);
        };
        if (a != chain.begin())
            add(TurnXY(At(*std::prev(a)), At(*a), At(*b)));
        else
            blind = true;
        if (std::next(b) != chain.end())
            add(TurnXY(At(*a), At(*b), At(*std::next(b))));
        else
            blind = true;
        if (length * turn < 2.0 * in.tolerance) {
            const Point m = (At(*a) + At(*b)) * 0.5;
            if (!blind || length < 2.0 * in.tolerance || !RisesAboveAt(in, shrunk, m, m.z))
                continue;
        }
        pushed.clear();
        stuck.clear();
        if (!PushOutSpan(above, At(*a), At(*b), in.tolerance, pushed, cut))
            cut(At(*a), At(*b), pushed);
        // A pushed point is as steep as the flatter of its span's ends.
        std::vector<ProjectedPointChain::iterator> placed;
        for (const Point& p : pushed) {
            ProjectedPoint q = a->GetU() > b->GetU() ? *a : *b;
            q.p = Pointf(p);
            placed.push_back(chain.insert(b, q));
        }
        for (const size_t k : stuck)
            cuts.push_back(k < placed.size() ? placed[k] : b);
    }
    CutChain(chain, cuts, pieces);
}

} // namespace

double GetSideProbeFactor() { return sideProbeFactor.load(std::memory_order_relaxed); }
void SetSideProbeFactor(double factor) { sideProbeFactor.store(factor, std::memory_order_relaxed); }

std::vector<Level> ComputeLevels(const BoundingBox& bounds, double stepdown, double sampleStep,
                                 const std::shared_ptr<bv::progress>& progress)
{
    if (!std::isfinite(stepdown) || stepdown <= 0.0)
        throw bv::Exception("Waterline step-down must be a positive number, not " + std::to_string(stepdown));
    const double top = bounds.max.z;
    const double count = (top - bounds.min.z) / stepdown;
    std::vector<Level> levels;
    if (!(count >= 1.0))
        return levels; // also an empty box, whose extent is not a number
    // Each level's contours go once round the box at worst, a point every
    // sampling width; the net's own bytes are its own question.
    const Point size = bounds.GetSize();
    const double perimeterPoints = 2.0 * (size.x + size.y) / sampleStep + 4.0;
    bv::RequireMemory(std::floor(count) * (kLevelBytes + perimeterPoints * kContourBytesPerPoint),
                      "Waterline Finishing", "for its levels");
    // The progress counts its children in an int.
    const int n = CheckedCount(count, 1e9, "Waterline Finishing: the step-down gives more levels than can be counted");
    levels.reserve(static_cast<size_t>(n));
    double z = top;
    for (int i = 0; i < n; ++i) {
        z -= stepdown; // a running value, as the levels have always been placed
        Level level;
        level.z = z;
        level.progress = progress ? progress->AddChild() : nullptr;
        levels.push_back(std::move(level));
    }
    return levels;
}

double ClosingDistance(const bv::cl_cutter& cutter, double tolerance)
{
    // Kept in this order: the rounding of the round trip is part of the value.
    const double R = cutter.RadiusAtHeight(tolerance);
    return (R / std::sqrt(2.0)) * std::sqrt(2.0) + 1e-8;
}

void CloseContour(ProjectedPointChain& contour, double closing)
{
    if (contour.size() <= 2)
        return;
    const double d = At(contour.front()).Distance(At(contour.back()));
    if (d > 0.0 && d < closing)
        contour.push_back(contour.front());
}

void TraceLevel(const LevelInputs& in, Level& level)
{
    const std::shared_ptr<bv::progress> progress = level.progress ? level.progress : bv::progress::Create();
    if (progress->IsCancelled())
        return;
    const double G = ClosingDistance(*in.cutter, in.tolerance);
    const double maxRadius = in.cutter->GetMaxRadius();
    const double top = in.bounds.max.z;

    ProjectedPointChain chain;
    TracedContourList contours;
    // A level of a fine net holds millions of crossings: reading, filtering
    // and tracing them look at the cancel as they go, and a cancel leaves
    // the level untraced.
    try {
        in.net->FindLevelCrossings(chain, level.z, progress.get());
        progress->SetSteps(4);

        const bool ownLimits = in.ownRegion != nullptr && in.ownRegion->HasBoundary();
        const Pointf origin(in.origin);
        cam::CancelPoll filtering(progress.get(), kCrossingsPerCancelPoll);
        chain.remove_if([&](const ProjectedPoint& p) {
            filtering.Step();
            if (in.setupRegion != nullptr && !in.setupRegion->IsInside(At(p)))
                return true;
            if (p.p.z > top)
                return true;
            return ownLimits && !in.ownRegion->IsInside(Point(p.p + origin));
        });
        progress->Step();
        progress->CheckCancel();

        MatSideTracer tracer;
        tracer.Trace(chain, contours, 1.1 * G, [&progress](std::size_t, std::size_t) { progress->CheckCancel(); });
    } catch (const bv::progress_exception&) {
        return;
    }
    if (!progress->Step())
        return;

    // One long contour's push-outs and slope probes may take seconds: they
    // drop through a target that looks at the cancel, and a cancel keeps only
    // the profiles of the contours already finished.
    LevelInputs polledIn = in;
    std::optional<cam::CancellingTarget> polled;
    if (in.target != nullptr) {
        polled.emplace(*in.target, *progress, kLevelDropsPerCancelPoll);
        polledIn.target = &*polled;
    }
    try {
        TracedContourList pieces;
        for (ProjectedPointChain& c : contours) {
            progress->CheckCancel();
            CloseContour(c, G);
            PushOutSpans(polledIn, c, pieces);
        }
        contours = std::move(pieces);
        progress->Step();

        for (ProjectedPointChain& c : contours) {
            progress->CheckCancel();
            std::vector<CPolyline> pieces;
            SplitBySlope(polledIn, c, pieces, maxRadius, level.angleLimit);
            for (CPolyline& piece : pieces) {
                if (piece.points.empty())
                    continue;
                auto profile = std::make_shared<Profile>();
                profile->path = std::move(piece);
                level.profiles.push_back(std::move(profile));
            }
        }
    } catch (const bv::progress_exception&) {
        return;
    }
    progress->Step();
    progress->Finish();
}

void TraceLevels(const LevelInputs& in, std::vector<Level>& levels)
{
    TraceLevels(in, levels, 0);
}

void TraceLevels(const LevelInputs& in, std::vector<Level>& levels, int hardwareThreads)
{
    // Every worker writes only to its own levels and reads the shared inputs.
    const auto body = [&in, &levels](int begin, int end) {
        // The ranges queued when a cancel comes still run: each looks first.
        for (int i = begin; i < end && !(in.cancel && in.cancel->IsCancelled()); ++i)
            TraceLevel(in, levels[static_cast<size_t>(i)]);
    };
    const int count = static_cast<int>(levels.size());
    if (hardwareThreads > 0)
        RunParallelFor(count, body, -1, hardwareThreads);
    else
        RunParallelFor(count, body, -1);
}

void SplitBySlope(const LevelInputs& in, ProjectedPointChain& chain, std::vector<CPolyline>& out, double maxRadius,
                  double angleLimit)
{
    const double cMin = std::cos(in.minAngle * kDegree);
    const double cLim = std::cos(angleLimit * kDegree);
    if (chain.size() < 3)
        return;
    OrientChain(in, chain);
    StartChainAtCorner(chain);

    size_t steep = 0;
    for (ProjectedPoint& p : chain) {
        const double u = p.GetU();
        if (u < cMin && u >= cLim - 1e-8)
            ++steep;
        else
            p.SetExcluded(true);
    }
    // Short shallow stretches are cut through as if steep.
    ForEachShallowRun(chain, [&](ProjectedPointChain::iterator first, ProjectedPointChain::iterator last, double length) {
        if (3.0 * maxRadius > length) {
            for (auto it = first; it != last; ++it) {
                it->SetExcluded(false);
                ++steep;
            }
        }
    });
    const double ratio = static_cast<double>(steep) / static_cast<double>(chain.size());

    while (!chain.empty()) {
        if (ratio <= 0.75)
            while (!chain.empty() && chain.front().IsExcluded())
                chain.pop_front();
        CPolyline piece;
        while (!chain.empty() && (ratio > 0.75 || !chain.front().IsExcluded())) {
            piece.Add(At(chain.front()));
            chain.pop_front();
        }
        out.push_back(std::move(piece));
    }
}

void OrientChain(const LevelInputs& in, ProjectedPointChain& chain)
{
    const double d = GetSideProbeFactor() * in.tolerance;
    int left = 0;
    int right = 0;
    if (chain.size() >= 3) {
        auto a = chain.begin();
        auto b = std::next(a);
        for (auto c = std::next(b); c != chain.end(); a = b, b = c, ++c) {
            const Point A = At(*a), B = At(*b), C = At(*c);
            Point dIn = B - A, dOut = C - B;
            if (!dIn.Normalize() || !dOut.Normalize())
                continue;
            Point s = dIn + dOut;
            if (!s.Normalize())
                continue;
            const Point n(s.y * d, -s.x * d, 0.0);
            ProjectedPoint probeRight{B + n}, probeLeft{B - n};
            in.target->DropCutter(probeRight, *in.cutter, 0);
            in.target->DropCutter(probeLeft, *in.cutter, 0);
            if (probeRight.p.z > probeLeft.p.z)
                ++right;
            else
                ++left;
        }
    }
    if (left > right)
        chain.reverse();
}

void StartChainAtCorner(ProjectedPointChain& chain)
{
    if (chain.empty() || !At(chain.front()).IsIdentical(At(chain.back())))
        return;
    BoundingBox box;
    for (const ProjectedPoint& p : chain)
        box.Extend(At(p));
    const Point corner = box.min;
    auto best = chain.begin();
    double bestDistance = At(*best).DistanceXYSquared(corner);
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        const double dist = At(*it).DistanceXYSquared(corner);
        if (dist < bestDistance) {
            best = it;
            bestDistance = dist;
        }
    }
    if (best == chain.begin())
        return;
    chain.pop_back();
    chain.splice(chain.begin(), chain, best, chain.end());
    chain.push_back(chain.front());
}

} // namespace waterline
