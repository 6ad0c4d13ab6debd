/*
 * Models a relief as a grid of heights placed in space by an origin `start` and the cell pitches
 * dx and dy. Moving it changes the origin alone, while scaling or replacing the heights swaps in
 * another grid, so holders of the old handle keep their data. The edits call Changed(), and
 * CalcExtents reuses its cached box as long as the change count matches its stamp.
 */
#include "brenvik/ReliefModel.h"

#include <algorithm>

#include "bv/Exception.h"
#include "bv/Matrix.h"

namespace {

constexpr int kDefaultSize = 100;

// The cells lie along x and y with heights along z, so a turned frame cannot be expressed by
// moving the origin.
void RefuseRotation(const CoordFrame& frame)
{
    if (!frame.IsUnrotated())
        throw bv::Exception("bvReliefModel::Transform - only translations allowed");
}

} // namespace

bvReliefModel::bvReliefModel()
    : image(kDefaultSize, kDefaultSize), grid(std::make_shared<ReliefGrid>(kDefaultSize, kDefaultSize, 0.0f))
{
}

// The grid is copied cell for cell, so later height edits on one relief do not reach the other.
// The cached extents are not carried over.
bvReliefModel::bvReliefModel(const bvReliefModel& other)
    : CGeometry(other),
      image(other.image),
      grid(other.grid ? std::make_shared<ReliefGrid>(*other.grid) : nullptr),
      start(other.start),
      dx(other.dx),
      dy(other.dy)
{
}

bvReliefModel::~bvReliefModel() = default;

void bvReliefModel::GetPoint(int i, int j, Point& p) const
{
    if (!grid)
        throw bv::Exception("Invalid Map Data");
    const double h = grid->GetData(i, j);
    p.Set(start.x + dx * i, start.y + dy * j, start.z + h);
}

Point bvReliefModel::GetPoint(int i, int j) const
{
    Point p;
    GetPoint(i, j, p);
    return p;
}

// Sums the normals of the up to four triangles the cell forms with adjacent neighbours, each
// weighted by area; the result is not of unit length. With dx = dy = 1, the right neighbour 1
// higher, the left 1 lower and the others level, an inner cell gets (-4, 0, 4). A grid one cell
// wide or high has no such triangle and gives the zero vector.
void bvReliefModel::CalcNormal(int i, int j, Point& normal) const
{
    const int w = GetWidth(), h = GetHeight();
    const double c = HeightAt(i, j);
    const bool hasL = i > 0, hasR = i < w - 1, hasD = j > 0, hasU = j < h - 1;
    const double L = hasL ? HeightAt(i - 1, j) - c : 0.0;
    const double R = hasR ? HeightAt(i + 1, j) - c : 0.0;
    const double D = hasD ? HeightAt(i, j - 1) - c : 0.0;
    const double U = hasU ? HeightAt(i, j + 1) - c : 0.0;
    const double area = dx * dy;
    normal = Point(0, 0, 0);
    if (hasR && hasU)
        normal += Point(-R * dy, -U * dx, area);
    if (hasL && hasU)
        normal += Point(L * dy, -U * dx, area);
    if (hasL && hasD)
        normal += Point(L * dy, D * dx, area);
    if (hasR && hasD)
        normal += Point(-R * dy, D * dx, area);
}

bool bvReliefModel::InterpolateHeight(double x, double y, double& z) const
{
    const int w = GetWidth(), h = GetHeight();
    // A pitch scaled to nothing leaves no rectangle to look into.
    if (w == 0 || h == 0 || !(dx > 0 && dy > 0))
        return false;
    if (x < start.x || y < start.y || x > start.x + dx * (w - 1) || y > start.y + dy * (h - 1))
        return false;
    const double u = (x - start.x) / dx, v = (y - start.y) / dy;
    // The far edge itself may round to one past the last cell.
    const int i = std::min(static_cast<int>(u), w - 1);
    const int j = std::min(static_cast<int>(v), h - 1);
    const double fu = std::max(0.0, u - i), fv = std::max(0.0, v - j);
    const bool hasI = i + 1 < w, hasJ = j + 1 < h;
    const double h00 = HeightAt(i, j);
    // On the far edges a missing neighbour repeats h00; its fraction there is zero apart from
    // rounding, so the height is unaffected.
    const double h10 = hasI ? HeightAt(i + 1, j) : h00;
    const double h01 = hasJ ? HeightAt(i, j + 1) : h00;
    const double h11 = hasI && hasJ ? HeightAt(i + 1, j + 1) : h00;
    // Blends along y first, then x: with h00 = 0, h01 = 2, h10 = 4, h11 = 6, fu = 0.25 and fv =
    // 0.5, the sides are 1 and 5 and z is 2.
    z = (h00 * (1 - fv) + h01 * fv) * (1 - fu) + (h10 * (1 - fv) + h11 * fv) * fu;
    return true;
}

