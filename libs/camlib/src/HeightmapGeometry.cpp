/*
 * Holds a relief as a regular grid of float heights, placed by an origin and an x and y pitch.
 * Heights are stored relative to origin.z, so moving the relief changes only the origin and leaves
 * the grid alone. From the grid it derives points and normals, outlines at a given height, and the
 * geometry that cutters are dropped on, built from points or triangles depending on the grid's
 * size. Save and Load exchange the grid through an archive closed by a checksum.
 */
#include "camlib/HeightmapGeometry.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/ContourTracer.h"
#include "bv/Exception.h"
#include "bv/JsonArchive.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "bv/archive.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"

heightmap_geometry::heightmap_geometry(int width, int height, double dx_, double dy_, const Point& origin_)
    : dx(dx_), dy(dy_), origin(origin_), heights(width, height, 0.0f)
{
}

// z is relative to origin.z, which GetPoint adds back, and is kept in single precision.
void heightmap_geometry::SetHeight(int x, int y, double z)
{
    heights.SetData(x, y, static_cast<float>(z));
}

Point heightmap_geometry::GetPoint(int x, int y) const
{
    return Point(origin.x + dx * x, origin.y + dy * y, origin.z + heights.GetData(x, y));
}

// Adds up the normals of the triangles that the node forms with its neighbours, one for each
// quadrant where both neighbours exist: four inside, two on an edge, one at a corner. They are
// summed before normalizing, so larger, steeper triangles weigh more. With unit pitch and a rise
// of 1 per step in x, the sum is (-4, 0, 4), or about (-0.707, 0, 0.707). A grid one node wide has
// no such triangle, and the sum stays zero.
bool heightmap_geometry::GetNormal(int x, int y, Point& normal) const
{
    const double h = heights.GetData(x, y);
    const bool hasL = x > 0, hasR = x + 1 < heights.GetWidth();
    const bool hasD = y > 0, hasU = y + 1 < heights.GetHeight();
    const double L = hasL ? heights.GetData(x - 1, y) - h : 0.0;
    const double R = hasR ? heights.GetData(x + 1, y) - h : 0.0;
    const double D = hasD ? heights.GetData(x, y - 1) - h : 0.0;
    const double U = hasU ? heights.GetData(x, y + 1) - h : 0.0;
    const double area = dx * dy;
    Point n(0, 0, 0);
    if (hasR && hasU)
        n += Point(-R * dy, -U * dx, area);
    if (hasU && hasL)
        n += Point(L * dy, -U * dx, area);
    if (hasL && hasD)
        n += Point(L * dy, D * dx, area);
    if (hasD && hasR)
        n += Point(-R * dy, D * dx, area);
    normal = n;
    return normal.Normalize();
}

// Load reads the same fields in the same order and with the same types, so the two must change
// together.
bool heightmap_geometry::Save(bv::archive_out& archive) const
{
    archive << origin.x << origin.y << origin.z << dx << dy;
    archive << static_cast<int32_t>(heights.GetWidth()) << static_cast<int32_t>(heights.GetHeight());
    for (int y = 0; y < heights.GetHeight(); ++y)
        for (int x = 0; x < heights.GetWidth(); ++x)
            archive << heights.GetData(x, y);
    archive.WriteCRC();
    return archive.good();
}

// Returns false for an archive that is too short or fails its checksum, but throws when the stored
// size differs from this grid's.
bool heightmap_geometry::Load(bv::archive_in& archive)
{
    Point storedOrigin;
    double storedDx = 0, storedDy = 0;
    int32_t width = 0, height = 0;
    archive >> storedOrigin.x >> storedOrigin.y >> storedOrigin.z >> storedDx >> storedDy >> width >> height;
    if (!archive.good())
        return false;
    // The grid keeps its size, so the stored size must be exactly it; checking
    // before the loop keeps a damaged count from spinning over rows that hold
    // nothing, and the bytes left bound it before anything is read.
    if (width != heights.GetWidth() || height != heights.GetHeight())
        throw bv::Exception("heightmap_geometry::Load - stored size " + std::to_string(width) + " x " +
                            std::to_string(height) + " does not match the grid " +
                            std::to_string(heights.GetWidth()) + " x " + std::to_string(heights.GetHeight()));
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Dividing the bytes left avoids an overflow that multiplying the cell count could cause; a 10
    // x 10 grid needs 400 bytes.
    if (cells > archive.Remaining() / sizeof(float))
        return false;
    std::vector<float> stored(cells);
    for (float& z : stored) {
        archive >> z;
        if (!archive.good())
            return false;
    }
    if (!archive.CheckCRC() || !archive.good())
        return false;
    // Nothing changes until the whole archive has been read and checked.
    origin = storedOrigin;
    dx = storedDx;
    dy = storedDy;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            heights.SetData(x, y, stored[static_cast<std::size_t>(y) * width + x]);
    return true;
}

std::shared_ptr<CAMGeometry> heightmap_geometry::Clone() const
{
    return std::make_shared<heightmap_geometry>(*this);
}

