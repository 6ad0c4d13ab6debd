#include "camlib/PathRefinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/PointHeap.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "ChordReach.h"
#include "DropAbove.h"

double BendCosine(double run1, double rise1, double run2, double rise2)
{
    return (run1 * run2 + rise1 * rise2) /
           (std::sqrt(run1 * run1 + rise1 * rise1) * std::sqrt(run2 * run2 + rise2 * rise2));
}

namespace {

// How much longer than the sampling step a chord may be before its corner is
// looked at whatever its bend.
constexpr double kChordAllowance = 1.05;
// The part of the sampling step above which a chord's quarter points are
// looked at as well as its midpoint. Shorter chords come from halving a
// corner; a face that turns twice within one of them is far narrower than
// the sampling step resolves anywhere else.
constexpr double kQuarterLookFraction = 0.25;

// The least cosine between a chord and the one before it for the two to be
// taken as one straight run in plan (passes and links are straight).
constexpr double kKinkAlignment = 0.999;
// Heights within this many float steps of a straight line lie on it: the
// points are held in single precision.
constexpr double kOnLineUlps = 8.0;
// Halvings of a chord in search of the end of a straight run.
constexpr int kKinkHalvings = 40;

using Pos = ProjectedPointList::iterator;

Pos Next(Pos p) { return ++p; }
Pos Prev(Pos p) { return --p; }

double DistXY(const ProjectedPoint& a, const ProjectedPoint& b) { return Point(a.p).DistanceXY(Point(b.p)); }

ProjectedPoint DroppedMidpoint(const cam::DropCutterTarget* target, const bv::cl_cutter& cutter, double z0,
                               const ProjectedPoint& a, const ProjectedPoint& b)
{
    ProjectedPoint m(Point((static_cast<double>(a.p.x) + b.p.x) / 2.0, (static_cast<double>(a.p.y) + b.p.y) / 2.0,
                           z0));
    target->DropCutter(m, cutter, 0);
    return m;
}

// The list form: one refinement, its target, heap and limits.
struct ListRefiner {
    const cam::DropCutterTarget* target;
    PointHeap& heap;
    ProjectedPointList& list;
    double tol;
    const bv::cl_cutter& cutter;
    double z0;
    double slopeLimit;
    double chordLimit;
    double chordDepth;
    // Whether chordDepth is measured straight down rather than square to the
    // chord, and kinks where the cutter leaves a face it lies on are sought.
    bool plumbDepth;
    bool kinks;
    double quarterLength;
    // The cutter shrunk by the tolerance, and that tolerance.
    const bv::cl_cutter& shrunk;
    double reach;
    // The reach bounded along a whole chord.
    const ChordReach& chordReach;

    // Whether the cutter, its tip at height z over p, reaches into the model
    // by more than the tolerance; p is the cutter dropped there. Only a
    // surface more than the tolerance above z can be reached so far into.
    bool ReachesBeyond(const ProjectedPoint& p, double z) const
    {
        if (!(static_cast<double>(p.p.z) - z > reach))
            return false;
        ProjectedPoint q(Point(p.p.x, p.p.y, z0));
        DropAbove(*target, shrunk, q, z);
        return q.p.z > z;
    }

    bool SplitSegment(Pos a, Pos b)
    {
        if (Point((*a)->p).DistanceXYSquared(Point((*b)->p)) <= tol * tol)
            return false;
        list.insert(b, heap.MakeCopy(DroppedMidpoint(target, cutter, z0, **a, **b)));
        return true;
    }

    // Half of a corner: a midpoint between p and q, kept when the profile
    // bends there or the segment is steep.
    void RefineHalf(Pos p, Pos q, double steepness)
    {
        const ProjectedPoint& P = **p;
        const ProjectedPoint& Q = **q;
        const ProjectedPoint m = DroppedMidpoint(target, cutter, z0, P, Q);
        const double k = BendCosine(DistXY(P, m), static_cast<double>(m.p.z) - P.p.z, DistXY(m, Q),
                                    static_cast<double>(Q.p.z) - m.p.z);
        if (std::fabs(k) < 0.99999999 || steepness > slopeLimit) {
            const Pos mid = list.insert(q, heap.MakeCopy(m));
            if (DistXY(**mid, **q) > tol)
                RefineCorner(p, mid, q);
        }
    }

