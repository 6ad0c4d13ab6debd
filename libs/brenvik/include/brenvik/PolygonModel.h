#pragma once
// The model as triangle meshes: polygon objects in the order they were added,
// the holding supports placed on them, whether it came from a 2-D drawing,
// and a cache of its extents. Supports keep their place when the model is
// moved, turned or scaled; only Transform maps them, and the owner rebuilds
// them when they should follow the part.
#include <memory>
#include <vector>

#include "brenvik/Geometry.h"
#include "brenvik/PolygonSupport.h"
#include "bv/Point.h"

class bvPolygonObject;
class outline_cache;
struct json_deferred;
class json_face_lists;
namespace bv {
class progress;
}

class CPolygonModel2 : public CGeometry {
public:
    CPolygonModel2() = default;
    // A fresh counter and uuid; every object is copied, so the two share none.
    CPolygonModel2(const CPolygonModel2& other);

    bool Is2D() const override { return is2d; }
    void Transform(const CoordFrame& frame, bool toWorld) override;
    std::shared_ptr<CGeometry> Clone() const override;
    bool IsPolygonModel() const override { return true; }
    BoundingBox GetBoundingBox(bool excludeSupports) override;
    BoundingBox GetBoundingBox(CoordFrame frame, bool excludeSupports) override;
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double pointSize, double lineTolerance,
                                                    std::shared_ptr<bv::progress> progress) override;
    // Its outline cache goes with it (a copy of the model starts its own).
    std::shared_ptr<CAMGeometry> MakeCAMGeometry() override;
    // Support records do not count.
    bool IsEmpty() const override { return objects.empty(); }
    json_value ToJSON(double scale) override;
    // The objects that are not support bodies; always true.
    bool CalcExtents(Point& min, Point& max) override;
    bool Translate(const Point& offset) override;
    bool RotateX(const Point& centre, double degrees) override;
    bool RotateY(const Point& centre, double degrees) override;
    bool RotateZ(const Point& centre, double degrees) override;
    // About the line through `centre` along X (0), Y (1) or Z (2), polling the
    // progress's cancel (bv::progress_exception, the model left part turned).
    void Turn(int axis, const Point& centre, double degrees, bv::progress* progress);
    // About the origin.
    bool Scale(double sx, double sy, double sz) override;

    void SetIs2D(bool on) { is2d = on; }
    // After objects were changed in place, so the extents are measured again.
    void InvalidateExtents() { Invalidate(); }

    void AddObject(std::shared_ptr<bvPolygonObject> object);
    int GetObjectCount() const { return static_cast<int>(objects.size()); }
    std::shared_ptr<bvPolygonObject> GetObject(int i) const { return objects[static_cast<std::size_t>(i)]; }
    std::vector<std::shared_ptr<bvPolygonObject>> GetObjects() const { return objects; }
    std::vector<std::shared_ptr<bvPolygonObject>>& GetObjectList() { return objects; }
    // Leaves the change counter alone.
    void RemoveObject(int i);
    void ClearObjects();
    // Erases every support body; leaves the change counter alone.
    void RemoveSupportObjects();
    bool CheckAll();
    unsigned int GetTriangleCount() const;
    // The line through a and b against every triangle: the hits with the
    // smallest and largest parameter along a->b (negative behind a).
    bool IntersectLine(const Point& a, const Point& b, Point& first, Point& last) const;

    int GetSupportCount() const { return static_cast<int>(supports.size()); }
    const PolygonSupport& GetSupport(int i) const { return supports[static_cast<std::size_t>(i)]; }
    // Counts as a change: the caller may edit the record.
    PolygonSupport& GetSupport(int i);
    // Builds the support against this model and box; kept only when that works.
    bool AddSupport(PolygonSupport support, BoundingBox box);
    void RemoveSupport(int i);
    void ClearSupports();
    // Builds every record again, going on after a failure; a record that fails
    // stays with an empty body. True when all were built.
    bool RebuildSupports(BoundingBox box);

    friend bool JsonArchive(json_value& value, int mode, CPolygonModel2& model, json_deferred* deferred,
                            json_face_lists* faces, bv::progress* progress);

private:
    void Invalidate() { extentsValid = false; }

    bool is2d = false;
    Point extentsMin;
    Point extentsMax;
    bool extentsValid = false;
    std::vector<PolygonSupport> supports;
    std::vector<std::shared_ptr<bvPolygonObject>> objects;
    // Shared with every machining target made from this model: its outline
    // is traced once per setup frame, not at every calculation.
    std::shared_ptr<outline_cache> outlineCache;
};

// The job file's "model" entry: mode 1 reads, any other mode writes. A write
// given `deferred` leaves the objects' triangle lists to writers there; a read
// given `faces` takes the lists the parse read there, and polls the
// progress's cancel while it builds the objects' edges.
bool JsonArchive(json_value& value, int mode, CPolygonModel2& model, json_deferred* deferred = nullptr,
                 json_face_lists* faces = nullptr, bv::progress* progress = nullptr);
