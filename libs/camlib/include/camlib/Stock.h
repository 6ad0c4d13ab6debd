#pragma once
// The block of raw material a setup machines the part from. Coordinates are in
// the document's unit, millimetres. A stock object never changes once built:
// every transforming operation returns a new stock, and holders replace their
// pointer with it, so the calculation thread can read a stock the GUI replaces.

#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"

class json_value;
struct CFace2;
struct CoordFrame;
struct ProgramZero;

class CStock {
public:
    virtual ~CStock() = default;

    virtual BoundingBox GetBoundingBox() const = 0;
    // The axis-aligned box, in the frame's coordinates, of the block mapped into it.
    virtual BoundingBox GetBoundingBox(const CoordFrame& frame) const = 0;
    virtual std::shared_ptr<CStock> Translated(const Point& offset) const = 0;
    virtual std::shared_ptr<CStock> ScaledAboutCentre(double sx, double sy, double sz) const = 0;
    virtual std::shared_ptr<CStock> Scaled(double sx, double sy, double sz) const = 0;
    // A new stock of this kind filling the box; the receiver plays no part.
    virtual std::shared_ptr<CStock> FromBox(const BoundingBox& box) const = 0;
    virtual std::shared_ptr<CStock> CentredOn(const BoundingBox& box) const = 0;
    // Moved along Z only, so that its bottom lies gap below the bottom of the box.
    virtual std::shared_ptr<CStock> PlacedBelow(const BoundingBox& box, double gap) const = 0;
    // The block line of the cutter-location data, numbers converted between the codes.
    virtual std::string Description(const CoordFrame& frame, int fromUnit, int toUnit) const = 0;
    virtual std::string Description() const = 0;
    // True when the whole stock, seen in the program-zero frame, lies below z.
    virtual bool IsBelow(double z, const ProgramZero& programZero) const = 0;
    virtual json_value ToJSON(int unit) const = 0;
    virtual bool IsEqual(const std::shared_ptr<CStock>& other) const = 0;
    // The surface as triangles mapped into the frame, normals pointing out.
    virtual std::vector<CFace2> GetTriangles(const CoordFrame& frame) const = 0;
};

// An axis-aligned block between two corners, min <= max on every axis. A block may
// be flat on an axis; it then has no triangles and an empty box.
class CRectStock : public CStock {
public:
    Point min;
    Point max;

    // A box not valid on all three axes gives the block (0, 0, 0)-(0, 0, 0).
    explicit CRectStock(const BoundingBox& box);

    BoundingBox GetBoundingBox() const override;
    BoundingBox GetBoundingBox(const CoordFrame& frame) const override;
    std::shared_ptr<CStock> Translated(const Point& offset) const override;
    std::shared_ptr<CStock> ScaledAboutCentre(double sx, double sy, double sz) const override;
    std::shared_ptr<CStock> Scaled(double sx, double sy, double sz) const override;
    std::shared_ptr<CStock> FromBox(const BoundingBox& box) const override;
    std::shared_ptr<CStock> CentredOn(const BoundingBox& box) const override;
    std::shared_ptr<CStock> PlacedBelow(const BoundingBox& box, double gap) const override;
    // "STOCK/BLOCK, sx, sy, sz, -px, -py, -pz": the sizes, then the frame origin
    // measured from the block's minimum corner. Only the two corners are mapped,
    // so a rotated frame needs a block made from GetBoundingBox(frame) instead.
    std::string Description(const CoordFrame& frame, int fromUnit, int toUnit) const override;
    std::string Description() const override;  // always throws bv::Exception
    bool IsBelow(double z, const ProgramZero& programZero) const override;
    // {"MIN", "MAX", "UNITS_MM"} with the corners in the unit of the code given.
    json_value ToJSON(int unit) const override;
    bool IsEqual(const std::shared_ptr<CStock>& other) const override;
    // 12 triangles, two per face, faces in the order top, bottom, -X, +X, -Y, +Y.
    std::vector<CFace2> GetTriangles(const CoordFrame& frame) const override;

    Point GetCentre() const { return (min + max) / 2.0; }
    void CentreAt(const Point& p);  // keeps the size
    // min.z outside the rectangle in XY, max.z inside or on its border.
    double GetTopAt(double x, double y) const;
    void SortCorners();
};

// The block spanning two points in any order.
std::shared_ptr<CStock> MakeRectStock(const Point& a, const Point& b);
