#include "commands/HoleDetection.h"

#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"
#include "commands/BusyNotice.h"

std::vector<hole> FindModelHoles(CPolygonModel2& model, double roundness)
{
    std::vector<hole> holes;
    for (const auto& object : model.GetObjects())
        FindHoles(object, holes, roundness);
    return holes;
}

bool MeasureModelHoles(CPolygonModel2& model, std::vector<hole>& holes, double toolSize, double tolerance,
                       const HoleProbeSizes& sizes)
{
    BusyNotice busy("Analyzing Geometry");
    Point lowest, highest;
    model.GetExtents(lowest, highest);
    // Nobody watches this progress: the measuring offers no cancel.
    const auto geometry = model.MakeCLGeometry(toolSize, tolerance, tolerance, bv::progress::Create());
    if (!geometry)
        return false;
    MeasureHoles(*geometry, lowest.z, holes, sizes);
    return true;
}
