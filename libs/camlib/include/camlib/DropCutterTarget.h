#pragma once
// The surface that path points are dropped onto.

class ProjectedPoint;

namespace bv {
class cl_cutter;
}

namespace cam {

class DropCutterTarget {
public:
    DropCutterTarget();
    virtual ~DropCutterTarget() = default;

    // point's x and y are the cutter axis, its z the lowest tip height allowed.
    // Raises z to the highest tip height at which the cutter touches the
    // target; true when anything raised it. A nonzero flag skips flagged
    // primitives. Safe from many threads at once while the target is unchanged.
    virtual bool DropCutter(ProjectedPoint& point, const bv::cl_cutter& cutter, int flag) const = 0;

    // The flat angle in radians and its cosine: a bend whose cosine exceeds
    // it in magnitude is flat enough not to refine.
    double flatAngle;
    double flatCosine;
};

} // namespace cam
