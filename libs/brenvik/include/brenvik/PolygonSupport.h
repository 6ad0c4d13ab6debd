#pragma once
// One holding bar placed on a polygon model: a tube of elliptic cross-section
// between two points, closed at its start and open at its end. Its triangles
// take part in the model's box, its cutter-location geometry (flagged) and its
// machining target (auxiliary).
#include <memory>
#include <vector>

#include "bv/Point.h"
#include "bv/Primitives.h"

struct BoundingBox;
struct CoordFrame;
class json_value;
class CPolygonModel2;
class bvIndexedPolygonObject;

namespace bv {
class cl_geometry;
}

class PolygonSupport {
public:
    PolygonSupport() = default;

    // A support running from start to end.
    void SetFixed(const Point& start, const Point& end);
    // A support from a picked point towards a side of the box given to Build:
    // along X when horizontal, else Y; towards the larger coordinate when maxDir.
    void SetFromPoint(const Point& ref, bool maxDir);
    void SetHorizontal(bool on) { horizontal = on; }
    void SetSize(double w, double h)
    {
        width = w;
        height = h;
    }

    double GetWidth() const { return width; }
    double GetHeight() const { return height; }
    Point GetStart() const { return start; }
    Point GetEnd() const { return end; }
    Point GetRef() const { return ref; }
    bool IsHorizontal() const { return horizontal; }
    bool IsFixed() const { return fixed_; }
    bool IsMaxDir() const { return maxDir; }
    bool HasTriangles() const { return !triangles.empty(); }
    const std::vector<CFace2>& GetTriangles() const { return triangles; }

    // Builds the body against the model and box; false, with an empty body,
    // when the support cannot be placed.
    bool Build(CPolygonModel2& model, BoundingBox box);
    BoundingBox GetBounds() const;
    BoundingBox GetBoundsInFrame(CoordFrame frame) const;
    // The body only; the points stay where they are.
    void Transform(const CoordFrame& frame, bool toWorld);
    void AddToCLGeometry(const std::shared_ptr<bv::cl_geometry>& cl) const;
    std::shared_ptr<bvIndexedPolygonObject> ToIndexed() const;

    friend bool JsonArchive(json_value& value, int mode, PolygonSupport& support);

private:
    bool PlaceFromPoint(CPolygonModel2& model, const BoundingBox& box);
    void BuildTube();

    std::vector<CFace2> triangles;
    bool maxDir = false;
    bool horizontal = true;
    bool fixed_ = false;
    double width = 0.1;
    double height = 0.1;
    Point start;
    Point end;
    Point ref;
};

bool JsonArchive(json_value& value, int mode, PolygonSupport& support);
