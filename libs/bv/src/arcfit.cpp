/*
 * Finds circular arcs in a polyline, working in XY and using Z only to check that a run is flat.
 * FitArc slides a window along the points, has FitCircle lay a circle through it, extends the run
 * while points still fit and then rejects runs that are too short, too straight or inconsistent in
 * direction. The functions that refine a centre afterwards take the ArcFitResult and read the
 * points from its first to its last again, so they need the same polyline.
 */
#include "bv/arcfit.h"

#include "bv/ArcSweep.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

const Point& P(const CPolyline& polyline, int i)
{
    return polyline.points[static_cast<size_t>(i)];
}

Point2d XY(const Point& p)
{
    return Point2d(p.x, p.y);
}

// Nearest and farthest XY distance from q to points s..e.
void DistanceRange(const CPolyline& polyline, int s, int e, const Point& q, double& nearest, double& farthest)
{
    nearest = std::numeric_limits<double>::max();
    farthest = -std::numeric_limits<double>::max();
    for (int i = s; i <= e; ++i) {
        const double d = P(polyline, i).DistanceXY(q);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
}

// A pair of orders is slope-degenerate when the slope formula cannot solve it.
bool IsSlopeDegenerate(const Point& p1, const Point& p2, const Point& p3)
{
    const double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y;
    const double dx2 = p3.x - p2.x, dy2 = p3.y - p2.y;
    if (std::fabs(dx1) <= 1e-9 && std::fabs(dy2) <= 1e-9)
        return false;  // first chord vertical, second horizontal: solved directly
    // A vertical chord would divide by zero in its slope, and a level first chord has slope 0, by
    // which SolveBySlopes divides.
    return std::fabs(dy1) <= 1e-7 || std::fabs(dy2) <= 1e-7 || std::fabs(dx1) <= 1e-9 || std::fabs(dx2) <= 1e-9;
}

// Intersects the perpendicular bisectors of the chords p1-p2 and p2-p3. For (0,0), (1,1), (2,0)
// the slopes are 1 and -1, which gives x = -4 / -4 = 1, y = 0 and radius 1. Equal slopes mean the
// points lie on one line; then it returns false and leaves the outputs alone.
bool SolveBySlopes(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius)
{
    const double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y;
    const double dx2 = p3.x - p2.x, dy2 = p3.y - p2.y;
    Point c;
    if (DOUBLE_EQ(dx1, 0.0) && DOUBLE_EQ(dy2, 0.0)) {
        // The chords meet at a right angle in p2, so p1-p3 is a diameter and its midpoint the
        // centre.
        c = Point((p2.x + p3.x) / 2.0, (p1.y + p2.y) / 2.0, p1.z);
    } else {
        const double m1 = dy1 / dx1;
        const double m2 = dy2 / dx2;
        if (DOUBLE_EQ(m1, m2))
            return false;
        const double x = (m1 * m2 * (p1.y - p3.y) + m2 * (p1.x + p2.x) - m1 * (p2.x + p3.x)) / (2.0 * (m2 - m1));
        const double y = -(x - (p1.x + p2.x) / 2.0) / m1 + (p1.y + p2.y) / 2.0;
        c = Point(x, y, p1.z);
    }
    centre = c;
    radius = c.DistanceXY(p1);
    return true;
}

// Scores candidates along a line; the smallest spread that qualifies wins, the
// earlier one on ties. Returns false when none qualifies.
template <typename Candidate>
bool BestBySpread(const CPolyline& polyline, const ArcFitResult& result, int from, int to, bool inclusive,
                  double tolerance, Candidate candidate, Point2d& winner)
{
    bool found = false;
    double best = 0.0;
    for (int i = from; i <= to; ++i) {
        const Point2d q = candidate(i);
        const double spread = RadiusSpread(polyline, result.first, result.last, Point(q));
        const bool qualifies = inclusive ? spread <= tolerance : spread < tolerance;
        if (qualifies && (!found || spread < best)) {
            found = true;
            best = spread;
            winner = q;
        }
    }
    return found;
}

bool RefineCentreOnNormal(double tolerance, const CPolyline& polyline, ArcFitResult& result, const Point2d& direction,
                          const Point& anchor)
{
    // The sign of up turns the normal to the left of the direction for a counterclockwise run and
    // to the right otherwise, the side on which the centre lies. Direction (1,0) with ccw gives
    // (0,1).
    const Point up(0.0, 0.0, result.ccw ? -1.0 : 1.0);
    const Point n3 = Point(direction).Cross(up);
    Point2d nrm(n3.x, n3.y);
    if (!nrm.Normalize())
        return false;
    const Point2d a = XY(anchor) + nrm * result.radius;
    Point2d winner;
    // Tries centres in steps of half a tolerance, up to 50 tolerances either side of the point one
    // radius from the anchor.
    if (!BestBySpread(polyline, result, -100, 100, true, tolerance,
                      [&](int i) { return a + nrm * (i * 0.5 * tolerance); }, winner))
        return false;
    result.centre = winner;
    result.radius = winner.Distance(XY(anchor));
    return true;
}

}  // namespace

