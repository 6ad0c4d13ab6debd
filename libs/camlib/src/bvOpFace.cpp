#include "camlib/bvOpFace.h"

#include <cmath>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/ParallelPocketArea.h"

bvOpFace::bvOpFace() : OpStockPasses(1.0) {}

void bvOpFace::SetParameters(const Parameters& parameters)
{
    feedrate = Dimension::FromMM(parameters.feedrate);
    plungerate = Dimension::FromMM(parameters.plungerate);
    tolerance = Dimension::FromMM(parameters.tolerance);
    rpm = parameters.rpm;
    entryAngle = parameters.entryAngle;
    stepover = parameters.stepover;
    stepdown = parameters.stepdown;
    extraDistance = parameters.extraDistance;
    maxDepth = parameters.maxDepth;
    tool = parameters.tool;
    Invalidate();
}

bvOpFace::Parameters bvOpFace::GetParameters() const
{
    return {feedrate.GetMM(), plungerate.GetMM(), tolerance.GetMM(), rpm,     entryAngle,
            stepover,         stepdown,         extraDistance,     maxDepth, tool};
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
    double distance = extraDistance;
    if (value.Get("extraDistance").GetDouble(distance, true) && std::isfinite(distance))
        extraDistance = distance;
    return true;
}
