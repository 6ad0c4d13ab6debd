#pragma once

#include "bv/Point.h"

namespace bv {

class cl_object;
class cl_obj_point;
class cl_line;
class cl_triangle;

// Where a line comes nearest to the cutter axis in XY (see ClosestApproachToAxis).
struct AxisApproach {
    double t = 0.0; // line parameter, not clamped to the segment
    Point q;        // the line's point at t, relative to the axis
    double a = 0.0; // XY distance of q from the axis
};

// The shape of a milling cutter as a profile of revolution about a vertical
// axis, measured from the tip: a flat disc, a corner arc, a taper cone up to
// the top of the flutes, then the shaft. Flat, ball and bull-nose cutters and
// the tapered form of each (a V-cutter is a tapered flat with tip radius 0).
//
// The contact routines raise a location's z (the tip height) to the lowest
// height at which the cutter, its axis at the location's x and y, no longer
// penetrates a primitive. They only read the cutter and the primitive, so any
// number of threads may use one cutter and one set of primitives at once.
class cl_cutter {
public:
    // Placeholder for members that are assigned a built cutter later.
    cl_cutter();
    // Lengths in the unit of the model. offset is the stock to leave: the
    // profile is expected to have been grown by it already, and it is added to
    // every contact height so that the tip reported is the real cutter's.
    cl_cutter(double topRadius, double radius, double cornerRadius, double fluteLength, double shaftRadius,
              double offset);

    // The search radius around the axis: the wider of taper top and shaft.
    double GetMaxRadius() const { return shaftRadius_ > topRadius_ ? shaftRadius_ : topRadius_; }
    // The radius at the top of the flutes.
    double GetRadius() const { return topRadius_; }
    double GetTipRadius() const { return flatRadius_ + cornerRadius_; }
    double GetOffset() const { return offset_; }

    double GetShaftRadius() const { return shaftRadius_; }
    double GetCornerRadius() const { return cornerRadius_; }
    double GetFluteLength() const { return fluteLength_; }
    double GetFlatRadius() const { return flatRadius_; }
    double GetTangentRadius() const { return tangentRadius_; }
    double GetConeHeight() const { return coneHeight_; }
    double GetTangentHeight() const { return tangentHeight_; }
    bool IsTapered() const { return tapered_; }
    bool HasCorner() const { return hasCorner_; }

    // Exact comparison of every field: a net built for one cutter is reused
    // only for exactly the same cutter.
    bool IsEqual(const cl_cutter& other) const;

    // The FULL horizontal width across the cutter (a diameter, not a radius)
    // at height h above the tip, for deriving sampling distances from a cusp
    // height. Callers use the value as it stands in their own formulas and
    // must neither halve nor double it. h <= 0 counts as 0.001.
    double RadiusAtHeight(double h) const;

    // Contact kernel. location's x and y are the axis, its z the current tip
    // height, raised in place; normal (may be null) receives the surface
    // normal of the contact.
    // 0: not raised; 1 raised by a point, 2 by a segment, 3 by a triangle.
    int DropOnObject(Point& location, const cl_object& primitive, Pointf* normal) const;
    bool DropOnPoint(Point& location, const Point& p) const;
    bool DropOnSegment(Point& location, const cl_line& segment, Pointf* normal) const;
    // The spherical corner of a ball or tapered ball against a sloped segment
    // whose nearest approach to the axis is given.
    bool DropBallOnSegment(Point& location, const cl_line& segment, const AxisApproach& approach,
                           Pointf* normal) const;
    bool DropOnTriangle(Point& location, const cl_triangle& triangle, Pointf* normal) const;
    // Drop onto a temporary primitive; no normal is reported. A segment of
    // zero length gives false.
    bool DropOnSegmentPoints(Point& location, const Point& a, const Point& b, double tolerance) const;
    bool DropOnTrianglePoints(Point& location, const Point& a, const Point& b, const Point& c) const;

private:
    double shaftRadius_;
    double topRadius_;
    double cornerRadius_;
    double cornerRadiusSq_;
    double fluteLength_;
    double offset_;
    double flatRadius_;
    double tangentRadius_;
    double coneHeight_;
    double tangentHeight_;
    bool tapered_;
    bool hasCorner_;
};

// Width of a circle of radius r at height h above its lowest point.
double ChordWidth(double h, double r);

// Radius of a tapered cutter (tip radius R, corner radius C, taper angle A in
// degrees from the axis) at height H above its tip, and the height at which it
// reaches radius r. The two are inverses of each other. Angles outside
// [0, 90) give 0, as does a taper angle of 0 for the height.
double TaperRadiusAtHeight(double cornerRadius, double radius, double taperAngleDegrees, double height);
double TaperHeightAtRadius(double cornerRadius, double radius, double taperAngleDegrees, double r);

// Grows a cutter's radii by a stock-to-leave offset; a flat end mill gains a
// corner radius equal to the offset. Always true.
bool OffsetCutterRadii(double& topRadius, double& radius, double& cornerRadius, double offset);

// A cutter from tool dimensions in the model's unit: the taper is cut off
// where it reaches the shaft, a positive offset grows the radii, and a flute
// length <= 0 becomes twice the tip radius.
cl_cutter MakeCutterFromValues(double radius, double cornerRadius, double fluteLength, double taperAngleDegrees,
                               double shaftRadius, double offset);

// The cutter with its profile moved in by `by` all round, about the same
// centre, its tips reported as the given cutter's: dropped at some XY it
// comes to rest above a height exactly where the given cutter, its tip at
// that height there, reaches into the model by more than `by`.
cl_cutter ShrunkCutter(const cl_cutter& cutter, double by);

} // namespace bv
