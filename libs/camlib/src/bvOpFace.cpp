/*
 * Clears the top of the stock with a zig-zag over its bounding rectangle, repeated at each depth.
 * Generate has the raster computed once, flat, and then copies every path to the heights that
 * StockPasses derives from the box and the step-down. A cancel on the way clears the toolpath, so
 * no partial facing remains.
 */
#include "camlib/bvOpFace.h"

#include <cmath>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/ParallelPocketArea.h"
#include "camlib/ToolpathMemory.h"

bvOpFace::bvOpFace() : OpStockPasses(1.0) {}

void bvOpFace::SetParameters(const Parameters& parameters)
{
    extraDistance = parameters.extraDistance;
    TakeBlock(parameters);
}

bvOpFace::Parameters bvOpFace::GetParameters() const
{
    Parameters parameters;
    FillBlock(parameters);
    parameters.extraDistance = extraDistance;
    return parameters;
}

bool bvOpFace::Generate(const BoundingBox& box, const Point&, std::shared_ptr<bv::progress> progress)
{
    if (!StartGenerate())
        return false;
    // Has to come before the line count below, which divides by the step-over.
    RequirePositiveStep(stepover, "step-over");
    const DepthPasses heights = StockPasses(box, stepdown);
    // Every depth repeats the zig-zag over the stock: two points a pass line.
    // Asked before the raster is made, which itself is one depth's worth.
    const double lines = std::floor((box.max.y - box.min.y) / stepover) + 2.0;
    // Example: 100 mm in y at a step-over of 30 gives floor(3.33) + 2 = 5 lines. With 3 depths
    // that is 2 * 5 * 4 = 40 points, the fourth share being the raster itself.
    RequireToolpathMemory(GetDisplayName(), 2.0 * lines * (heights.Count() + 1.0),
                          4.0 * heights.Count());
    CPolyline rectangle;
    // The z of 0 does not last: each pass sets its own height below.
    rectangle.AddPoint(box.min.x, box.min.y, 0).AddPoint(box.max.x, box.min.y, 0);
    rectangle.AddPoint(box.max.x, box.max.y, 0).AddPoint(box.min.x, box.max.y, 0);
    cam::parallel_pocket_area area(std::vector<CPolyline>{rectangle});
    area.spacing = stepover;
    progress->CreateChildren(2);
    area.progress = progress->GetChild(0);
    if (!area.Compute() || progress->IsCancelled()) {
        ClearToolpath();
        return false;
    }
    const std::shared_ptr<bv::progress> passing = progress->GetChild(1);
    const double count = heights.Count();
    for (const CPolyline& path : area.paths) {
        if (path.Size() < 2)
            continue;
        // One path goes down through all its depths before the next path starts.
        for (double i = 0.0; i < count; ++i) {
            if (!passing->SetFraction(i / count) || progress->IsCancelled()) {
                ClearToolpath();
                return false;
            }
            CPolyline pass = path;
            for (Point& p : pass.points)
                p.z = heights.At(i);
            AppendPass(moves, pass);
        }
    }
    progress->Finish();
    MarkCalculated();
    return true;
}

json_value bvOpFace::ToJSON() const
{
    json_value value = json_value::Object();
    WriteStockJSON(value);
    value["extraDistance"].SetDouble(extraDistance);
    return value;
}

bool bvOpFace::FromJSON(const json_value& value)
{
    ReadStockJSON(value);
    ReadFiniteNumber(value, "extraDistance", extraDistance);
    return true;
}
