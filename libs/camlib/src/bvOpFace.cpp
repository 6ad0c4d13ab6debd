#include "camlib/bvOpFace.h"

#include <cmath>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/ParallelPocketArea.h"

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
    RequirePositiveStep(stepover, "step-over");
    const std::vector<double> heights = StockPassHeights(box, stepdown);
    CPolyline rectangle;
    rectangle.AddPoint(box.min.x, box.min.y, 0).AddPoint(box.max.x, box.min.y, 0);
    rectangle.AddPoint(box.max.x, box.max.y, 0).AddPoint(box.min.x, box.max.y, 0);
    cam::parallel_pocket_area area(std::vector<CPolyline>{rectangle});
    area.spacing = stepover;
    area.progress = progress;
    if (!area.Compute()) {
        ClearToolpath();
        return false;
    }
    for (const CPolyline& path : area.paths) {
        if (path.Size() < 2)
            continue;
        for (double z : heights) {
            CPolyline pass = path;
            for (Point& p : pass.points)
                p.z = z;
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