bool CircleFromThreePoints(const Point& a, const Point& b, const Point& c, Point& centre, double& radius)
{
    const Point* orders[6][3] = {{&a, &b, &c}, {&a, &c, &b}, {&b, &a, &c}, {&b, &c, &a}, {&c, &b, &a}, {&c, &a, &b}};
    // Reordering the points changes the chords but not the circle, so the first order the slope
    // formula can take decides. For (0,0), (1,0), (1,1) that is the fifth, c b a: vertical, then
    // horizontal, centre (0.5, 0.5).
    for (const auto& o : orders) {
        if (!IsSlopeDegenerate(*o[0], *o[1], *o[2]))
            return SolveBySlopes(*o[0], *o[1], *o[2], centre, radius);
    }
    return false;
}

double RadiusSpread(const CPolyline& polyline, int s, int e, const Point& q)
{
    double nearest, farthest;
    DistanceRange(polyline, s, e, q, nearest, farthest);
    return farthest - nearest;
}

// The middle radius keeps the largest deviation smallest, at half the returned spread: distances
// from 9.9 to 10.3 give radius 10.1 and a spread of 0.4, so no point is more than 0.2 off.
double MidRangeRadius(const CPolyline& polyline, int s, int e, const Point& q, double& radius)
{
    double nearest, farthest;
    DistanceRange(polyline, s, e, q, nearest, farthest);
    radius = (nearest + farthest) / 2.0;
    return farthest - nearest;
}

// Searches an 11 by 11 grid around the centre, then repeats around the best point at half the
// width until the levels are used up; at least one level runs. The score adds ten times the
// difference between the two end distances to the spread, which favours circles passing equally
// near both ends. Returns how far the last level moved the centre, whose z becomes 0.
double RefineCentre(const CPolyline& polyline, int s, int e, double halfWidth, Point& centre, int levels)
{
    const Point& ps = P(polyline, s);
    const Point& pe = P(polyline, e);
    for (;;) {
        const Point levelStart = centre;
        const double step = halfWidth / 5.0;
        Point best;
        double bestScore = 0.0;
        bool first = true;
        for (int i = -5; i <= 5; ++i) {
            for (int j = -5; j <= 5; ++j) {
                const Point q(levelStart.x + j * step, levelStart.y + i * step, 0.0);
                const double score =
                    RadiusSpread(polyline, s, e, q) + 10.0 * std::fabs(ps.DistanceXY(q) - pe.DistanceXY(q));
                if (first || score < bestScore) {
                    first = false;
                    bestScore = score;
                    best = q;
                }
            }
        }
        centre = best;
        if (levels - 1 <= 0)
            return levelStart.Distance(centre);
        halfWidth /= 2.0;
        --levels;
    }
}

bool IsZFlat(const CPolyline& polyline, int s, int e, double zTolerance)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    for (int i = s; i <= e; ++i) {
        lo = std::min(lo, P(polyline, i).z);
        hi = std::max(hi, P(polyline, i).z);
    }
    return hi - lo <= zTolerance;
}

bool IsNearlyStraight(const CPolyline& polyline, int s, int e, double tolerance)
{
    const Point2d a = XY(P(polyline, s));
    Point2d b = XY(P(polyline, e));
    if (a.IsIdentical(b))  // a closed run: measure against its middle instead
        b = XY(P(polyline, (s + e) / 2));
    for (int i = s + 1; i <= e - 1; ++i) {
        if (a.ClosestPointOnSegment(b, XY(P(polyline, i))) > tolerance)
            return false;
    }
    return true;
}

// Needs first, last, centre and radius already set in the result, so FitArc calls it after filling
// them in.
void ComputeRmsError(const CPolyline& polyline, ArcFitResult& result)
{
    double sum = 0.0;
    for (int i = result.first; i <= result.last; ++i) {
        const double d = result.centre.Distance(XY(P(polyline, i))) - result.radius;
        sum += d * d;
    }
    result.rmsError = std::sqrt(sum / (result.last - result.first + 1));
}

