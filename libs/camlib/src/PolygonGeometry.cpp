#include "camlib/PolygonGeometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <thread>

#include "bv/BoundingBox.h"
#include "bv/ContourTracer.h"
#include "bv/CoverageRows.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/JsonArchive.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/TriangleRasterizer.h"
#include "bv/archive.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/OutlineCache.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"

polygon_geometry::polygon_geometry(const polygon_geometry& other) : CAMGeometry(other), outlineCache(other.outlineCache)
{
    parts.reserve(other.parts.size());
    for (const auto& part : other.parts)
        parts.push_back(part->Clone());
}

void polygon_geometry::AddPart(std::shared_ptr<bvIndexedPolygonObject> part)
{
    parts.push_back(std::move(part));
}

void polygon_geometry::AddPartCopy(const std::shared_ptr<bvIndexedPolygonObject>& part)
{
    parts.push_back(part->Clone());
}

void polygon_geometry::RemovePart(int i)
{
    parts.erase(parts.begin() + i);
}

unsigned polygon_geometry::GetTriangleCount() const
{
    unsigned n = 0;
    for (const auto& part : parts)
        n += part->GetTriangleCount();
    return n;
}

bool polygon_geometry::Save(bv::archive_out& archive) const
{
    archive << static_cast<int32_t>(parts.size());
    for (const auto& part : parts)
        part->Save(archive);
    archive.WriteCRC();
    return archive.good();
}

