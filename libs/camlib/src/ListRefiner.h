#pragma once
// The refinement of a list of projected points, shared by RefinePointList
// (one whole list at once) and the raster runs that refine a chain a band at
// a time: the same corners and chords, looked at between the same anchors,
// give the same points either way. Internal to the library.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "bv/progress.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/PathRefinement.h"
#include "camlib/PointHeap.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "ChordReach.h"
#include "DropAbove.h"
#include "NearDrops.h"

namespace refine_detail {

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

inline Pos Next(Pos p) { return ++p; }
inline Pos Prev(Pos p) { return --p; }

inline double DistXY(const ProjectedPoint& a, const ProjectedPoint& b) { return Point(a.p).DistanceXY(Point(b.p)); }

// Whether two points share their place in plan, as floats. Far from the origin
// a tolerance below the floats' spacing comes down to segments one float step
// long: a point made between their ends falls on one of them, and kept, would
// be a move of no length (or a plunge where the drop was made elsewhere).
inline bool SameXY(const ProjectedPoint& p, const ProjectedPoint& q) { return p.p.x == q.p.x && p.p.y == q.p.y; }

inline ProjectedPoint DroppedMidpoint(const cam::DropCutterTarget* target, const bv::cl_cutter& cutter, double z0,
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
    bool ReachesBeyond(const NearDrops& drops, const ProjectedPoint& p, double z) const
    {
        if (!(static_cast<double>(p.p.z) - z > reach))
            return false;
        ProjectedPoint q(Point(p.p.x, p.p.y, z0));
        drops.DropAbove(q, shrunk, z);
        return q.p.z > z;
    }

    bool SplitSegment(Pos a, Pos b)
    {
        if (Point((*a)->p).DistanceXYSquared(Point((*b)->p)) <= tol * tol)
            return false;
        const ProjectedPoint m = DroppedMidpoint(target, cutter, z0, **a, **b);
        if (SameXY(m, **a) || SameXY(m, **b))
            return false;
        list.insert(b, heap.MakeCopy(m));
        return true;
    }

    // Half of a corner still to be looked at: from p to q, its steepness.
    struct HalfWork {
        Pos p, q;
        double steepness;
    };

    // Half of a corner: a midpoint between p and q, kept when the profile
    // bends there or the segment is steep; then the corner it makes is
    // looked at in turn.
    void RefineHalf(std::vector<HalfWork>& work, const HalfWork& h)
    {
        const ProjectedPoint& P = **h.p;
        const ProjectedPoint& Q = **h.q;
        // Most midpoints rest near the chord: dropped from the tolerance below
        // it, the drop passes over everything lower. One left below is dropped
        // in full.
        bool inFull = true;
        ProjectedPoint m =
            MidpointAbove(NearDrops(*target), P, Q, (static_cast<double>(P.p.z) + Q.p.z) / 2.0 - reach, inFull);
        if (!inFull)
            m = DroppedMidpoint(target, cutter, z0, P, Q);
        const double k = BendCosine(DistXY(P, m), static_cast<double>(m.p.z) - P.p.z, DistXY(m, Q),
                                    static_cast<double>(Q.p.z) - m.p.z);
        // A midpoint held in floats that falls on p or q is no point between
        // them: nothing lies between two neighbouring floats.
        if (SameXY(m, P) || SameXY(m, Q))
            return;
        if (std::fabs(k) < 0.99999999 || h.steepness > slopeLimit) {
            const Pos mid = list.insert(h.q, heap.MakeCopy(m));
            if (DistXY(**mid, Q) > tol)
                PushCornerHalves(work, h.p, mid, h.q);
        }
    }

    // The halves of the corner at b that need looking at, the first on top.
    bool PushCornerHalves(std::vector<HalfWork>& work, Pos a, Pos b, Pos c) const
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
        if (d2 > tol)
            work.push_back({b, c, s2});
        if (d1 > tol)
            work.push_back({a, b, s1});
        return true;
    }

    // The corner at b, and every corner its halves make in turn, depth
    // first, the half toward a before the half toward c. The halves wait on
    // a stack of their own: a steep face halved down to the tolerance nests
    // as deep as its length over the tolerance.
    bool RefineCorner(Pos a, Pos b, Pos c)
    {
        std::vector<HalfWork> work;
        if (!PushCornerHalves(work, a, b, c))
            return false;
        while (!work.empty()) {
            const HalfWork h = work.back();
            work.pop_back();
            RefineHalf(work, h);
        }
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
        // From e toward o, without a point that in floats falls on the one
        // before it or on o.
        const ProjectedPoint* kept[2] = {};
        int count = 0;
        const ProjectedPoint* last = &E;
        for (const ProjectedPoint* q : {&atLo, hi < d ? &atHi : nullptr})
            if (q && !SameXY(*q, *last) && !SameXY(*q, O))
                last = kept[count++] = q;
        if (count == 0)
            return false;
        // In list order: from e toward o when forward, else from o toward e.
        const Pos before = forward ? o : e;
        for (int i = 0; i < count; ++i)
            list.insert(before, heap.MakeCopy(*kept[forward ? i : count - 1 - i]));
        return true;
    }


