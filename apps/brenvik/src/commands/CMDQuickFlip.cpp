/*
 * Sets up a job for machining a polygon model from two sides, with a top and a bottom setup that
 * each get a stock, a program zero and a depth. Run checks the model and the job, asks for the
 * stock size and then for the operation values, and only then changes the job. LayOutQuickFlip
 * turns the confirmed values into both stocks, and the facing and edge passes are found or added
 * in the top setup alone. On a job that is already a quick-flip job, the operations page starts
 * from values read back from its stocks and operations.
 */
#include "CMDQuickFlip.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "FlipPageValues.h"
#include "MainFrame.h"
#include "QuickFlipLayout.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "../TrText.h"

namespace {

constexpr double kQuickFlipMarginMM = 5.0;

bool RefuseFlip(const char* message)
{
    GetPlatform()->MessageBox(Tr(message), Tr("Error"));
    return false;
}

// Gives the first operation of the type in the setup's order, or null when the setup is null or
// has none; later ones of the same type are not looked at.
template <class Op>
std::shared_ptr<Op> FindOp(const std::shared_ptr<cam_setup>& setup)
{
    if (!setup)
        return nullptr;
    for (const auto& op : setup->GetOps())
        if (auto found = std::dynamic_pointer_cast<Op>(op))
            return found;
    return nullptr;
}

// The operations page's values for a job that is not a quick-flip job yet:
// 2 mm or 0.08 in for the three small lengths, 8 mm or 0.375 in deep edges.
FlipOpValues DefaultPageValues(bool displayMM)
{
    FlipOpValues values;
    values.displayMM = displayMM;
    // Lengths are held in millimetres whichever unit is shown: 0.08 in becomes 2.032 mm and 0.375
    // in becomes 9.525 mm.
    values.faceDepth = values.edgeDistance = values.geometryOffset = displayMM ? 2.0 : 0.08 * 25.4;
    values.edgeDepth = displayMM ? 8.0 : 0.375 * 25.4;
    values.faceEnabled = values.edgeEnabled = true;
    return values;
}

// Starting from what the job holds, so a second run shows the values entered before.
FlipOpValues RerunPageValues(bool displayMM, const BoundingBox& part, const BoundingBox& centredTop,
                             const std::vector<std::shared_ptr<cam_setup>>& setups)
{
    FlipOpValues values = DefaultPageValues(displayMM);
    // Needs two setups that each have a stock, which Run has made sure of for a rerun.
    const QuickFlipSettings derived = RerunSettings(part, centredTop, setups[0]->GetStock()->GetBoundingBox(),
                                                    setups[1]->GetStock()->GetBoundingBox());
    values.edgeDistance = derived.edgeDistance;
    values.geometryOffset = derived.geometryOffset;
    values.faceDepth = derived.faceDepth;
    const auto face = FindFaceOp(setups[0]);
    const auto edge = FindStockEdgePrepOp(setups[0]);
    if (edge)
        values.edgeDepth = edge->GetSettings().maxDepth;
    // A pass switched off on the page stays in the job, switched off: the page
    // shows it off again, so confirming it unchanged does not switch it on.
    values.faceEnabled = face && face->IsEnabled();
    values.edgeEnabled = edge && edge->IsEnabled();
    values.faceTool = face ? face->GetTool() : nullptr;
    values.edgeTool = edge ? edge->GetTool() : nullptr;
    return values;
}

QuickFlipSettings SettingsOf(const FlipOpValues& values)
{
    QuickFlipSettings settings;
    settings.faceDepth = values.faceDepth;
    settings.edgeDistance = values.edgeDistance;
    settings.edgeDepth = values.edgeDepth;
    settings.geometryOffset = values.geometryOffset;
    return settings;
}

// The page again until its values leave a bottom stock, or Cancel.
bool AskOperations(FlipOpValues& values, const Point& stockSize)
{
    // The same values go into each round, so the page after a refusal starts from the entries that
    // were refused.
    for (;;) {
        if (!RunFlipOpPage(values))
            return false;
        const auto problem = QuickFlipProblem(stockSize, SettingsOf(values));
        if (!problem)
            return true;
        GetPlatform()->MessageBox(*problem, Tr("Error"));
    }
}

void UpdateFacing(const std::shared_ptr<cam_setup>& top, const FlipOpValues& values, const MachineDefinition& machine,
                  const MaterialDefinition& material)
{
    // An existing pass is updated in place, so running the command again does not add a second
    // one.
    std::shared_ptr<bvOpFace> face = FindFaceOp(top);
    if (!face) {
        face = std::make_shared<bvOpFace>();
        top->AddOp(face);
    }
    // With no tool chosen the pass keeps the one it has.
    if (values.faceTool)
        face->SetTool(values.faceTool);
    face->SetMaxDepth(values.faceDepth);
    face->ApplyFeedsAndSpeeds(machine, material);
    // A pass switched off is still added and filled in, which lets a later run read its tool and
    // state back.
    face->SetEnabled(values.faceEnabled);
}

void UpdateEdges(const std::shared_ptr<cam_setup>& top, const FlipOpValues& values, const QuickFlipLayout& layout,
                 const MachineDefinition& machine, const MaterialDefinition& material)
{
    std::shared_ptr<bvOpStockEdgePrep> edge = FindStockEdgePrepOp(top);
    if (!edge) {
        edge = std::make_shared<bvOpStockEdgePrep>();
        top->AddOp(edge);
    }
    edge->SetMaxDepth(values.edgeDepth);
    if (values.edgeTool)
        edge->SetTool(values.edgeTool);
    // The margin on each side is half of what the top stock has over the bottom one: 120 mm
    // against 100 mm in x gives 10 mm.
    const Point t = layout.top.GetSize(), b = layout.bottom.GetSize();
    edge->SetMargins((t.x - b.x) / 2.0, (t.y - b.y) / 2.0);
    edge->ApplyFeedsAndSpeeds(machine, material);
    edge->SetEnabled(values.edgeEnabled);
}

}  // namespace