    bool RefineCorner(Pos a, Pos b, Pos c)
    {
        const ProjectedPoint& A = **a;
        const ProjectedPoint& B = **b;
        const ProjectedPoint& C = **c;
        const double d1 = DistXY(A, B), d2 = DistXY(B, C);
        if (d1 <= tol && d2 <= tol)
            return false;
        const double s1 = d1 == 0.0 ? 1.0 : std::fabs(static_cast<double>(A.p.z) - B.p.z) / d1;
        const double s2 = d2 == 0.0 ? 1.0 : std::fabs(static_cast<double>(C.p.z) - B.p.z) / d2;
        const double k =
            BendCosine(d1, static_cast<double>(B.p.z) - A.p.z, d2, static_cast<double>(C.p.z) - B.p.z);
        // Neighbouring chords in line say nothing of a bend between their ends
        // once a chord is longer than the sampling step allows for: over a
        // steep face the step in XY becomes a long chord in space.
        const auto chord = [](double run, double rise) { return std::sqrt(run * run + rise * rise); };
        const bool longChord = chord(d1, static_cast<double>(B.p.z) - A.p.z) > chordLimit ||
                               chord(d2, static_cast<double>(C.p.z) - B.p.z) > chordLimit;
        if (std::fabs(k) > target->flatCosine && s2 < slopeLimit && s1 < slopeLimit && !longChord)
            return false;
        if (d1 > tol)
            RefineHalf(a, b, s1);
        if (d2 > tol)
            RefineHalf(b, c, s2);
        return true;
    }

    // Where a flat-bottomed cutter lies on a face, its path runs straight;
    // where the rim of its bottom reaches the face's edge, the path turns at
    // once, a kink no bend between samples shows. A chord from the straight
    // run to a sample beyond the kink passes under the kink by up to the
    // run's slope less the chord's times the chord's length, and its middle
    // and quarter points may lie past the kink and near the chord. So from an
    // end whose neighbour beyond lies on one straight line with it (`beyond`,
    // the point on the other side of `e`), the run's end is found by halving,
    // and the last point on the run and the first point off it are kept: the
    // chord between them passes under the kink by no more than chordDepth.
    // Returns whether points were inserted (between e and o, in order).
    bool ResolveKink(Pos e, Pos o, const ProjectedPoint& beyond, bool forward)
    {
        const ProjectedPoint& E = **e;
        const ProjectedPoint& O = **o;
        const double d = DistXY(E, O);
        const double run = DistXY(beyond, E);
        if (!(run > 0.0) || d <= tol)
            return false;
        // The three in one vertical plane, the run continuing through e.
        const double ex = static_cast<double>(E.p.x) - beyond.p.x, ey = static_cast<double>(E.p.y) - beyond.p.y;
        const double ox = static_cast<double>(O.p.x) - E.p.x, oy = static_cast<double>(O.p.y) - E.p.y;
        if ((ex * ox + ey * oy) < kKinkAlignment * run * d)
            return false;
        const double ez = E.p.z;
        const double slope = (ez - beyond.p.z) / run;
        const auto lineAt = [&](double u) { return ez + slope * u; };
        const double zo = O.p.z;
        // How far a chord from the run's end at lo to a point off it at hi
        // can pass under the run's kink between them.
        const auto gap = [&](double lo, double zLo, double hi, double zHi) {
            return (slope - (zHi - zLo) / (hi - lo)) * (hi - lo);
        };
        if (!(gap(0.0, ez, d, zo) > chordDepth))
            return false;
        const double scale = std::max({std::fabs(ez), std::fabs(zo), 1.0});
        const double onLine = kOnLineUlps * static_cast<double>(std::numeric_limits<float>::epsilon()) * scale;
        const auto dropAt = [&](double u) {
            ProjectedPoint q(Point(static_cast<double>(E.p.x) + ox * (u / d), static_cast<double>(E.p.y) + oy * (u / d),
                                   z0));
            target->DropCutter(q, cutter, 0);
            return q;
        };
        // A face the cutter lies on, not a bend leaving the line at once.
        double lo = std::min(tol, d / 2.0), hi = d;
        ProjectedPoint atLo = dropAt(lo), atHi = O;
        if (std::fabs(static_cast<double>(atLo.p.z) - lineAt(lo)) > onLine)
            return false;
        for (int k = 0; k < kKinkHalvings && gap(lo, atLo.p.z, hi, atHi.p.z) > chordDepth; ++k) {
            const double u = (lo + hi) / 2.0;
            const ProjectedPoint q = dropAt(u);
            if (std::fabs(static_cast<double>(q.p.z) - lineAt(u)) <= onLine) {
                lo = u;
                atLo = q;
            } else {
                hi = u;
                atHi = q;
            }
        }
        const Pos before = forward ? o : e;
        const bool newHi = hi < d;
        // In path order: from e toward o when forward, else from o toward e.
        if (forward) {
            list.insert(before, heap.MakeCopy(atLo));
            if (newHi)
                list.insert(before, heap.MakeCopy(atHi));
        } else {
            if (newHi)
                list.insert(before, heap.MakeCopy(atHi));
            list.insert(before, heap.MakeCopy(atLo));
        }
        return true;
    }


