#pragma once

#include "bv/Point.h"

class CPolyline;

// Finds runs of polyline points that lie, within a tolerance, on one circular
// arc in the XY plane at one height, so toolpaths can be written as G2/G3.
// All distances are XY distances; z only decides whether a run is flat.

struct ArcFitParams {
    ArcFitParams(double tolerance, double zTolerance, int window, double minRadius, double maxRadius, double minLength,
                 double minSweepDegrees)
        : tolerance(tolerance), window(window), minRadius(minRadius), maxRadius(maxRadius), minLength(minLength),
          minSweepDegrees(minSweepDegrees), zTolerance(zTolerance)
    {
    }

    double tolerance;        // largest deviation of a point from the circle
    int window;              // points of the first run tried at each start; below 3 nothing fits
    double minRadius;        // inclusive
    double maxRadius;        // inclusive
    double minLength;        // XY length of the run along the polyline; 0 or less: no limit
    double minSweepDegrees;
    double zTolerance;       // largest z range of a run
};

// Only a successful FitArc defines the fields besides the three points.
struct ArcFitResult {
    Point2d centre;
    Point2d start;
    Point2d end;
    double radius;
    double sweep;     // radians: positive counter-clockwise, +-2 pi for a full circle
    double rmsError;
    int first;
    int last;
    bool ccw;
};

// The first acceptable arc starting at or after index start.
bool FitArc(const ArcFitParams& params, const CPolyline& polyline, int start, ArcFitResult& result);
// maxRadius = 1000 x minRadius and a z tolerance of 1e-8.
bool FitArc(const CPolyline& polyline, int start, int window, double tolerance, ArcFitResult& result, double minRadius,
            double minSweepDegrees, double minLength);

// The circle through points s..e; centre and radius are written only on success.
bool FitCircle(const CPolyline& polyline, double tolerance, double zTolerance, int s, int e, Point& centre,
               double& radius);
bool CircleFromThreePoints(const Point& a, const Point& b, const Point& c, Point& centre, double& radius);
// Grid search for the centre; returns how far the centre moved in the last level.
double RefineCentre(const CPolyline& polyline, int s, int e, double halfWidth, Point& centre, int levels);
double RadiusSpread(const CPolyline& polyline, int s, int e, const Point& q);
// radius = (nearest + farthest) / 2; returns farthest - nearest.
double MidRangeRadius(const CPolyline& polyline, int s, int e, const Point& q, double& radius);
bool IsZFlat(const CPolyline& polyline, int s, int e, double zTolerance);
bool IsNearlyStraight(const CPolyline& polyline, int s, int e, double tolerance);
void ComputeRmsError(const CPolyline& polyline, ArcFitResult& result);

// Other ways to place the centre of a result whose first, last, ccw, centre
// and radius are set.
bool RefineCentreOnBisector(double tolerance, const CPolyline& polyline, ArcFitResult& result);
bool CentreFromEndTangents(double tolerance, const CPolyline& polyline, ArcFitResult& result, const Point2d& startTangent,
                           const Point2d& endTangent);
bool RefineCentreOnEndNormal(double tolerance, const CPolyline& polyline, ArcFitResult& result, const Point2d& direction);
bool RefineCentreOnStartNormal(double tolerance, const CPolyline& polyline, ArcFitResult& result,
                               const Point2d& direction);
