/*
 * Turns the polygon model by up to three angles about one fixed point, the centre of the stock.
 * Angles come from the dialog or from an installed prompt, and are checked before anything is
 * changed. A short turn runs here, collecting undo records that end up in one step; a long one
 * goes to the progress-window helper. Both ways then update the undo menu, drop the toolpaths and
 * redraw.
 */
#include "commands/CMDRotateGeometry.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "MainFrameWindow.h"
#include "MainWindowHook.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/BoundingBox.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "commands/ImportWindow.h"
#include "commands/TurnBehindProgress.h"
#include "commands/dlgRotateGeometry.h"

namespace {

// A static inside a function is built at its first use, so a prompt can be installed even while
// other files' globals are still being initialised.
RotateAnglesPrompt& Prompt()
{
    static RotateAnglesPrompt prompt;
    return prompt;
}

// `angles` is written only on OK, and the dialog's fields are read before Destroy ends its life.
bool RunRotateDialog(RotateAngles& angles)
{
    auto* dialog = new dlgRotateGeometry(GetMainFrameWindow(), 10169, wxGetTranslation("Rotate Geometry"),
                                         wxDefaultPosition, wxWindow::FromDIP(wxSize(400, 300), nullptr),
                                         wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    const bool confirmed = dialog->ShowModal() == wxID_OK;
    if (confirmed)
        angles = {dialog->angleX, dialog->angleY, dialog->angleZ};
    dialog->Destroy();
    return confirmed;
}

bool AskAngles(RotateAngles& angles)
{
    return Prompt() ? Prompt()(angles) : RunRotateDialog(angles);
}

}  // namespace

void SetRotateAnglesPrompt(RotateAnglesPrompt prompt) { Prompt() = std::move(prompt); }

bool CCMDRotateGeometry::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    if (!geometry)
        return false;
    if (geometry->IsEmpty()) {
        wxMessageBox(wxGetTranslation("No file loaded"), wxGetTranslation("Warning"), wxOK | wxCENTRE, nullptr);
        return false;
    }
    if (!geometry->IsPolygonModel())
        return false;
    const std::shared_ptr<CStock> stock = doc->GetJob()->GetStock();
    if (!stock) {
        GetPlatform()->Error(wxGetTranslation("The job has no stock to turn the part in").ToStdWstring());
        return false;
    }
    RotateAngles angles;
    if (!AskAngles(angles))
        return false;
    // NaN and infinity both compare unequal to 0.0, so they would pass the zero tests below and
    // reach the geometry.
    if (!std::isfinite(angles.x) || !std::isfinite(angles.y) || !std::isfinite(angles.z)) {
        GetPlatform()->Error(wxGetTranslation("The rotation angles must be finite numbers of degrees").ToStdWstring());
        return false;
    }

    // One centre for all three turns: the stock as it was before the first.
    const Point centre = stock->GetBoundingBox().GetCenter();
    // Needs the document to be owned by a shared_ptr already; shared_from_this cannot work on one
    // that is not.
    const std::shared_ptr<CBrenvikDoc> shared = doc->shared_from_this();
    std::vector<ModelTurn> turns;
    // Turns about different axes do not commute, so this order, Z then X then Y (axes 2, 0, 1),
    // must match the three calls of the short way below. Zero angles are dropped: x = 0, y = 90, z
    // = 45 leaves {2, 45} and {1, 90}.
    for (const ModelTurn turn : {ModelTurn{2, angles.z}, ModelTurn{0, angles.x}, ModelTurn{1, angles.y}})
        if (turn.degrees != 0.0)
            turns.push_back(turn);
    // A large part would hold the program for seconds: turned behind a
    // progress window whose Cancel leaves it as it was.
    if (!TurnsAreShort(*doc, turns)) {
        const bool turned = TurnBehindProgress(shared, centre, turns);
        if (MainWindowHook* window = GetMainWindowHook())
            window->UpdateUndoMenu();
        // Leaves before the toolpaths are dropped, since after a Cancel the part still stands as
        // they were computed for it.
        if (!turned)
            return false;
        doc->GetJob()->InvalidateToolpaths();
        GetImportWindow().RefreshView();
        return true;
    }
    std::vector<std::shared_ptr<undo::bvUndo>> records;
    // Skips null records, so the list stays empty when no turn produced one.
    const auto keep = [&records](std::shared_ptr<undo::bvUndo> record) {
        if (record)
            records.push_back(std::move(record));
    };
    if (angles.z != 0.0)
        keep(RotateGeometryZUndoable(shared, centre, angles.z));
    if (angles.x != 0.0)
        keep(RotateGeometryXUndoable(shared, centre, angles.x));
    if (angles.y != 0.0)
        keep(RotateGeometryYUndoable(shared, centre, angles.y));
    // The stock is refitted after the last turn because the box is measured on the turned model.
    // Its record joins the same list, so one undo takes back the turns and the refit together.
    // Without records there is neither a refit nor an undo step.
    if (!records.empty()) {
        keep(FitStockToGeometryUndoable(shared, ModelBoxWithoutSupports(*doc)));
        doc->PushUndo(bvUndoVec::Create(wxGetTranslation("Rotate").ToStdWstring(), records));
    }
    if (MainWindowHook* window = GetMainWindowHook())
        window->UpdateUndoMenu();
    doc->GetJob()->InvalidateToolpaths();
    GetImportWindow().RefreshView();
    return true;
}
