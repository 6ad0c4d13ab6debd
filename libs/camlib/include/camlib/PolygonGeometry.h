#pragma once
// The machining form of a polygon model: each mesh object and each support as
// one welded part. Auxiliary parts (supports, caps) stay out of the outline,
// out of the box when asked, and are flagged in the cutter-location geometry.
#include "bv/ZData.h"
#include "camlib/CAMGeometry.h"

class bvIndexedPolygonObject;
class outline_cache;

class polygon_geometry : public CAMGeometry {
public:
    polygon_geometry() = default;
    // Deep: every part is cloned.
    polygon_geometry(const polygon_geometry& other);

    // The part is shared with the caller.
    void AddPart(std::shared_ptr<bvIndexedPolygonObject> part);
    void AddPartCopy(const std::shared_ptr<bvIndexedPolygonObject>& part);
    int GetPartCount() const { return static_cast<int>(parts.size()); }
    std::shared_ptr<bvIndexedPolygonObject> GetPart(int i) const { return parts[static_cast<std::size_t>(i)]; }
    void RemovePart(int i);
    unsigned GetTriangleCount() const;

    bool Save(bv::archive_out& archive) const override;
    bool Load(bv::archive_in& archive) override;
    std::shared_ptr<CAMGeometry> Clone() const override;
    // Any frame; a rotated frame turns the stored normals with the vertices.
    void Transform(const CoordFrame& frame, bool toWorld) override;
    void Accept(CAMGeometryVisitor& visitor) override;
    void Accept(const std::shared_ptr<CAMGeometryVisitor>& visitor) override;
    BoundingBox GetBoundingBox(bool excludeAuxiliary) const override;
    // The silhouette of the non-auxiliary parts seen from above; z plays no part.
    // Taken from the cache, when one is given and holds these very parts; a
    // trace cut short by a cancel is not kept there.
    std::optional<std::vector<CPolyline2d>> TraceOutline(double z, bv::progress& progress) const override;
    // Where GetOutline keeps what it traced; copies share it.
    void SetOutlineCache(std::shared_ptr<outline_cache> cache) { outlineCache = std::move(cache); }
    // The raster GetOutline traces: the box of the non-auxiliary parts widened
    // by 0.2 in x and y, at most 8000 cells along its longer side, with every
    // such part drawn in.
    dimensioned_data_map<float> MakeOutlineRaster() const;
    // Edges shorter than minSize and triangles whose larger XY extent is below
    // it enter only through their vertices. Null when cancelled, unbuilt.
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double minSize, double tolerance,
                                                    std::shared_ptr<bv::progress> progress) const override;
    json_value ToJSON() const override;

private:
    std::vector<std::shared_ptr<bvIndexedPolygonObject>> parts;
    std::shared_ptr<outline_cache> outlineCache;
};