bool polygon_geometry::Load(bv::archive_in& archive)
{
    int32_t count = 0;
    archive >> count;
    if (!archive.good() || count < 0)
        return false;
    // The count is not trusted for any allocation: each part is read in turn
    // and a short archive fails at the first part it cannot hold. The parts
    // join the geometry only once the whole archive and its checksum are good.
    std::vector<std::shared_ptr<bvIndexedPolygonObject>> loaded;
    for (int32_t i = 0; i < count; ++i) {
        auto part = bvIndexedPolygonObject::Load(archive);
        if (!part)
            return false;
        loaded.push_back(std::move(part));
    }
    if (!archive.CheckCRC() || !archive.good())
        return false;
    parts.insert(parts.end(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
    return true;
}

std::shared_ptr<CAMGeometry> polygon_geometry::Clone() const
{
    return std::make_shared<polygon_geometry>(*this);
}

namespace {

// A rotated frame must turn the normals too: the cutter-location geometry
// takes its contact normals and bucket order from them. The part is rebuilt
// from its mapped triangles, each keeping its own (turned) normal.
std::shared_ptr<bvIndexedPolygonObject> TransformWithNormals(const bvIndexedPolygonObject& part,
                                                              const CoordFrame& frame, bool toWorld)
{
    auto map = [&](const Point& p) { return toWorld ? frame.Transform(p) : frame.InverseTransform(p); };
    const Point zero = map(Point(0, 0, 0));
    std::vector<CFace2> faces;
    faces.reserve(part.GetTriangleCount());
    for (uint32_t i = 0; i < part.GetTriangleCount(); ++i) {
        const CFace2 f = part.GetTriangle(static_cast<int>(i));
        Point n = map(Point(f.normal)) - zero;
        n.Normalize();
        faces.emplace_back(map(Point(f.v[0])), map(Point(f.v[1])), map(Point(f.v[2])), n);
    }
    return BuildIndexedPolygonObject(faces, part.IsAuxiliary());
}

} // namespace

void polygon_geometry::Transform(const CoordFrame& frame, bool toWorld)
{
    for (auto& part : parts) {
        if (frame.IsUnrotated())
            part->Transform(frame, toWorld);
        else
            part = TransformWithNormals(*part, frame, toWorld);
    }
}

void polygon_geometry::Accept(CAMGeometryVisitor& visitor)
{
    visitor.Visit();
}

void polygon_geometry::Accept(const std::shared_ptr<CAMGeometryVisitor>& visitor)
{
    if (visitor)
        visitor->Visit();
}

BoundingBox polygon_geometry::GetBoundingBox(bool excludeAuxiliary) const
{
    BoundingBox box;
    const CoordFrame identity;
    for (const auto& part : parts) {
        if (excludeAuxiliary && part->IsAuxiliary())
            continue;
        box.Extend(part->GetBounds(identity));
    }
    return box;
}

namespace {

// The outline raster's layout: the box of the non-auxiliary parts widened by
// 0.2 in x and y, at most 8000 cells along its longer side.
struct outline_layout {
    Point lo;
    double cell = 1.0;
    int width = 0;
    int height = 0;
};

outline_layout OutlineLayout(BoundingBox box)
{
    box.InflateXY(0.2);
    outline_layout layout;
    layout.lo = box.GetMin();
    const Point size = box.GetSize();
    layout.cell = std::max(size.x, size.y) / 8000.0;
    if (!(layout.cell > 0))
        layout.cell = 1.0;
    layout.width = static_cast<int>(size.x / layout.cell);
    layout.height = static_cast<int>(size.y / layout.cell);
    return layout;
}

void DrawParts(const std::vector<std::shared_ptr<bvIndexedPolygonObject>>& parts, triangle_rasterizer& rasterizer)
{
    for (const auto& part : parts) {
        if (part->IsAuxiliary())
            continue;
        for (uint32_t i = 0; i < part->GetTriangleCount(); ++i) {
            const CFace2 f = part->GetTriangle(static_cast<int>(i));
            rasterizer.RasterizeTriangle(Point(f.v[0]), Point(f.v[1]), Point(f.v[2]));
        }
    }
}

// Bands of rows per worker: a part whose triangles crowd a few rows still
// keeps every worker busy.
constexpr int kBandsPerWorker = 4;

// Draws the parts into rows and finishes them, each band of rows on a
// worker with the triangles that reach it. A row gets the same runs as one
// drawing of every triangle would give it. False when the progress was
// cancelled, the bands left unfinished.
bool DrawInBands(const std::vector<std::shared_ptr<bvIndexedPolygonObject>>& parts, coverage_rows& rows,
                 bv::progress& progress)
{
    const int height = rows.GetHeight();
    if (height <= 0)
        return true;
    const int workers = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    const int bands = std::min(height, kBandsPerWorker * workers);
    const int bandRows = (height + bands - 1) / bands;
    struct Drawn {
        const bvIndexedPolygonObject* part;
        uint32_t index;
    };
    std::vector<std::vector<Drawn>> perBand(static_cast<std::size_t>(bands));
    for (const auto& part : parts) {
        if (part->IsAuxiliary())
            continue;
        for (uint32_t i = 0; i < part->GetTriangleCount(); ++i) {
            const CFace2 f = part->GetTriangle(static_cast<int>(i));
            int low = height, high = -1;
            for (const Pointf& v : f.v) {
                if (!std::isfinite(v.x) || !std::isfinite(v.y))
                    continue;
                int column = 0, row = 0;
                rows.WorldToCell(v.x, v.y, column, row);
                low = std::min(low, row);
                high = std::max(high, row);
            }
            low = std::max(low, 0);
            high = std::min(high, height - 1);
            for (int band = low / bandRows; low <= high && band <= high / bandRows; ++band)
                perBand[static_cast<std::size_t>(band)].push_back({part.get(), i});
        }
    }
    RunParallelFor(
        bands,
        [&](int begin, int end) {
            for (int band = begin; band < end && !progress.IsCancelled(); ++band) {
                triangle_rasterizer rasterizer(&rows);
                rasterizer.LimitRows(band * bandRows, (band + 1) * bandRows);
                for (const Drawn& d : perBand[static_cast<std::size_t>(band)]) {
                    const CFace2 f = d.part->GetTriangle(static_cast<int>(d.index));
                    rasterizer.RasterizeTriangle(Point(f.v[0]), Point(f.v[1]), Point(f.v[2]));
                }
                rows.FinishRows(band * bandRows, (band + 1) * bandRows);
            }
        },
        1);
    return !progress.IsCancelled();
}

} // namespace

dimensioned_data_map<float> polygon_geometry::MakeOutlineRaster() const
{
    const outline_layout layout = OutlineLayout(GetBoundingBox(true));
    dimensioned_data_map<float> map;
    map.Init(layout.lo.x, layout.lo.y, layout.width, layout.height, layout.cell, static_cast<float>(layout.lo.z - 1.0));
    triangle_rasterizer rasterizer(&map);
    DrawParts(parts, rasterizer);
    return map;
}

std::optional<std::vector<CPolyline2d>> polygon_geometry::TraceOutline(double, bv::progress& progress) const
{
    const BoundingBox box = GetBoundingBox(true);
    if (!box.IsValid())
        return std::vector<CPolyline2d>();
    outline_cache::Parts drawn;
    for (const auto& part : parts)
        if (!part->IsAuxiliary())
            drawn.push_back(part);
    if (outlineCache)
        if (auto kept = outlineCache->Find(drawn))
            return std::move(*kept);
    // The raster traced at half a unit below every drawn height, held only as
    // its covered runs: a full raster of 64 million cells would cost far more
    // than the few triangles of a simple part.
    const outline_layout layout = OutlineLayout(box);
    coverage_rows rows(layout.lo.x, layout.lo.y, layout.width, layout.height, layout.cell, box.GetMin().z - 0.5);
    if (!DrawInBands(parts, rows, progress))
        return std::nullopt;
    contour_tracer tracer(&rows);
    if (!tracer.Trace([&] { return progress.IsCancelled(); }))
        return std::nullopt;
    for (CPolyline2d& loop : tracer.loops)
        loop.Simplify(1e-8);
    if (outlineCache)
        outlineCache->Store(drawn, tracer.loops);
    return std::move(tracer.loops);
}

namespace {

// Enters one part; empties cl when the progress is cancelled on the way.
void EnterPart(std::shared_ptr<bv::cl_geometry>& cl, const bvIndexedPolygonObject& part, double minSize,
               const std::shared_ptr<bv::progress>& progress)
{
    if (!cl || progress->IsCancelled())
        return;
    const int flag = part.IsAuxiliary() ? 1 : 0;
    progress->SetSteps(static_cast<int>(part.GetTriangleCount() + part.GetVertexCount()));

    // Corners, edges and facets go to lists of their own, each list made
    // on the workers in the order of the part.
    VertexNormalList vertices;
    part.GetVertexNormals(vertices);
    cl->Reserve(vertices.size(), 0, 0);
    const auto corner = [&](std::size_t i, Point& p, Point& normal) {
        p = Point(vertices[i].position);
        normal = Point(vertices[i].normal);
    };
    if (!cl->AddPoints(vertices.size(), corner, flag, progress)) {
        cl.reset();
        return;
    }
    vertices = {};

    IndexedEdgeList edges;
    part.GetEdges(edges);
    cl->Reserve(0, edges.size(), 0);
    const auto edge = [&](std::size_t i, Point& a, Point& b, Point& normal) {
        a = Point(edges[i].start);
        b = Point(edges[i].end);
        normal = Point(edges[i].normal);
        return !((b - a).Length() < minSize);
    };
    if (!cl->AddLines(edges.size(), edge, flag, progress)) {
        cl.reset();
        return;
    }
    edges = {};

    cl->Reserve(0, 0, part.GetTriangleCount());
    const auto facet = [&](std::size_t i, Point& c0, Point& c1, Point& c2) {
        const CFace2 f = part.GetTriangle(static_cast<int>(i));
        c0 = Point(f.v[0]);
        c1 = Point(f.v[1]);
        c2 = Point(f.v[2]);
        const double ex = std::max({c0.x, c1.x, c2.x}) - std::min({c0.x, c1.x, c2.x});
        const double ey = std::max({c0.y, c1.y, c2.y}) - std::min({c0.y, c1.y, c2.y});
        return std::max(ex, ey) >= minSize;
    };
    cl->AddFacets(part.GetTriangleCount(), facet, flag, progress);
    if (progress->IsCancelled()) {
        cl.reset();
        return;
    }
    progress->Finish();
}

} // namespace

std::shared_ptr<bv::cl_geometry> polygon_geometry::MakeCLGeometry(double toolSize, double minSize, double tolerance,
                                                                  std::shared_ptr<bv::progress> progress) const
{
    if (!progress)
        progress = bv::progress::Create();
    progress->Reset();
    auto perPart = progress->AddChild();
    perPart->CreateChildren(static_cast<int>(parts.size()));
    auto build = progress->AddChild();

    const unsigned triangles = std::min<unsigned>(GetTriangleCount(), std::numeric_limits<int>::max());
    auto cl = bv::cl_geometry::Create(GetBoundingBox(false), static_cast<int>(triangles), tolerance, toolSize, true);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EnterPart(cl, *parts[i], minSize, perPart->GetChild(static_cast<int>(i)));
        if (progress->IsCancelled()) {
            cl.reset();
            progress->Finish();
            return nullptr;
        }
    }
    if (cl && !cl->Build(build))
        cl.reset();  // cancelled: an unbuilt geometry answers nothing
    progress->Finish();
    return cl;
}

json_value polygon_geometry::ToJSON() const
{
    json_value v;
    v["TYPE"].SetString(std::string("polygon"));
    v["BOUNDS"] = ToJson(GetBoundingBox(false));
    return v;
}