    // A corner's bend says nothing of what lies under the chords either side
    // of it once they are accepted: a ramp may meet a plateau, or a face turn
    // twice, between two samples in line. So every chord is looked at on its
    // own: where the surface at its midpoint or either quarter point stands
    // more than chordDepth above it (square to the chord), the chord is halved
    // and each half looked at again. `mid`, when given, is the chord's
    // midpoint already dropped; `beforeA` and `afterB`, when given, the
    // points just beyond the chord's ends.
    void CheckChord(Pos a, Pos b, const ProjectedPoint* mid, const ProjectedPoint* beforeA, const ProjectedPoint* afterB)
    {
        const ProjectedPoint& A = **a;
        const ProjectedPoint& B = **b;
        const double d = DistXY(A, B);
        if (d <= tol)
            return;
        if (kinks && ((beforeA && ResolveKink(a, b, *beforeA, true)) || (afterB && ResolveKink(b, a, *afterB, false)))) {
            // The chords between the points kept, each looked at with its
            // own neighbours (points a check inserts lie before the next).
            for (Pos first = a; first != b;) {
                const Pos next = Next(first);
                CheckChord(first, next, nullptr, first == a ? beforeA : *Prev(first),
                           next == b ? afterB : *Next(next));
                first = next;
            }
            return;
        }
        const double za = A.p.z, zb = B.p.z;
        // Under a round tip the surface bends smoothly, and a reach into a face
        // along the chord is measured square to it: the same depth straight
        // down is longer. A flat bottom's path kinks where its rim reaches a
        // face's top edge, and beyond the kink it lies flat on that face, so
        // that the chord passing under the kink reaches into the face by its
        // whole depth straight down there.
        const double depth = plumbDepth ? chordDepth : chordDepth * std::hypot(d, zb - za) / d;
        const ProjectedPoint m = mid ? *mid : DroppedMidpoint(target, cutter, z0, A, B);
        bool split = static_cast<double>(m.p.z) - (za + zb) / 2.0 > depth;
        ProjectedPoint q1, q3;
        bool quarters = false;
        if (!split && d > quarterLength) {
            q1 = DroppedMidpoint(target, cutter, z0, A, m);
            q3 = DroppedMidpoint(target, cutter, z0, m, B);
            quarters = true;
            split = static_cast<double>(q1.p.z) - (3.0 * za + zb) / 4.0 > depth ||
                    static_cast<double>(q3.p.z) - (za + 3.0 * zb) / 4.0 > depth;
        }
        // Square to the chord is not square to the surface: where the surface
        // at a point looked at is flatter than the chord, the cutter reaches
        // in farther than that depth. It is asked exactly there.
        split = split || ReachesBeyond(m, (za + zb) / 2.0) ||
                (quarters && (ReachesBeyond(q1, (3.0 * za + zb) / 4.0) || ReachesBeyond(q3, (za + 3.0 * zb) / 4.0)));
        if (!split) {
            // Each point looked at keeps within its depth: what lies between
            // them is bounded next, and the chord split where it is not.
            const double part = chordReach.WhereToSplit(Point(A.p), Point(B.p));
            if (part < 0.0)
                return;
            const ProjectedPoint cut = DroppedAt(A, B, part);
            const Pos at = list.insert(b, heap.MakeCopy(cut));
            CheckChord(a, at, nullptr, beforeA, &B);
            CheckChord(at, b, nullptr, &A, afterB);
            return;
        }
        const Pos at = list.insert(b, heap.MakeCopy(m));
        CheckChord(a, at, quarters ? &q1 : nullptr, beforeA, &B);
        CheckChord(at, b, quarters ? &q3 : nullptr, &A, afterB);
    }

    // The cutter dropped at the part t of the way from a to b in XY.
    ProjectedPoint DroppedAt(const ProjectedPoint& A, const ProjectedPoint& B, double t) const
    {
        ProjectedPoint q(Point(static_cast<double>(A.p.x) + (static_cast<double>(B.p.x) - A.p.x) * t,
                               static_cast<double>(A.p.y) + (static_cast<double>(B.p.y) - A.p.y) * t, z0));
        target->DropCutter(q, cutter, 0);
        return q;
    }

    // Every chord from first to last; the points just outside, which other
    // jobs may be refining around, come as copies taken beforehand. A cancel
    // ends the job between chords: each is bounded along its whole length,
    // and a job may hold a long pass's worth of them.
    void CheckChords(Pos first, Pos last, const ProjectedPoint* beforeFirst, const ProjectedPoint* afterLast,
                     const std::shared_ptr<bv::progress>& progress)
    {
        const Pos start = first;
        while (first != last) {
            if (progress && progress->IsCancelled())
                return;
            const Pos next = Next(first);
            CheckChord(first, next, nullptr, first == start ? beforeFirst : *Prev(first),
                       next == last ? afterLast : *Next(next));
            first = next;
        }
    }

