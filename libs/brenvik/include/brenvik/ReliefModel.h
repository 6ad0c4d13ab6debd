#pragma once
// A relief: a surface given as a rectangular grid of heights over the XY plane,
// made from a picture. Cell (i, j) is column i, row j (row 0 at the lowest Y);
// its world point is start + (dx * i, dy * j, height). The grid is held by a
// shared handle among the relief, undo records and readers, and is replaced as
// a whole rather than written in place, so a handle once given out never
// changes under its holder.

#include <functional>
#include <memory>
#include <string>

#include "brenvik/Geometry.h"
#include "brenvik/ReliefImage.h"
#include "bv/BoundingBox.h"
#include "bv/Point.h"
#include "bv/ZData.h"
#include "bv/changecount.h"

class bvProgressBar;
class json_number_lists;
struct json_deferred;
class json_value;
namespace undo {
class bvUndo;
}

// One cell: the height above the start point, in millimetres.
using ReliefPoint = float;
using ReliefGrid = CZData<ReliefPoint>;

class bvReliefModel : public CGeometry {
public:
    // The most cells a relief read from a file may have (a 16384 x 8192 picture).
    static constexpr long long kMaxCells = 1LL << 27;

    // A black 100 x 100 picture, a 100 x 100 grid of zeros, pitch 0.01.
    bvReliefModel();
    // New identity, shared picture, own copy of the grid.
    bvReliefModel(const bvReliefModel& other);
    ~bvReliefModel() override;

    // Replaces picture and grid by the picture's heights: the brightest grey is
    // `depth`, the darkest 0 (the other way round with invert). False when the
    // user cancelled; the grid is then all zeros at the new size.
    bool SetImage(ReliefImage image, double pitch, double depth, bool invert, std::shared_ptr<bvProgressBar> progress);

    Point GetPoint(int i, int j) const;
    void GetPoint(int i, int j, Point& p) const;
    double HeightAt(int i, int j) const { return grid->GetData(i, j) + start.z; }
    double GetDx() const { return dx; }
    double GetDy() const { return dy; }
    int GetWidth() const { return grid ? grid->GetWidth() : 0; }
    int GetHeight() const { return grid ? grid->GetHeight() : 0; }
    const Point& GetStart() const { return start; }
    const ReliefImage& GetImage() const { return image; }

    // The surface normal at a cell, not normalised.
    void CalcNormal(int i, int j, Point& normal) const;
    // The bilinear height at a world x, y; false outside the grid's rectangle.
    bool InterpolateHeight(double x, double y, double& z) const;

    std::shared_ptr<ReliefGrid> GetGrid() const { return grid; }
    std::shared_ptr<ReliefGrid> CopyGrid() const;
    // Takes the handle itself when its size matches; false and no change otherwise.
    bool ReplaceGrid(std::shared_ptr<ReliefGrid> newGrid);
    std::shared_ptr<undo::bvUndo> MakeReplaceUndo();

    bool SaveSolid(std::wstring path);
    bool SaveGrid(std::wstring path);
    bool SaveImage(std::wstring path);
    // The grey PNG SaveImage writes, made in memory; false for a relief
    // without cells or a picture that cannot be made, or when `going`, asked
    // all along with the share done, said stop.
    bool EncodeImage(std::string& png, const std::function<bool(double share)>& going = {}) const;

    // CGeometry
    bool Is2D() const override { return false; }
    void Transform(const CoordFrame& frame, bool toWorld) override;
    std::shared_ptr<CGeometry> Clone() const override;
    bool IsPolygonModel() const override { return false; }
    BoundingBox GetBoundingBox(bool excludeSupports) override;
    BoundingBox GetBoundingBox(CoordFrame frame, bool excludeSupports) override;
    // One point with its unit normal per cell, or two triangles per cell for small
    // grids; null when cancelled. pointSize is not used.
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double pointSize, double lineTolerance,
                                                    std::shared_ptr<bv::progress> progress) override;
    // A height map over the same cells.
    std::shared_ptr<CAMGeometry> MakeCAMGeometry() override;
    bool IsEmpty() const override { return grid == nullptr; }
    json_value ToJSON(double scale) override;
    bool CalcExtents(Point& min, Point& max) override;
    bool Translate(const Point& offset) override;
    bool RotateX(const Point& centre, double degrees) override;
    bool RotateY(const Point& centre, double degrees) override;
    bool RotateZ(const Point& centre, double degrees) override;
    bool Scale(double sx, double sy, double sz) override;

private:
    friend bool JsonArchive(json_value& value, int mode, bvReliefModel& relief, json_number_lists* heights,
                            json_deferred* deferred);

    bool BuildHeightMap(double depth, bool invert, const std::shared_ptr<bvProgressBar>& progress);

    ReliefImage image;
    std::shared_ptr<ReliefGrid> grid;
    Point start;
    double dx = 0.01;
    double dy = 0.01;
    Point cachedMin;
    Point cachedMax;
    changecount cacheStamp;
};

// The relief's part of the job file: "image", "relief", "startPoint", "dx", "dy".
// Mode 1 reads, any other mode writes.
// `heights`: the grid's heights the parse read straight from the text, if it did.
// A write given `deferred` leaves the picture and the heights empty in the tree
// and adds writers for their text there; the relief must then outlive the
// writing of the text.
bool JsonArchive(json_value& value, int mode, bvReliefModel& relief, json_number_lists* heights = nullptr,
                 json_deferred* deferred = nullptr);

// The grey picture of a grid: lowest cell black, highest white, grid row 0 the
// bottom picture row; all black when every cell is equal.
ReliefImage MakeHeightImage(const ReliefGrid& grid);