    // A chord still to be looked at, or, for a run, the chords from a to b
    // between the points a kink's resolution kept, the next from a on;
    // runStart is where the run began.
    struct ChordWork {
        Pos a, b;
        const ProjectedPoint* beforeA;
        const ProjectedPoint* afterB;
        bool hasMid;
        ProjectedPoint mid;
        bool run;
        Pos runStart;
    };

    // A corner's bend says nothing of what lies under the chords either side
    // of it once they are accepted: a ramp may meet a plateau, or a face turn
    // twice, between two samples in line. So every chord is looked at on its
    // own: where the surface at its midpoint or either quarter point stands
    // more than chordDepth above it (square to the chord), the chord is halved
    // and each half looked at again. `mid`, when given, is the chord's
    // midpoint already dropped; `beforeA` and `afterB`, when given, the
    // points just beyond the chord's ends. The parts wait on a stack of their
    // own, the part toward a on top: a chord split near one end time after
    // time nests as deep as its length over the tolerance. `work` is only
    // room, handed in to be used again.
    void CheckChord(std::vector<ChordWork>& work, Pos a, Pos b, const ProjectedPoint* mid,
                    const ProjectedPoint* beforeA, const ProjectedPoint* afterB)
    {
        work.clear();
        work.push_back(Chord(a, b, mid, beforeA, afterB));
        while (!work.empty()) {
            const ChordWork w = work.back();
            work.pop_back();
            if (!w.run) {
                LookAtChord(work, w);
                continue;
            }
            if (w.a == w.b)
                continue;
            // The neighbours are taken only now, once the chords before have
            // inserted theirs (points a check inserts lie before the next).
            const Pos next = Next(w.a);
            ChordWork rest = w;
            rest.a = next;
            work.push_back(rest);
            work.push_back(Chord(w.a, next, nullptr, w.a == w.runStart ? w.beforeA : *Prev(w.a),
                                 next == w.b ? w.afterB : *Next(next)));
        }
    }

    static ChordWork Chord(Pos a, Pos b, const ProjectedPoint* mid, const ProjectedPoint* beforeA,
                           const ProjectedPoint* afterB)
    {
        return {a, b, beforeA, afterB, mid != nullptr, mid ? *mid : ProjectedPoint(), false, a};
    }