// A rotated grid could no longer be described by an origin and two pitches, so a rotation throws
// before anything changes.
void heightmap_geometry::Transform(const CoordFrame& frame, bool toWorld)
{
    if (!frame.IsUnrotated())
        throw bv::Exception("heightmap_geometry::Transform - only translations allowed");
    const Point shift = frame.GetOrigin();
    if (toWorld)
        origin += shift;
    else
        origin -= shift;
}

void heightmap_geometry::Accept(CAMGeometryVisitor& visitor)
{
    visitor.Visit();
}

void heightmap_geometry::Accept(const std::shared_ptr<CAMGeometryVisitor>& visitor)
{
    if (visitor)
        visitor->Visit();
}

BoundingBox heightmap_geometry::GetBoundingBox(bool) const
{
    // Starting from a real cell keeps both limits to heights that occur in the grid; the whole
    // grid is scanned on each call.
    float lowest = heights.GetData(0, 0);
    float highest = lowest;
    for (int y = 0; y < heights.GetHeight(); ++y)
        for (int x = 0; x < heights.GetWidth(); ++x) {
            const float z = heights.GetData(x, y);
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
    return BoundingBox(Point(origin.x, origin.y, lowest),
                       Point(origin.x + heights.GetWidth() * dx, origin.y + heights.GetHeight() * dy, highest));
}

// An empty optional means cancelled, either while copying rows or while tracing; an empty list
// means that no loop was found.
std::optional<std::vector<CPolyline2d>> heightmap_geometry::TraceOutline(double z, bv::progress& progress) const
{
    const BoundingBox box = GetBoundingBox(true);
    const Point lo = box.GetMin();
    dimensioned_data_map<float> map;
    map.Init(lo.x, lo.y, heights.GetWidth(), heights.GetHeight(), dx, static_cast<float>(lo.z - 1.0));
    for (int y = 0; y < heights.GetHeight(); ++y) {
        if (progress.IsCancelled())
            return std::nullopt;
        for (int x = 0; x < heights.GetWidth(); ++x)
            map.SetCell(x, y, heights.GetData(x, y));
    }
    // The map holds heights without origin.z, so the level is shifted to match: z = 5 with
    // origin.z = 2 is traced at 3.
    contour_tracer tracer(&map, z - origin.z);
    if (!tracer.Trace([&] { return progress.IsCancelled(); }))
        return std::nullopt;
    // The raster has square cells of the x pitch; where the y pitch differs
    // (a relief scaled unevenly) the loops are stretched back to it in y, or
    // the machining region would be wrong in y.
    if (dx != dy && dx != 0.0) {
        // With dx 0.5 and dy 1.0, k is 2, and a point 3 above lo.y moves to 6 above it.
        const double k = dy / dx;
        for (CPolyline2d& loop : tracer.loops)
            for (Point2d& p : loop)
                p.y = lo.y + (p.y - lo.y) * k;
    }
    return tracer.loops;
}

// Describes only the type and the bounds; the heights are not included.
json_value heightmap_geometry::ToJSON() const
{
    json_value v;
    v["TYPE"].SetString(std::string("heightmap"));
    v["BOUNDS"] = ToJson(GetBoundingBox(false));
    return v;
}

std::shared_ptr<bv::cl_geometry> heightmap_geometry::MakeCLGeometry(double toolSize, double, double tolerance,
                                                                    std::shared_ptr<bv::progress> progress) const
{
    if (!progress)
        progress = bv::progress::Create();
    const int width = heights.GetWidth(), height = heights.GetHeight();
    const long long nodes = static_cast<long long>(width) * height;
    // The product is taken in long long and capped, since 50000 x 50000 nodes, 2.5 billion, exceed
    // an int.
    const int count = static_cast<int>(std::min<long long>(nodes, std::numeric_limits<int>::max()));
    auto cl = bv::cl_geometry::Create(GetBoundingBox(false), count, tolerance, toolSize, false);
    // The shorter side decides, so a long, narrow strip is still built from triangles.
    const bool asPoints = std::min(width, height) >= GetReliefPointsMinCells();

    progress->CreateChildren(2);
    auto rows = progress->GetChild(0);
    auto build = progress->GetChild(1);
    rows->SetSteps(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (asPoints) {
                Point normal;
                GetNormal(x, y, normal);
                cl->AddPoint(GetPoint(x, y), normal, 0, false);
            } else if (x + 1 < width && y + 1 < height) {
                const Point p00 = GetPoint(x, y), p10 = GetPoint(x + 1, y);
                const Point p01 = GetPoint(x, y + 1), p11 = GetPoint(x + 1, y + 1);
                // The two triangles share the diagonal from p10 to p01, and both run
                // counterclockwise seen from above when the pitches are positive. The last row and
                // column start no cell.
                cl->AddTriangle(p00, p10, p01, 0);
                cl->AddTriangle(p11, p01, p10, 0);
            }
        }
        rows->Step();
    }
    if (cl && !cl->Build(build))
        cl.reset();  // cancelled: an unbuilt geometry answers nothing
    return cl;
}
