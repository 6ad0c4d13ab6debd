/*
 * Switches a test sets beforehand choose how this target answers a calculation, and the recording
 * fields keep the latest arguments for checking afterwards. Arguments are stored before a failure
 * is thrown, so failing runs can be checked too. Tracing and cutter-location geometry fail by
 * separate switches, so one can break while the other works.
 */
#pragma once
// A machining target for setup tests: it records what the calculation asks of it
// and hands out an empty cutter-location geometry, or throws on request.

#include <memory>
#include <new>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "bv/json.h"
#include "camlib/CAMGeometry.h"
#include "camlib/cl_geometry.h"

class FakeTarget : public CAMGeometry {
public:
    int transformCount = 0;
    CoordFrame lastFrame;
    bool makeGeometry = true;
    bool throwBadAlloc = false;
    // Tracing the outline throws std::bad_alloc (out of the generators' reach).
    bool throwBadAllocTracing = false;
    std::vector<CPolyline2d> outlines;
    // What the calculation asked for.
    mutable int clCalls = 0;
    mutable double toolSize = 0.0;
    mutable double minSize = 0.0;
    mutable double tolerance = 0.0;
    mutable double outlineHeight = 0.0;

    bool Save(bv::archive_out&) const override { return false; }
    bool Load(bv::archive_in&) override { return false; }
    // The copy takes over the switches and the counts so far, then counts on its own: calls made
    // on a clone do not show in the original.
    std::shared_ptr<CAMGeometry> Clone() const override { return std::make_shared<FakeTarget>(*this); }
    void Transform(const CoordFrame& frame, bool toWorld) override
    {
        // Both directions count, but a transform to world leaves lastFrame alone: after a
        // there-and-back pair the count is 2 and lastFrame still holds the first frame.
        ++transformCount;
        if (!toWorld)
            lastFrame = frame;
    }
    void Accept(CAMGeometryVisitor& visitor) override { visitor.Visit(); }
    void Accept(const std::shared_ptr<CAMGeometryVisitor>& visitor) override { visitor->Visit(); }
    BoundingBox GetBoundingBox(bool) const override { return BoundingBox(Point(0, 0, 0), Point(1, 1, 1)); }
    std::optional<std::vector<CPolyline2d>> TraceOutline(double z, bv::progress&) const override
    {
        outlineHeight = z;
        if (throwBadAllocTracing)
            throw std::bad_alloc();
        // With no outlines set, the optional still holds a value, an empty list, rather than
        // nullopt.
        return outlines;
    }
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize_, double minSize_, double tolerance_,
                                                    std::shared_ptr<bv::progress> progress) const override
    {
        ++clCalls;
        toolSize = toolSize_;
        minSize = minSize_;
        tolerance = tolerance_;
        if (throwBadAlloc)
            throw std::bad_alloc();
        if (!makeGeometry)
            return nullptr;
        auto geometry = bv::cl_geometry::Create(GetBoundingBox(false), 1, tolerance_, toolSize_, true);
        geometry->Build(progress);
        return geometry;
    }
    json_value ToJSON() const override { return json_value::Object(); }
};