    // One chord: accepted, or split with its parts pushed on `work`.
    void LookAtChord(std::vector<ChordWork>& work, const ChordWork& w)
    {
        const Pos a = w.a, b = w.b;
        const ProjectedPoint& A = **a;
        const ProjectedPoint& B = **b;
        const double d = DistXY(A, B);
        if (d <= tol)
            return;
        if (kinks && ((w.beforeA && ResolveKink(a, b, *w.beforeA, true)) ||
                      (w.afterB && ResolveKink(b, a, *w.afterB, false)))) {
            // The chords between the points kept, each looked at with its
            // own neighbours.
            work.push_back({a, b, w.beforeA, w.afterB, false, ProjectedPoint(), true, a});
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
        // Every drop below, but a split's, is made along this chord from no
        // lower than its lower end, by the cutter or by
        // it shrunk by up to the tolerance, through a copy of what lies near
        // the chord. The copy costs about one drop onto the target: a chord
        // looked at only at its midpoint, or not at all, drops there.
        NearDrops drops(*target);
        const int looks = (w.hasMid ? 0 : 1) + (d > quarterLength ? 2 : 0) +
                          (chordReach.LooksAlong(Point(A.p), Point(B.p)) ? 2 : 0);
        if (looks > 1)
            drops.Narrow(Point(A.p), Point(B.p), cutter, reach, std::min(za, zb));
        // The points looked at are dropped from the chord: only a surface
        // higher than the chord splits it or bounds the reach along it, and a
        // drop from there passes over everything lower. A point left below is
        // dropped in full where it joins the list.
        bool mInFull = true, q1InFull = true, q3InFull = true;
        ProjectedPoint m = w.hasMid ? w.mid : MidpointAbove(drops, A, B, (za + zb) / 2.0, mInFull);
        bool split = static_cast<double>(m.p.z) - (za + zb) / 2.0 > depth;
        ProjectedPoint q1, q3;
        bool quarters = false;
        if (!split && d > quarterLength) {
            q1 = MidpointAbove(drops, A, m, (3.0 * za + zb) / 4.0, q1InFull);
            q3 = MidpointAbove(drops, m, B, (za + 3.0 * zb) / 4.0, q3InFull);
            quarters = true;
            split = static_cast<double>(q1.p.z) - (3.0 * za + zb) / 4.0 > depth ||
                    static_cast<double>(q3.p.z) - (za + 3.0 * zb) / 4.0 > depth;
        }
        // Square to the chord is not square to the surface: where the surface
        // at a point looked at is flatter than the chord, the cutter reaches
        // in farther than that depth. It is asked exactly there.
        split = split || ReachesBeyond(drops, m, (za + zb) / 2.0) ||
                (quarters && (ReachesBeyond(drops, q1, (3.0 * za + zb) / 4.0) ||
                              ReachesBeyond(drops, q3, (za + 3.0 * zb) / 4.0)));
        if (!split) {
            // Each point looked at keeps within its depth: what lies between
            // them is bounded next, and the chord split where it is not. The
            // points looked at bound the reach where they stand.
            std::array<ChordReach::Known, 3> known;
            std::size_t count = 0;
            if (quarters)
                known[count++] = KnownReach(A, B, q1, 0.25);
            known[count++] = KnownReach(A, B, m, 0.5);
            if (quarters)
                known[count++] = KnownReach(A, B, q3, 0.75);
            const double part =
                chordReach.WhereToSplit(Point(A.p), Point(B.p), std::span(known.data(), count), &drops);
            if (part < 0.0)
                return;
            SplitChord(work, w, DroppedAt(A, B, part), nullptr, nullptr);
            return;
        }
        if (!mInFull)
            m = DroppedMidpoint(target, cutter, z0, A, B);
        SplitChord(work, w, m, quarters && q1InFull ? &q1 : nullptr, quarters && q3InFull ? &q3 : nullptr);
    }

    // The cutter dropped midway between a and b from no lower than floor;
    // inFull tells whether it came to rest above floor, where its height is a
    // full drop's.
    ProjectedPoint MidpointAbove(const NearDrops& drops, const ProjectedPoint& a, const ProjectedPoint& b,
                                 double floor, bool& inFull) const
    {
        ProjectedPoint q(Point((static_cast<double>(a.p.x) + b.p.x) / 2.0, (static_cast<double>(a.p.y) + b.p.y) / 2.0,
                               z0));
        drops.DropAbove(q, cutter, floor);
        inFull = static_cast<double>(q.p.z) > floor;
        return q;
    }

    // What the cutter dropped in full at q, the part t of the way from A to B
    // in plan as far as floats hold it, says of the reach at that part of the
    // move: held in floats, q may stand off the move by a float step, and
    // the reach changes by no more than the distance.
    static ChordReach::Known KnownReach(const ProjectedPoint& A, const ProjectedPoint& B, const ProjectedPoint& q,
                                        double t)
    {
        const Point a(A.p), b(B.p);
        const Point on = a + (b - a) * t;
        const double off = std::hypot(static_cast<double>(q.p.x) - on.x, static_cast<double>(q.p.y) - on.y);
        return {t, ChordReach::ReachAbove(q.p.z, on.z) + off};
    }

    // Inserts `at` into the chord and pushes its two parts. A point that,
    // held in floats, falls on an end would leave the same chord again: far
    // from the origin a tolerance below the floats' spacing comes down to
    // chords one float step long, with nothing between their ends.
    void SplitChord(std::vector<ChordWork>& work, const ChordWork& w, const ProjectedPoint& at,
                    const ProjectedPoint* midA, const ProjectedPoint* midB)
    {
        const ProjectedPoint& A = **w.a;
        const ProjectedPoint& B = **w.b;
        if (SameXY(at, A) || SameXY(at, B))
            return;
        const Pos cut = list.insert(w.b, heap.MakeCopy(at));
        work.push_back(Chord(cut, w.b, midB, &A, w.afterB));
        work.push_back(Chord(w.a, cut, midA, w.beforeA, &B));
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
        std::vector<ChordWork> work;
        while (first != last) {
            if (progress && progress->IsCancelled())
                return;
            const Pos next = Next(first);
            CheckChord(work, first, next, nullptr, first == start ? beforeFirst : *Prev(first),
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


// Anchors fall on every this many list positions from the second on: the
// corners between two of them are one job, the corners at them wait.
constexpr int kAnchorSpacing = 100;

// Halvings of each end segment before the anchors are placed.
constexpr int kEndSplits = 3;

// What one refinement derives from its tolerance and cutter, made once and
// handed to every job; a job's ListRefiner names the list and heap it works on.
class ListRefinement {
public:
    ListRefinement(const cam::DropCutterTarget* target, double tol, const bv::cl_cutter& cutter, double z0);

    ListRefiner For(ProjectedPointList& list, PointHeap& heap) const;

private:
    const cam::DropCutterTarget* target_;
    double tol_;
    bv::cl_cutter cutter_;
    double z0_;
    double tolerance_;
    bool roundTip_;
    double step_;
    bv::cl_cutter shrunk_;
    ChordReach chordReach_;
};

} // namespace refine_detail
