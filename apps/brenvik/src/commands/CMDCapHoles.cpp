/*
 * Finds the model's round holes, measures them, lets the user choose in a list and adds the
 * resulting caps to the model as one object. One request carries the holes through all these
 * steps, and its redraw callback keeps the view's markers in step with the list. The model is
 * changed only after the list is confirmed; the paths that leave earlier add nothing.
 */
#include "commands/CMDCapHoles.h"

#include <memory>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "camlib/GuiPlatform.h"
#include "camlib/HoleCaps.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"
#include "commands/CommandView.h"
#include "commands/HoleDetection.h"
#include "commands/HoleListSession.h"
#include "commands/HoleMarkers.h"
#include "commands/PolledWorker.h"

namespace {

// Lengths in millimetres, the document's unit.
constexpr double kRoundness = 0.127;
constexpr double kToolSize = 3.175;
constexpr double kTolerance = 0.0508;

}  // namespace

bool CCMDCapHoles::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const auto model = doc ? std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry()) : nullptr;
    if (!model)
        return false;
    const std::shared_ptr<CJob> job = doc->GetJob();
    const std::shared_ptr<CStock> stock = job ? job->GetStock() : nullptr;
    if (!stock) {
        GetPlatform()->Error(bv::Translate("The job has no stock. Set up the job before capping holes."));
        return false;
    }

    markerExtension = 20.0;
    Point lowest, highest;
    model->GetExtents(lowest, highest);
    // With stock from Z 0 to 20 and a model from -5 to 15 the markers range from -5 to 20.
    BoundingBox range = stock->GetBoundingBox();
    range.Extend(lowest);
    range.Extend(highest);
    markerBottomZ = range.min.z;
    markerTopZ = range.max.z;

    HoleListRequest request;
    request.holes = FindModelHoles(*model, kRoundness);
    if (request.holes.empty()) {
        GetPlatform()->MessageBox(bv::Translate("No holes were detected"), bv::Translate("Error"));
        return true;
    }
    const HoleMeasuring measuring =
        MeasureModelHolesWithProgress(*model, request.holes, kToolSize, kTolerance, HoleProbeSizes{0.95, 1.05, 254.0});
    if (measuring.end == HoleMeasuringEnd::Failed)
        GetPlatform()->Error(FailureText(measuring.failure));
    // A cancelled measuring ends the command unfinished, with nothing changed.
    if (measuring.end != HoleMeasuringEnd::Measured)
        return false;

    HoleMarkerStyle style;
    style.extension = markerExtension;
    HoleMarkers markers(style, markerTopZ, markerBottomZ);
    request.topZ = highest.z;
    request.displayMM = true;  // this list is in millimetres whatever the interface shows
    // Captures the markers by reference, so they must outlive the list session below.
    request.redraw = [&](const std::vector<hole>& holes, int selected) {
        markers.Draw(holes, selected);
        RedrawCommandView();
    };
    const bool confirmed = RunHoleList(request);
    RedrawCommandView();
    if (!confirmed) {
        markers.Clear();
        RedrawCommandView();
        return true;
    }

    std::vector<CFace2> caps = MakeHoleCaps(request.holes);
    // With no caps made, no empty object is added, though the toolpaths are still invalidated.
    if (!caps.empty())
        model->AddObject(std::make_shared<bvPolygonObject>(kPolygonCap, std::move(caps)));
    job->InvalidateToolpaths();
    markers.Clear();
    RedrawCommandView();
    return true;
}
