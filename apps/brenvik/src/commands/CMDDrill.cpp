/*
 * Leads the user from detected holes to drilling operations in stages: find and measure the holes,
 * confirm them in a list, group them by diameter, review the drills, then save the settings and
 * add the operations. Each stage can end the command, and the job and the saved drill settings are
 * written only after the last dialog is confirmed. The hole list in `request` is the state that
 * the stages hand on.
 */
#include "commands/CMDDrill.h"

#include <memory>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/json.h"
#include "camlib/DrillPlan.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"
#include "camlib/bvOpDrilling.h"
#include "commands/CommandView.h"
#include "commands/DrillSelectionSession.h"
#include "commands/HoleDetection.h"
#include "commands/HoleListSession.h"
#include "commands/HoleMarkers.h"
#include "commands/PolledWorker.h"
#include "commands/ToolpathCommandFlow.h"

namespace {

// Lengths in millimetres, the document's unit.
constexpr double kDrillRoundness = 0.127;
constexpr double kDrillToolSize = 3.175;
constexpr double kDrillTolerance = 0.0508;

HoleMarkerStyle DrillMarkers(double extension)
{
    HoleMarkerStyle style;
    style.segments = 120;
    style.extension = extension;
    style.marker = GLColor(0.49f, 0.49f, 0.49f, 1.0f);
    style.selected = GLColor(0.49f, 0.25f, 0.25f, 1.0f);
    return style;
}

}  // namespace

bool CCMDDrill::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    GuiPlatform* platform = GetPlatform();
    // EditToolpath queues this command with a UUID for existing drilling operations, so such a
    // request ends here with a message.
    if (!ArgumentUuid(args).empty()) {
        platform->MessageBox(bv::Translate("Drill edit not supported"), L"");
        return false;
    }
    // No document, no geometry and geometry of another kind all give null here and end the command
    // without a message.
    const auto model = doc ? std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry()) : nullptr;
    if (!model)
        return false;
    const std::shared_ptr<CJob> job = doc->GetJob();
    if (!job || job->GetSetupCount() == 0) {
        platform->Error(bv::Translate("Job has no setups"));
        return false;
    }
    const std::shared_ptr<CStock> stock = job->GetStock();
    if (!stock) {
        platform->Error(bv::Translate("The job has no stock. Set up the job before drilling."));
        return false;
    }

    markerExtension = 20.0;
    Point lowest, highest;
    model->GetExtents(lowest, highest);
    // Starts from the stock and grows to take in the model, so the guide lines span both: stock
    // from 0 to 20 and a model from -2 to 18 give -2 to 20.
    BoundingBox range = stock->GetBoundingBox();
    range.Extend(lowest);
    range.Extend(highest);
    lineBottomZ = range.min.z;
    lineTopZ = range.max.z;

    HoleListRequest request;
    request.holes = FindModelHoles(*model, kDrillRoundness);
    if (request.holes.empty()) {
        platform->Error(bv::Translate("No holes were detected"));
        return true;
    }
    const HoleMeasuring measuring =
        MeasureModelHolesWithProgress(*model, request.holes, kDrillToolSize, kDrillTolerance, HoleProbeSizes{0.9, 1.1, 254.0});
    if (measuring.end == HoleMeasuringEnd::Failed)
        platform->Error(FailureText(measuring.failure));
    // A cancelled measuring ends the command unfinished, with nothing changed.
    if (measuring.end != HoleMeasuringEnd::Measured)
        return false;

    const bool displayMM = app ? app->GetDisplayMM() : true;
    {
        // The redraw callback refers to these markers, so it must not be called after this block.
        HoleMarkers markers(DrillMarkers(markerExtension), lineTopZ, lineBottomZ);
        request.topZ = highest.z;
        request.displayMM = displayMM;
        request.redraw = [&](const std::vector<hole>& holes, int selected) {
            markers.Draw(holes, selected);
            RedrawCommandView();
        };
        const bool confirmed = RunHoleList(request);
        // Done before the answer is looked at, so the markers leave the view after Cancel too.
        markers.Clear();
        RedrawCommandView();
        if (!confirmed)
            return true;
    }

    std::vector<drill_group> groups = GroupHoleDiameters(request.holes);
    // Put in front because the operations are added in group order: the spot drilling comes before
    // the drills.
    groups.insert(groups.begin(), MakeSpotGroup(request.holes));
    json_value& store = CBrenvik::GetPrefs().SetModified();
    // Fills each group with the settings remembered under its key, so the review opens on them.
    for (drill_group& group : groups)
        ReadDrillSettings(store.Get("drills").Get(DrillSettingsKey(group)), group);

    if (!RunDrillSelection(groups, displayMM))
        return true;

    json_value& saved = store["drills"];
    // The first use, or a value of another type, has no object to hold the keyed settings.
    if (!saved.IsObject())
        saved.SetObject();
    for (const drill_group& group : groups)
        WriteDrillSettings(group, saved[DrillSettingsKey(group)]);

    // A group for which no operation is made is passed over, though its settings have been saved
    // above.
    for (const drill_group& group : groups)
        if (const std::shared_ptr<bvOpDrilling> op = MakeDrillOperation(group))
            job->AddMachineOp(op);
    return true;
}