// Returns an empty grid rather than null when the relief has none, and otherwise a copy the caller
// may edit freely.
std::shared_ptr<ReliefGrid> bvReliefModel::CopyGrid() const
{
    return grid ? std::make_shared<ReliefGrid>(*grid) : std::make_shared<ReliefGrid>();
}

// Takes the handle without copying the cells, so the caller must not go on editing them. A null
// grid or one of another size is refused and leaves the relief as it was.
bool bvReliefModel::ReplaceGrid(std::shared_ptr<ReliefGrid> newGrid)
{
    if (!newGrid || !grid || newGrid->GetWidth() != grid->GetWidth() || newGrid->GetHeight() != grid->GetHeight())
        return false;
    grid = std::move(newGrid);
    Changed();
    return true;
}

void bvReliefModel::Transform(const CoordFrame& frame, bool toWorld)
{
    // Checked before anything is changed, so a refused frame leaves the relief untouched.
    RefuseRotation(frame);
    Changed();
    if (toWorld)
        start += frame.origin;
    else
        start -= frame.origin;
}

std::shared_ptr<CGeometry> bvReliefModel::Clone() const
{
    return std::make_shared<bvReliefModel>(*this);
}

BoundingBox bvReliefModel::GetBoundingBox(bool)
{
    Point min, max;
    GetExtents(min, max);
    return BoundingBox(min, max);
}

BoundingBox bvReliefModel::GetBoundingBox(CoordFrame frame, bool)
{
    RefuseRotation(frame);
    Point min, max;
    GetExtents(min, max);
    return BoundingBox(min - frame.origin, max - frame.origin);
}

bool bvReliefModel::CalcExtents(Point& min, Point& max)
{
    if (cacheStamp == GetChangeCount()) {
        min = cachedMin;
        max = cachedMax;
        return true;
    }
    if (!grid || grid->GetWidth() == 0 || grid->GetHeight() == 0)
        return false;
    const int w = grid->GetWidth(), h = grid->GetHeight();
    double lowest = grid->GetData(0, 0), highest = lowest;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double v = grid->GetData(i, j);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    cachedMin = Point(start.x, start.y, start.z + lowest);
    // The box ends at the last cell's point, hence w - 1 pitches: 100 cells at 0.5 span 49.5.
    cachedMax = Point(start.x + (w - 1) * dx, start.y + (h - 1) * dy, start.z + highest);
    cacheStamp.Snapshot(GetChangeCount());
    min = cachedMin;
    max = cachedMax;
    return true;
}

bool bvReliefModel::Translate(const Point& offset)
{
    Changed();
    start += offset;
    return true;
}

// A relief is a picture seen from above; turning it would need a new grid.
bool bvReliefModel::RotateX(const Point&, double)
{
    throw bv::Exception("bvReliefModel::RotateX() : Cannot rotate a bitmap geometry");
}

bool bvReliefModel::RotateY(const Point&, double)
{
    throw bv::Exception("bvReliefModel::RotateY() : Cannot rotate a bitmap geometry");
}

bool bvReliefModel::RotateZ(const Point&, double)
{
    throw bv::Exception("bvReliefModel::RotateZ() : Cannot rotate a bitmap geometry");
}

// Scales about the centre of the bounding box by scaling from the origin and then shifting it
// back. Three cells at pitch 1 from x = 0 have centre 1; with sx = 2 the box becomes 0 to 4 with
// centre 2, so start.x moves to -1.
bool bvReliefModel::Scale(double sx, double sy, double sz)
{
    if (!grid)
        return false;
    Point min, max;
    GetExtents(min, max);
    const Point c0 = (min + max) / 2.0;
    dx *= sx;
    dy *= sy;
    // Heights are multiplied in place: the handle is replaced so that undo records
    // and readers holding the old grid keep what they had.
    auto scaled = std::make_shared<ReliefGrid>(*grid);
    for (int j = 0; j < scaled->GetHeight(); ++j)
        for (int i = 0; i < scaled->GetWidth(); ++i)
            scaled->SetData(i, j, static_cast<float>(scaled->GetData(i, j) * sz));
    grid = std::move(scaled);
    // Without this the next extents could come from the box cached before scaling.
    Changed();
    GetExtents(min, max);
    const Point c1 = (min + max) / 2.0;
    start -= c1 - c0;
    // Moving the origin outdates the box just computed, so the change is counted again.
    Changed();
    UpdateExtents();
    return true;
}
