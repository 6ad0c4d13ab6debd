#pragma once
// The machining target: the form of the document's model that a setup's
// calculation works on. Only what the calculation asks of it so far.

#include <memory>
#include <vector>

#include "bv/Polyline2d.h"

struct CoordFrame;
namespace bv {
class cl_geometry;
class progress;
}  // namespace bv

class CAMGeometry {
public:
    virtual ~CAMGeometry() = default;

    // Into the frame's coordinates (toWorld false) or back out of them.
    virtual void Transform(const CoordFrame& frame, bool toWorld) = 0;
    // The outline of the geometry cut at the height; none by default.
    virtual std::vector<CPolyline2d> GetOutline(double /*z*/) { return {}; }
    // The cutter-location geometry for tools up to toolSize wide, sampled at
    // minSize; may be empty.
    virtual std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double minSize, double tolerance,
                                                            std::shared_ptr<bv::progress> progress) = 0;
};