// Writes centre and radius only on success. FitArc relies on this: when a longer run fails to fit,
// it still holds the last good circle.
bool FitCircle(const CPolyline& polyline, double tolerance, double zTolerance, int s, int e, Point& centre,
               double& radius)
{
    if (!IsZFlat(polyline, s, e, zTolerance))
        return false;
    int m = e;
    // A closed loop's ends coincide; take the point two thirds along instead.
    if (P(polyline, s).IsIdentical(P(polyline, e)) && e - s > 15)
        m = s + (2 * (e - s)) / 3;
    // For a closed loop with s = 0 and e = 30 the three points are 0, 15 and 20.
    const int mid = (s + e) / 2;
    Point c;
    double r = 0.0;
    if (!CircleFromThreePoints(P(polyline, s), P(polyline, mid), P(polyline, m), c, r)) {
        if (e - s < 5 || !CircleFromThreePoints(P(polyline, s), P(polyline, mid), P(polyline, m - 1), c, r))
            return false;
    }
    // Chords longer than the tolerance allows would let the arc leave the path between points.
    const double chordLimit = 2.0 * r * tolerance - tolerance * tolerance + 1e-8;
    // With r = 10 and tolerance 0.1 the squared limit is 1.99, so neighbours may be about 1.41
    // apart; such a chord strays about 0.025 from the arc.
    for (int i = s + 1; i <= e; ++i) {
        if (P(polyline, i - 1).DistanceXYSquared(P(polyline, i)) > chordLimit)
            return false;
    }
    // The three-point circle leaves all the error to the other points. The centre is moved first
    // to even it out, and only then is the radius taken, since it depends on the centre.
    RefineCentre(polyline, s, e, 4.0 * tolerance, c, 3);
    MidRangeRadius(polyline, s, e, c, r);
    for (int i = s; i <= e; ++i) {
        if (std::fabs(P(polyline, i).DistanceXY(c) - r) > tolerance)
            return false;
    }
    centre = c;
    radius = r;
    return true;
}

// Returns the first run at or after start that passes every test; a failed test moves the window
// on by one point. The result is written only on success.
bool FitArc(const ArcFitParams& params, const CPolyline& polyline, int start, ArcFitResult& result)
{
    const int n = static_cast<int>(polyline.points.size());
    const int W = params.window;
    if (W < 3 || start < 0 || start + W - 1 >= n)
        return false;
    const double t = params.tolerance;
    // The direction test needs quarter points inside the run; a window of 3
    // would put them on its ends.
    const int quarter = std::max(1, W / 4);

    for (int s = start; s + W - 1 < n; ++s) {
        int e = s + W - 1;
        Point C;
        double r = 0.0;
        if (!FitCircle(polyline, t, params.zTolerance, s, e, C, r))
            continue;
        if (r > params.maxRadius || r < params.minRadius)
            continue;

        // Tells whether C and r were fitted to exactly the points s to e. A point already close to
        // the circle is taken without fitting, which clears it; any other point needs a new fit
        // over the whole run.
        bool refit = false;
        for (int i = e; i < n; ++i) {
            if (std::fabs(P(polyline, i).DistanceXY(C) - r) < t) {
                e = i;
                refit = false;
            } else if (FitCircle(polyline, t, params.zTolerance, s, i, C, r)) {
                e = i;
                refit = true;
            } else {
                break;
            }
        }

        if (params.minLength > 0.0) {
            double length = 0.0;
            for (int i = s; i < e && length <= params.minLength; ++i)
                length += P(polyline, i).DistanceXY(P(polyline, i + 1));
            if (length < params.minLength)
                continue;
        }
        if (IsNearlyStraight(polyline, s, e, t))
            continue;
        if (!refit && !FitCircle(polyline, t, params.zTolerance, s, e, C, r))
            continue;
        // The circle may have changed since the first radius test, while the run grew or in the
        // fit just above.
        if (r < params.minRadius || r > params.maxRadius)
            continue;

        // The turn from the first point to one a quarter window on must have the same sign as the
        // turn into the last point. With a window of 8 these are points s, s + 2 and e - 2, e,
        // however long the run has grown.
        const Point vS = P(polyline, s) - C;
        const Point vQ1 = P(polyline, s + quarter) - C;
        const Point vQ3 = P(polyline, e - quarter) - C;
        const Point vE = P(polyline, e) - C;
        const bool a = vS.CrossZ(vQ1) > 0.0;
        const bool b = vQ3.CrossZ(vE) > 0.0;
        if (a != b)
            continue;
        // A centre on an end point leaves the direction undefined; it cannot
        // come from a sound fit, so the candidate is dropped.
        if (Point(vS.x, vS.y, 0.0).LengthSquared() == 0.0 || Point(vE.x, vE.y, 0.0).LengthSquared() == 0.0)
            continue;

        double sweep = ArcSweep(vS.x, vS.y, vE.x, vE.y, a);
        // Start and end in the same direction from the centre mean a closed run, so the zero sweep
        // stands for a full turn.
        if (std::fabs(sweep) < 1e-8)
            sweep = a ? kTwoPi : -kTwoPi;
        if (std::fabs(sweep) < params.minSweepDegrees * kTwoPi / 360.0)
            continue;
        // An arc that bulges less than the tolerance from its chord is a line.
        const double c = (r - t) / r;
        // With r = 10 and t = 0.1, c is 0.99 and sweeps below about 0.283 radians, or 16 degrees,
        // are dropped. The range check keeps acos defined for very small radii.
        if (c >= -1.0 && c <= 1.0 && 2.0 * std::acos(c) > std::fabs(sweep))
            continue;

        result.ccw = a;
        result.centre = XY(C);
        result.radius = r;
        result.start = XY(P(polyline, s));
        result.end = XY(P(polyline, e));
        result.sweep = sweep;
        result.first = s;
        result.last = e;
        ComputeRmsError(polyline, result);
        return true;
    }
    return false;
}

