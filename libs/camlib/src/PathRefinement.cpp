#include "camlib/PathRefinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "bv/Exception.h"
#include "ListRefiner.h"

using namespace refine_detail;

double BendCosine(double run1, double rise1, double run2, double rise2)
{
    return (run1 * run2 + rise1 * rise2) /
           (std::sqrt(run1 * run1 + rise1 * rise1) * std::sqrt(run2 * run2 + rise2 * rise2));
}

namespace refine_detail {

// The callers sample at the width a cusp of their tolerance leaves, and pass
// a SampleDivisor-th of that tolerance. Under a round tip the surface bends
// smoothly between the points a chord is looked at, and a chord may pass
// below them by the whole tolerance; a flat tip's rim resting on an edge or a
// corner turns the surface sharply, so that between them a chord may pass up
// to twice as deep as at them, and half is allowed.
ListRefinement::ListRefinement(const cam::DropCutterTarget* target, double tol, const bv::cl_cutter& cutter,
                               double z0)
    : target_(target), tol_(tol), cutter_(cutter), z0_(z0), tolerance_(tol * GetSampleDivisor()),
      roundTip_(cutter.HasCorner() && cutter.GetFlatRadius() <= 0.0), step_(cutter.RadiusAtHeight(tolerance_)),
      shrunk_(bv::ShrunkCutter(cutter, tolerance_)), chordReach_(*target, cutter, tolerance_, z0)
{
    // Halving never ends for a length of zero or less.
    if (!(tol > 0.0) || !std::isfinite(tol))
        throw bv::Exception("RefinePointList() - the refinement length must be positive");
}

ListRefiner ListRefinement::For(ProjectedPointList& list, PointHeap& heap) const
{
    return ListRefiner{target_, heap, list, tol_, cutter_, z0_, GetRefineMaxSlope(), step_ * kChordAllowance,
                       roundTip_ ? tolerance_ : tolerance_ / 2.0, !roundTip_, !roundTip_,
                       step_ * kQuarterLookFraction, shrunk_, tolerance_, chordReach_};
}

} // namespace refine_detail


bool RefinePointList(const cam::DropCutterTarget* target, PointHeap& heap, ProjectedPointList& list, double tol,
                     bv::cl_cutter cutter, double z0, std::shared_ptr<bv::progress> progress)
{
    if (list.size() < 4) {
        if (progress)
            progress->SetFraction(1.0);
        return true;
    }
    const ListRefinement refinement(target, tol, cutter, z0);
    ListRefiner r = refinement.For(list, heap);

    for (int k = 0; k < kEndSplits; ++k)
        r.SplitSegment(list.begin(), Next(list.begin()));
    for (int k = 0; k < kEndSplits; ++k)
        r.SplitSegment(Prev(Prev(list.end())), Prev(list.end()));

    std::vector<Pos> anchors;
    int index = 0;
    for (Pos it = Next(list.begin()); it != list.end(); ++it, ++index)
        if (index % kAnchorSpacing == 0)
            anchors.push_back(it);
    const Pos lastPos = Prev(list.end());
    if (anchors.back() != lastPos)
        anchors.push_back(lastPos);

    if (progress)
        progress->SetSteps(list.size() + static_cast<int>(anchors.size()));

    // Each range between two neighbouring anchors is refined alone; the
    // corners at the anchors themselves wait for the sequential pass below.
    // A job of several ranges takes them one by one: refined as one range,
    // the corners at the anchors inside it would see the points refined
    // before them, and the points would depend on how the work was cut, and
    // so on the computer's processors.
    RunParallelFor(
        static_cast<int>(anchors.size()) - 1,
        [&](int i, int j) {
            ListRefiner job = r;
            for (int k = i; k < j; ++k)
                if (!job.RefineRange(anchors[static_cast<std::size_t>(k)], anchors[static_cast<std::size_t>(k) + 1],
                                     progress))
                    return;
        },
        -1);

    for (const Pos& anchor : anchors) {
        if (progress && !progress->Step())
            break;
        if (Next(anchor) == list.end())
            break;
        r.RefineCorner(Prev(anchor), anchor, Next(anchor));
    }

    // The chords once every corner is refined, each range between two
    // neighbouring anchors (the list's first point standing for the first
    // anchor) alone, with the points beside its anchors as they were before.
    anchors.insert(anchors.begin(), list.begin());
    // The points beside each anchor, copied before any job runs: the jobs
    // either side of an anchor insert next to it.
    const std::size_t n = anchors.size();
    std::vector<ProjectedPoint> before(n), after(n);
    std::vector<const ProjectedPoint*> beforeOf(n, nullptr), afterOf(n, nullptr);
    for (std::size_t k = 0; k < n; ++k) {
        if (anchors[k] != list.begin()) {
            before[k] = **Prev(anchors[k]);
            beforeOf[k] = &before[k];
        }
        if (Next(anchors[k]) != list.end()) {
            after[k] = **Next(anchors[k]);
            afterOf[k] = &after[k];
        }
    }
    RunParallelFor(
        static_cast<int>(n) - 1,
        [&](int i, int j) {
            if (progress && progress->IsCancelled())
                return;
            ListRefiner job = r;
            for (std::size_t k = static_cast<std::size_t>(i); k < static_cast<std::size_t>(j); ++k)
                job.CheckChords(anchors[k], anchors[k + 1], beforeOf[k], afterOf[k + 1], progress);
        },
        -1);
    if (progress)
        progress->Finish();
    return true;
}