    // Refines every corner strictly between the two anchors, the one just
    // before last included, so that where one job ends and the next begins
    // does not decide which corners are refined.
    bool RefineRange(Pos first, Pos last, const std::shared_ptr<bv::progress>& progress)
    {
        Pos prev = first, cur = Next(first);
        while (cur != last) {
            if (progress && !progress->Step())
                return false;
            const Pos next = Next(cur);
            RefineCorner(prev, cur, next);
            cur = next;
            prev = Prev(cur);
        }
        return true;
    }
};

} // namespace

bool RefinePointList(const cam::DropCutterTarget* target, PointHeap& heap, ProjectedPointList& list, double tol,
                     bv::cl_cutter cutter, double z0, std::shared_ptr<bv::progress> progress)
{
    if (list.size() < 4) {
        if (progress)
            progress->SetFraction(1.0);
        return true;
    }
    // Halving never ends for a length of zero or less.
    if (!(tol > 0.0) || !std::isfinite(tol))
        throw bv::Exception("RefinePointList() - the refinement length must be positive");
    // The callers sample at the width a cusp of their tolerance leaves, and
    // pass a SampleDivisor-th of that tolerance. Under a round tip the surface
    // bends smoothly between the points a chord is looked at, and a chord may
    // pass below them by the whole tolerance; a flat tip's rim resting on an
    // edge or a corner turns the surface sharply, so that between them a
    // chord may pass up to twice as deep as at them, and half is allowed.
    const double tolerance = tol * GetSampleDivisor();
    const bool roundTip = cutter.HasCorner() && cutter.GetFlatRadius() <= 0.0;
    const double step = cutter.RadiusAtHeight(tolerance);
    const bv::cl_cutter shrunk = bv::ShrunkCutter(cutter, tolerance);
    const ChordReach chordReach(*target, cutter, tolerance, z0);
    ListRefiner r{target, heap, list, tol, cutter, z0, GetRefineMaxSlope(), step * kChordAllowance,
                  roundTip ? tolerance : tolerance / 2.0, !roundTip, !roundTip, step * kQuarterLookFraction, shrunk, tolerance,
                  chordReach};

    for (int k = 0; k < 3; ++k)
        r.SplitSegment(list.begin(), Next(list.begin()));
    for (int k = 0; k < 3; ++k)
        r.SplitSegment(Prev(Prev(list.end())), Prev(list.end()));

    std::vector<Pos> anchors;
    int index = 0;
    for (Pos it = Next(list.begin()); it != list.end(); ++it, ++index)
        if (index % 100 == 0)
            anchors.push_back(it);
    const Pos lastPos = Prev(list.end());
    if (anchors.back() != lastPos)
        anchors.push_back(lastPos);

    if (progress)
        progress->SetSteps(list.size() + static_cast<int>(anchors.size()));

    // Each job refines only between its two anchors; the corners at the
    // anchors themselves wait for the sequential pass below.
    RunParallelFor(
        static_cast<int>(anchors.size()) - 1,
        [&](int i, int j) {
            ListRefiner job = r;
            job.RefineRange(anchors[static_cast<std::size_t>(i)], anchors[static_cast<std::size_t>(j)], progress);
        },
        -1);

    for (const Pos& anchor : anchors) {
        if (progress && !progress->Step())
            break;
        if (Next(anchor) == list.end())
            break;
        r.RefineCorner(Prev(anchor), anchor, Next(anchor));
    }

    // The chords once every corner is refined, each between two anchors
    // (the list's first point standing for the first anchor) by one job.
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
            const std::size_t from = static_cast<std::size_t>(i), to = static_cast<std::size_t>(j);
            job.CheckChords(anchors[from], anchors[to], beforeOf[from], afterOf[to], progress);
        },
        -1);
    if (progress)
        progress->Finish();
    return true;
}

namespace {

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
        if (depth >= 14) {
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

} // namespace

bool RefineFibre(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& fibre, double tol,
                 bv::cl_cutter cutter, double z0, double flatDeviation, double chordTolerance,
                 std::shared_ptr<bv::progress> progress)
{
    std::vector<ProjectedPoint> out;
    out.reserve(fibre.size());
    progress->SetSteps(static_cast<int>(fibre.size()));
    FibreRefiner r{target, out, tol, cutter, z0, flatDeviation, chordTolerance, GetRefineMaxSlope()};
    for (const ProjectedPoint& b : fibre) {
        if (out.empty())
            out.push_back(b);
        else
            r.Segment(b, 0);
        // A long fibre is seconds of probing: a cancel leaves it as it was.
        if (!progress->Step())
            return false;
    }
    progress->MarkDone();
    fibre.swap(out);
    return true;
}
