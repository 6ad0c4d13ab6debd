#pragma once
// The part as the machining library sees it: made fresh from the document's
// model before each calculation, moved into program-zero coordinates, and
// turned into the cutter-location geometry the 3-D operations work on.
#include <memory>
#include <optional>
#include <vector>

struct BoundingBox;
struct CoordFrame;
class CPolyline2d;
class json_value;

namespace bv {
class archive_out;
class archive_in;
class cl_geometry;
class progress;
} // namespace bv

// What a machining target accepts: it calls Visit, without arguments.
class CAMGeometryVisitor {
public:
    virtual ~CAMGeometryVisitor() = default;
    virtual void Visit() = 0;
};

class CAMGeometry {
public:
    virtual ~CAMGeometry() = default;

    virtual bool Save(bv::archive_out& archive) const = 0;
    virtual bool Load(bv::archive_in& archive) = 0;
    virtual std::shared_ptr<CAMGeometry> Clone() const = 0;
    virtual void Transform(const CoordFrame& frame, bool toWorld) = 0;
    virtual void Accept(CAMGeometryVisitor& visitor) = 0;
    virtual void Accept(const std::shared_ptr<CAMGeometryVisitor>& visitor) = 0;
    virtual BoundingBox GetBoundingBox(bool excludeAuxiliary) const = 0;
    // The part's silhouette seen from above at level z, as closed loops.
    std::vector<CPolyline2d> GetOutline(double z) const;
    // The same, traced while `progress` is not cancelled: nothing once it is.
    // A raster of tens of millions of cells takes seconds to draw and trace.
    virtual std::optional<std::vector<CPolyline2d>> TraceOutline(double z, bv::progress& progress) const;
    // Null when the progress was cancelled.
    virtual std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double minSize, double tolerance,
                                                            std::shared_ptr<bv::progress> progress) const = 0;
    virtual json_value ToJSON() const = 0;
};
