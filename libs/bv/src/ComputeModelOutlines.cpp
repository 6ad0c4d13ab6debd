/*
 * Draws the triangles of all objects that are not supports into rows of covered cells, seen from
 * above, and traces the borders of the covered area into loops. The objects' common bounds fix the
 * grid, so they are gathered before anything is drawn. A cancelled run returns an empty list.
 */
#include "bv/ContourTracer.h"
#include "bv/CoverageRows.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/TriangleRasterizer.h"
#include "bv/ZData.h"
#include "bv/progress.h"

namespace {

// Triangles drawn between two looks at the progress: a few milliseconds.
constexpr std::size_t kOutlineTrianglesPerReport = 1 << 14;

}  // namespace

std::vector<CPolyline2d> ComputeModelOutlines(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                                              int divisions, bv::progress* progress)
{
    BoundingBox box;
    for (const auto& object : objects)
        if (object && !object->IsSupport())
            box.Extend(object->GetBounds());
    if (box.IsValid()) {
        box.min.x -= 0.2;
        box.min.y -= 0.2;
        box.max.x += 0.2;
        box.max.y += 0.2;
    }
    const Point size = box.IsValid() ? box.GetSize() : Point();
    double cell = std::max(size.x, size.y) / divisions;
    // Written as a negation so that a NaN is caught as well as zero.
    if (!(cell > 0))
        cell = 1;
    // Only the covered runs of each row are kept: a full raster at this
    // resolution is 64 million cells, most of them empty around a small part.
    coverage_rows rows(box.min.x, box.min.y, static_cast<int>(size.x / cell), static_cast<int>(size.y / cell), cell,
                       box.min.z - 0.5);
    triangle_rasterizer rasterizer(&rows);
    std::size_t total = 0;
    for (const auto& object : objects)
        if (object && !object->IsSupport())
            total += object->Triangles().size();
    std::size_t drawn = 0;
    for (const auto& object : objects)
        if (object && !object->IsSupport())
            for (const CFace2& f : object->Triangles()) {
                rasterizer.RasterizeTriangle(f.v[0], f.v[1], f.v[2]);
                if (++drawn % kOutlineTrianglesPerReport == 0 && progress &&
                    !progress->SetFraction(0.95 * static_cast<double>(drawn) / static_cast<double>(total)))
                    return {};
            }
    // Fewer than 16384 triangles never reach the report in the loop, so a cancel is looked for
    // once more before tracing.
    if (progress && progress->IsCancelled())
        return {};

    // Sorts and merges each row's runs; the tracer finds cells by binary search in them, so this
    // must come first.
    rows.Finish();
    contour_tracer tracer(&rows);
    tracer.Trace();
    for (CPolyline2d& loop : tracer.loops)
        loop.Simplify(1e-8);
    // A member of a local is not moved on its own; without the move the loops would be copied.
    return std::move(tracer.loops);
}
