#pragma once
// A machining target for setup tests: it records what the calculation asks of it
// and hands out an empty cutter-location geometry, or throws on request.

#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "bv/CAMGeometry.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "camlib/clGeometry.h"

class FakeTarget : public CAMGeometry {
public:
    int transformCount = 0;
    CoordFrame lastFrame;
    bool makeGeometry = true;
    bool throwBadAlloc = false;
    int clCalls = 0;
    double toolSize = 0.0;
    double minSize = 0.0;
    double tolerance = 0.0;
    std::vector<CPolyline2d> outlines;
    double outlineHeight = 0.0;

    void Transform(const CoordFrame& frame, bool toWorld) override
    {
        ++transformCount;
        if (!toWorld)
            lastFrame = frame;
    }
    std::vector<CPolyline2d> GetOutline(double z) override
    {
        outlineHeight = z;
        return outlines;
    }
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize_, double minSize_, double tolerance_,
                                                    std::shared_ptr<bv::progress>) override
    {
        ++clCalls;
        toolSize = toolSize_;
        minSize = minSize_;
        tolerance = tolerance_;
        if (throwBadAlloc)
            throw std::bad_alloc();
        return makeGeometry ? std::make_shared<bv::cl_geometry>() : nullptr;
    }
};
