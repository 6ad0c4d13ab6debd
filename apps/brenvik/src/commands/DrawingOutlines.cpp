#include "DrawingOutlines.h"

#include "bv/ExtrudePolygons.h"
#include "camlib/DXFReader.h"
#include "camlib/JoinOpenPolylines.h"

namespace {

constexpr double kBaseTolerance = 0.001;

}  // namespace

double DxfJoinTolerance(bool unitsKnown, double unitScale)
{
    if (!unitsKnown || !(unitScale > 0.0))
        return kBaseTolerance;
    return kBaseTolerance * 25.4 / unitScale;
}

bool LoadDxfOutlines(const std::wstring& path, std::vector<CPolyline>& openOut, std::vector<CPolyline>& closedOut,
                     bool& metric, bool& unitsKnown, DxfLoadDetails* details)
{
    DXFReader reader;
    if (!reader.ReadDxfFile(path))
        return false;
    unitsKnown = reader.UnitsKnown();
    if (unitsKnown)
        metric = reader.IsMetric();
    CollectDrawingOutlines(reader.GetLayers(), DxfJoinTolerance(unitsKnown, reader.GetUnitScale()), closedOut,
                           openOut);
    if (details) {
        details->unitScale = reader.GetUnitScale();
        details->errors = reader.GetErrors();
    }
    return true;
}

void ExtrudeOutlines(const std::vector<CPolyline>& outlines, std::vector<CFace2>& faces, double thickness)
{
    const std::vector<CFace2> prism = BuildExtrusionFaces(outlines, static_cast<float>(thickness), 0.0f);
    faces.insert(faces.end(), prism.begin(), prism.end());
}
