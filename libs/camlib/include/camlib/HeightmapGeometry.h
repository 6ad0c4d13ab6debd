#pragma once
// The machining form of a relief: float heights over a regular XY lattice.
// Node (x, y) stands for the world point
// (origin.x + dx * x, origin.y + dy * y, origin.z + height(x, y)).
#include "bv/Point.h"
#include "bv/ZData.h"
#include "camlib/CAMGeometry.h"

class heightmap_geometry : public CAMGeometry {
public:
    // A grid of width x height heights, all 0.
    heightmap_geometry(int width, int height, double dx, double dy, const Point& origin);
    heightmap_geometry(const heightmap_geometry& other) = default;

    void SetHeight(int x, int y, double z);
    Point GetPoint(int x, int y) const;
    // The estimated unit surface normal; false (and (0, 0, 0)) where no pair of
    // neighbours spans a quadrant.
    bool GetNormal(int x, int y, Point& normal) const;

    int GetWidth() const { return heights.GetWidth(); }
    int GetHeight() const { return heights.GetHeight(); }
    double GetDx() const { return dx; }
    double GetDy() const { return dy; }
    Point GetOrigin() const { return origin; }

    bool Save(bv::archive_out& archive) const override;
    bool Load(bv::archive_in& archive) override;
    std::shared_ptr<CAMGeometry> Clone() const override;
    // Translations only: any other frame throws bv::Exception and changes nothing.
    void Transform(const CoordFrame& frame, bool toWorld) override;
    void Accept(CAMGeometryVisitor& visitor) override;
    void Accept(const std::shared_ptr<CAMGeometryVisitor>& visitor) override;
    // x and y reach one full pitch past the last node; z spans the stored
    // heights without the origin's z. The flag is ignored.
    BoundingBox GetBoundingBox(bool excludeAuxiliary) const override;
    // Cells strictly above z are inside.
    std::optional<std::vector<CPolyline2d>> TraceOutline(double z, bv::progress& progress) const override;
    // Points when the grid's shorter side reaches ReliefPointsMinCells, else two
    // triangles per lattice cell. minSize is ignored.
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double minSize, double tolerance,
                                                    std::shared_ptr<bv::progress> progress) const override;
    json_value ToJSON() const override;

private:
    double dx;
    double dy;
    Point origin;
    CZData<float> heights;
};