bool FitArc(const CPolyline& polyline, int start, int window, double tolerance, ArcFitResult& result, double minRadius,
            double minSweepDegrees, double minLength)
{
    const ArcFitParams params(tolerance, 1e-8, window, minRadius, 1000.0 * minRadius, minLength, minSweepDegrees);
    return FitArc(params, polyline, start, result);
}

// A centre equally far from both ends lies on the perpendicular bisector of their chord. The
// current centre is projected onto that line and the search runs along it, so the radius taken
// from the start also fits the end.
bool RefineCentreOnBisector(double tolerance, const CPolyline& polyline, ArcFitResult& result)
{
    const Point& S = P(polyline, result.first);
    const Point& E = P(polyline, result.last);
    const Point up(0.0, 0.0, result.ccw ? -1.0 : 1.0);
    Point d = (E - S).Cross(up);
    if (!d.Normalize())
        return false;
    const Point M = (S + E) / 2.0;
    Point F;
    double distance = 0.0, t = 0.0;
    if (!M.ProjectOntoLine(M + d, Point(result.centre), distance, &F, t, false))
        return false;
    Point2d winner;
    // One step is a fifth of the tolerance: at 0.01 it is 0.002, and 500 steps reach 1.0 either
    // way.
    const double reach = 100.0 * tolerance / 500.0;
    if (!BestBySpread(polyline, result, -500, 500, false, tolerance,
                      [&](int i) { return XY(F + d * (i * reach)); }, winner))
        return false;
    result.start = XY(S);
    result.end = XY(E);
    result.centre = winner;
    result.radius = result.start.Distance(result.centre);
    return true;
}

// The normals to the two end tangents meet at the centre. They serve as whole lines, so their sign
// does not matter, and the crossing is kept only if the run's spread about it is below the
// tolerance.
bool CentreFromEndTangents(double tolerance, const CPolyline& polyline, ArcFitResult& result, const Point2d& startTangent,
                           const Point2d& endTangent)
{
    const Point up(0.0, 0.0, 1.0);
    Point nS = Point(startTangent).Cross(up);
    Point nE = Point(endTangent).Cross(up);
    nS.z = nE.z = 0.0;
    if (!nS.Normalize() || !nE.Normalize())
        return false;
    const Point S(P(polyline, result.first).x, P(polyline, result.first).y, 0.0);
    const Point E(P(polyline, result.last).x, P(polyline, result.last).y, 0.0);
    Point X;
    if (!S.ClosestPointOfLines(S + nS, E, E + nE, X))
        return false;
    if (!(RadiusSpread(polyline, result.first, result.last, X) < tolerance))
        return false;
    result.start = XY(S);
    result.end = XY(E);
    result.centre = XY(X);
    result.radius = result.start.Distance(result.centre);
    return true;
}

// Expects ccw and radius from an earlier fit. The new circle passes through the last point
// exactly, while the start may be off it by up to the tolerance.
bool RefineCentreOnEndNormal(double tolerance, const CPolyline& polyline, ArcFitResult& result, const Point2d& direction)
{
    if (!RefineCentreOnNormal(tolerance, polyline, result, direction, P(polyline, result.last)))
        return false;
    result.start = XY(P(polyline, result.first));
    return true;
}

// The mirror case: the circle is tied to the first point, and the last one may be off by up to the
// tolerance.
bool RefineCentreOnStartNormal(double tolerance, const CPolyline& polyline, ArcFitResult& result,
                               const Point2d& direction)
{
    if (!RefineCentreOnNormal(tolerance, polyline, result, direction, P(polyline, result.first)))
        return false;
    result.start = XY(P(polyline, result.first));
    return true;
}
