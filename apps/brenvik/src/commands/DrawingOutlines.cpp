#include "DrawingOutlines.h"

#include "bv/ExtrudePolygons.h"
#include "camlib/DXFReader.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/Translate.h"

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

ExtrusionFit ExtrudeOutlines(const std::vector<CPolyline>& outlines, std::vector<CFace2>& faces, double thickness)
{
    ExtrusionLoad load;
    const std::vector<CFace2> prism = BuildExtrusionFaces(outlines, static_cast<float>(thickness), 0.0f, &load);
    faces.insert(faces.end(), prism.begin(), prism.end());
    return load.fit;
}

std::wstring ExtrusionRefusal(ExtrusionFit fit)
{
    switch (fit) {
    case ExtrusionFit::kTooManyPoints:
        return bv::TranslateFormat("The drawing's outlines have more than {} points, more than a part can have.",
                                   kMaxExtrusionPoints);
    case ExtrusionFit::kTooManyCrossings:
        return bv::TranslateFormat(
            "The drawing's outlines cross one another more than {} times, more than a part can have.",
            kMaxExtrusionCrossings);
    case ExtrusionFit::kFits:
        break;
    }
    return {};
}