namespace {

// Levels of halving below a sample, however the surface looks.
constexpr int kMaxFibreDepth = 14;
// Halvings between two looks at the cancel: each drops the cutter at most
// four times, and one interval may halve into thousands of pieces.
constexpr int kHalvingsPerCancelLook = 64;

int Sign(double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

struct FibreRefiner {
    const cam::DropCutterTarget* target;
    std::vector<ProjectedPoint>& out;
    double tol;
    const bv::cl_cutter& cutter;
    double z0;
    double flatDeviation;
    double chordTolerance;
    double slopeLimit;
    bv::progress* watched = nullptr;
    int sinceLook = 0;
    bool stopped = false;

    // False once the cancel is seen; the halving then unwinds without drops.
    bool StillWanted()
    {
        if (stopped)
            return false;
        if (watched && ++sinceLook >= kHalvingsPerCancelLook) {
            sinceLook = 0;
            stopped = watched->IsCancelled();
        }
        return !stopped;
    }

    bool NearChord(const ProjectedPoint& a, const ProjectedPoint& b, const ProjectedPoint& q, bool turns) const
    {
        const double deviation = PointSegmentDistance(Point(a.p), Point(b.p), Point(q.p));
        return deviation < chordTolerance || (!turns && deviation < flatDeviation);
    }

    // The cutter dropped midway between p and q, which lie on the chord a-b,
    // for a caller that asks only whether it comes to rest within limit of
    // that chord: the drop starts at the lowest height still that near, and
    // what it leaves there lies farther off, as a full drop's would.
    ProjectedPoint MidpointNearChord(const ProjectedPoint& a, const ProjectedPoint& b, const ProjectedPoint& p,
                                     const ProjectedPoint& q, double limit) const
    {
        ProjectedPoint m(Point((static_cast<double>(p.p.x) + q.p.x) / 2.0,
                               (static_cast<double>(p.p.y) + q.p.y) / 2.0, z0));
        const Point A(a.p), B(b.p), M(m.p);
        const double rx = B.x - A.x, ry = B.y - A.y, rz = B.z - A.z;
        const double run2 = rx * rx + ry * ry;
        double floor = z0;
        if (run2 > 0.0) {
            const double t = std::clamp(((M.x - A.x) * rx + (M.y - A.y) * ry) / run2, 0.0, 1.0);
            // A point this far below the chord, plumb under it, lies at least
            // the limit from the line through a and b; the last term covers
            // rounding.
            floor = A.z + t * rz - limit * std::sqrt((run2 + rz * rz) / run2) - 1e-7;
        }
        DropAbove(*target, cutter, m, floor);
        return m;
    }

    double Limit(bool turns) const { return turns ? chordTolerance : std::max(chordTolerance, flatDeviation); }

    struct Verdict {
        bool accept; // the chord a-b stands for the profile
        bool split;  // else both halves are looked at again
    };

    // What the midpoint m of the segment a-b, d long, says of it; only its
    // height is looked at.
    Verdict Judge(const ProjectedPoint& a, const ProjectedPoint& b, const ProjectedPoint& m, double d) const
    {
        const double h = std::max(d / 2.0, 1e-8);
        const double az = a.p.z, mz = m.p.z, bz = b.p.z;
        const bool turns = Sign(az - mz) != Sign(mz - bz);
        const double s1 = std::fabs(az - mz) / h, s2 = std::fabs(bz - mz) / h;
        const double dev = PointSegmentDistance(Point(a.p), Point(b.p), Point(m.p));
        const double e = std::max(flatDeviation, 1e-8);
        // On a steep segment a midpoint near the chord proves nothing: a wall's
        // foot and top can sit either side of it, and a level crossing placed
        // on the chord may then lie anywhere along the segment. Such a segment
        // is halved until it is no longer than the chord tolerance.
        const bool steep = (s1 > slopeLimit || s2 > slopeLimit) && d > chordTolerance;
        bool accept = !steep && NearChord(a, b, m, turns);
        // Nor does it on a sloped segment whose profile bends twice, at a foot
        // and at a shoulder either side of the midpoint: the quarter points
        // show such a bend before the chord is taken.
        bool hidden = false;
        if (accept && std::fabs(bz - az) > e && d > 4.0 * tol) {
            hidden = !NearChord(a, b, MidpointNearChord(a, b, a, m, Limit(turns)), turns) ||
                     !NearChord(a, b, MidpointNearChord(a, b, m, b, Limit(turns)), turns);
            accept = !hidden;
        }
        return {accept, !accept && (s1 > slopeLimit || s2 > slopeLimit || dev > e || hidden) && d / 2.0 > tol};
    }

    int Segment(const ProjectedPoint& b, int depth)
    {
        if (!StillWanted())
            return depth;
        if (depth >= kMaxFibreDepth) {
            out.push_back(b);
            return depth;
        }
        const ProjectedPoint a = out.back();
        const double d = DistXY(a, b);
        if (d <= tol) {
            out.push_back(b);
            return depth;
        }
        // Most midpoints only show the chord good, and are then let go: the
        // first drop asks just that. One that joins the path is dropped in
        // full for its contact; at the same height it says the same.
        const ProjectedPoint probe = MidpointNearChord(a, b, a, b, std::max(Limit(true), Limit(false)));
        Verdict verdict = Judge(a, b, probe, d);
        if (verdict.accept) {
            out.push_back(b);
            return depth;
        }
        const ProjectedPoint m = DroppedMidpoint(target, cutter, z0, a, b);
        if (SameXY(m, a) || SameXY(m, b)) {
            out.push_back(b);
            return depth;
        }
        if (m.p.z != probe.p.z)
            verdict = Judge(a, b, m, d);
        if (verdict.split) {
            const int r1 = Segment(m, depth + 1);
            const int r2 = Segment(b, depth + 1);
            return std::max(depth, std::max(r1, r2));
        }
        out.push_back(m);
        out.push_back(b);
        return depth;
    }
};

bool RefineFibreWatching(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& fibre, double tol,
                         bv::cl_cutter cutter, double z0, double flatDeviation, double chordTolerance,
                         bv::progress* stepped, bv::progress* watched)
{
    std::vector<ProjectedPoint> out;
    out.reserve(fibre.size());
    if (stepped)
        stepped->SetSteps(static_cast<int>(fibre.size()));
    FibreRefiner r{target, out, tol, cutter, z0, flatDeviation, chordTolerance, GetRefineMaxSlope()};
    r.watched = watched;
    for (const ProjectedPoint& b : fibre) {
        if (out.empty())
            out.push_back(b);
        else
            r.Segment(b, 0);
        // A long fibre is seconds of probing: a cancel leaves it as it was.
        if (r.stopped || (stepped && !stepped->Step()))
            return false;
    }
    if (stepped)
        stepped->MarkDone();
    // The net keeps its fibres as long as its operations run: the room a
    // grown fibre kept spare would double what steep ground holds.
    if (out.capacity() > out.size())
        out.shrink_to_fit();
    fibre.swap(out);
    return true;
}

} // namespace

bool RefineFibre(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& fibre, double tol,
                 bv::cl_cutter cutter, double z0, double flatDeviation, double chordTolerance,
                 std::shared_ptr<bv::progress> progress)
{
    return RefineFibreWatching(target, fibre, tol, cutter, z0, flatDeviation, chordTolerance, progress.get(),
                               progress.get());
}

bool RefineFibreUnlessCancelled(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& fibre, double tol,
                                const bv::cl_cutter& cutter, double z0, double flatDeviation, double chordTolerance,
                                bv::progress& cancel)
{
    return RefineFibreWatching(target, fibre, tol, cutter, z0, flatDeviation, chordTolerance, nullptr, &cancel);
}

double FibreFloatStep(const ProjectedPoint& a, const ProjectedPoint& b)
{
    float lo = 0.0f, hi = 0.0f;
    if (a.p.y == b.p.y) {
        lo = a.p.x;
        hi = b.p.x;
    } else if (a.p.x == b.p.x) {
        lo = a.p.y;
        hi = b.p.y;
    } else {
        return 0.0;
    }
    if ((lo < 0.0f) != (hi < 0.0f) || lo == 0.0f || hi == 0.0f)
        return 0.0;
    const float nearer = std::min(std::fabs(lo), std::fabs(hi));
    return static_cast<double>(std::nextafter(nearer, std::numeric_limits<float>::infinity())) - nearer;
}

double RefineFibreMaxPieces(double run, double tol, double slack, double floatStep)
{
    // Segment inserts at most one point into a piece longer than tol, and
    // halves it, or splits it once at its midpoint when the halves would not
    // be halved again: a level of halving holds at most 2^depth pieces, none
    // longer than half its parent and the rounding. The pieces of one level
    // do not overlap, so no more of them than run / tol are longer than tol
    // however the rounding shares the interval out: far from the origin,
    // where a float step is near tol, that caps what the levels below add.
    const double longer = std::floor(run / tol) + 1.0;
    double inserted = 0.0, pieces = 1.0, length = run;
    for (int depth = 0; depth < kMaxFibreDepth && length + slack > tol; ++depth) {
        inserted += std::min(pieces, longer);
        pieces *= 2.0;
        length /= 2.0;
    }
    if (floatStep > 0.0)
        return std::min(inserted + 1.0, std::floor(run / floatStep) + 1.0);
    return inserted + 1.0;
}
