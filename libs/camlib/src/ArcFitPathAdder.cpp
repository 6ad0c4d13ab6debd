#include <cmath>

#include "bv/Polyline.h"
#include "bv/arcselect.h"
#include "camlib/PathLinker.h"
#include "camlib/Tuning.h"

namespace {

void AddArc(MoveList& moves, const CPolyline& path, const ArcFitSegment& run, double arcTolerance)
{
    const ArcFitResult& a = run.arc;
    const double z = path.At(run.first).z;
    const Point c(a.centre.x, a.centre.y, z), s(a.start.x, a.start.y, z), e(a.end.x, a.end.y, z);
    if (s.DistanceXY(path.At(run.first)) > 1e-8)
        moves.push_back(MakeMultiLinearMove(Pointf(s)));
    // An arc whose ends meet is written as two halves, or a controller would
    // read a zero-length arc. Only a sweep past a half turn closes: a short
    // arc with ends close together is a short arc.
    if (std::fabs(a.sweep) > M_PI && s.DistanceXY(e) < arcTolerance) {
        const Point opposite = c * 2.0 - s;
        moves.push_back(MakeArcMoveXY(Pointf(s), Pointf(opposite), Pointf(c), a.ccw));
        moves.push_back(MakeArcMoveXY(Pointf(opposite), Pointf(e), Pointf(c), a.ccw));
    } else {
        moves.push_back(MakeArcMoveXY(Pointf(s), Pointf(e), Pointf(c), a.ccw));
    }
}

void AddStraight(MoveList& moves, const CPolyline& path, int first, int last, double lineTolerance)
{
    CPolyline run;
    run.points.assign(path.points.begin() + first, path.points.begin() + last + 1);
    run.Simplify(GetSimplifyToleranceFactor() * lineTolerance);
    if (!run.Empty())
        moves.push_back(MakeMultiLinearMove(run));
}

} // namespace

void AddArcFittedPath(const CPolyline& path, double lineTolerance, double arcTolerance, double epsilon,
                      double cutterRadius, PathLinker* linker)
{
    const int n = path.Size();
    if (n < 2)
        return;
    const ArcFitParams params(arcTolerance, epsilon, GetArcFitWindow(), GetArcFitMinRadiusFactor() * cutterRadius,
                              GetArcFitMaxRadiusFactor() * cutterRadius, GetArcFitMinLengthFactor() * cutterRadius,
                              GetArcFitMinSweepDegrees());
    const std::vector<ArcFitSegment> runs = SelectArcs(path, params);
    bool anyArc = false;
    MoveList moves;
    for (const ArcFitSegment& run : runs) {
        if (run.isArc) {
            AddArc(moves, path, run, arcTolerance);
            anyArc = true;
        } else {
            // The straight run after the last arc begins one point past the
            // arc's end, which the arc already reaches.
            const bool trailing = anyArc && run.last == n - 1;
            AddStraight(moves, path, trailing ? run.first + 1 : run.first, run.last, lineTolerance);
        }
    }
    if (!moves.empty())
        linker->AddPath(moves, path.First(), path.Last());
}

void ArcFitPathAdder::Add(const CPolyline& path)
{
    if (enabled)
        AddArcFittedPath(path, lineTolerance, arcTolerance, epsilon, cutterRadius, linker);
    else
        linker->AddPath(path);
}