std::shared_ptr<bvOpFace> FindFaceOp(const std::shared_ptr<cam_setup>& setup) { return FindOp<bvOpFace>(setup); }

std::shared_ptr<bvOpStockEdgePrep> FindStockEdgePrepOp(const std::shared_ptr<cam_setup>& setup)
{
    return FindOp<bvOpStockEdgePrep>(setup);
}

bool CCMDQuickFlip::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> geometry = doc->GetGeometry();
    if (!geometry)
        return false;
    if (geometry->IsEmpty())
        return RefuseFlip("No file loaded");
    if (!std::dynamic_pointer_cast<CPolygonModel2>(geometry))
        return RefuseFlip("Only polygon models are supported");
    const bool displayMM = app->GetDisplayMM();
    const std::shared_ptr<CJob> job = doc->GetJob();
    if (!job)
        return RefuseFlip("The job has no stock to set up");

    // The job is converted only once both pages are confirmed, so that
    // Cancel leaves the operations where they are.
    const bool newJob = !job->IsQuickFlip();
    // Asked only before a first conversion; a rerun updates the setups it finds.
    if (newJob && !GetPlatform()->YesNo(Tr("All existing toolpaths and setup will be deleted.  Continue?"),
                                        Tr("Warning")))
        return false;
    const std::vector<std::shared_ptr<cam_setup>> setups = job->GetSetups();
    if (!newJob && setups.size() != 2)
        return RefuseFlip("Quick Flip job requires two setups");
    const std::shared_ptr<CStock> current = setups.empty() ? nullptr : setups[0]->GetStock();
    // The second stock matters only in a rerun, where the page values are derived from both.
    if (!current || (!newJob && !setups[1]->GetStock()))
        return RefuseFlip("The job has no stock to set up");

    const BoundingBox part = geometry->GetBoundingBox(true);
    FlipStockValues stockPage;
    stockPage.displayMM = displayMM;
    stockPage.geometrySize = part.GetSize();
    stockPage.stockSize = current->GetBoundingBox().GetSize();
    if (!RunFlipStockPage(stockPage))
        return false;

    // The rerun values depend on the stock size just confirmed, so this has to follow the stock
    // page.
    FlipOpValues opPage = newJob ? DefaultPageValues(displayMM)
                                 : RerunPageValues(displayMM, part, CentredStockBox(part, stockPage.stockSize), setups);
    if (!AskOperations(opPage, stockPage.stockSize))
        return false;

    // From here on nothing is asked and no check returns early, so a confirmed run goes through to
    // the end.
    if (newJob)
        job->MakeQuickFlipJob();
    // Fetched again, as the list above was taken before the conversion; entry 0 is the top side
    // and entry 1 the bottom.
    const std::vector<std::shared_ptr<cam_setup>> flipSetups = job->GetSetups();
    const QuickFlipLayout layout = LayOutQuickFlip(part, stockPage.stockSize, SettingsOf(opPage));
    flipSetups[0]->SetStock(MakeRectStock(layout.top.min, layout.top.max));
    flipSetups[1]->SetStock(MakeRectStock(layout.bottom.min, layout.bottom.max));
    flipSetups[0]->SetProgramZero(layout.topZero);
    flipSetups[1]->SetProgramZero(layout.bottomZero);
    flipSetups[0]->SetMaxDepth(layout.topDepth);
    flipSetups[1]->SetMaxDepth(layout.bottomDepth);

    const MachineDefinition machine = app->GetCurrentMachine();
    const MaterialDefinition material = doc->GetMaterial();
    UpdateFacing(flipSetups[0], opPage, machine, material);
    UpdateEdges(flipSetups[0], opPage, layout, machine, material);
    job->SetMachineWholeStock(false);
    job->SetMachiningMargin(kQuickFlipMarginMM);
    // Without a main frame there is no view to refresh, and the job is set up all the same.
    if (CMainFrame* frame = GetMainFrame())
        frame->RefreshView();
    return true;
}
