/*
 * Puts the orient command's choices on screen and hands every click back to the command.
 * MakeOrientDialogView builds the dialog, throws if its resource is incomplete, and otherwise
 * shows it modeless and returns a view, through which the command pumps events, refreshes the
 * sizes and closes the window. The dialog keeps no orientation of its own: side and Flip clicks go
 * to the command, and ShowSizes reads the code back from it. OK, Escape and the close box merely
 * hide the dialog, so the command has to watch IsShown.
 */
#include "commands/OrientDialog.h"

#include <string>

#include <fmt/format.h>
#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "MainFrameWindow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/OrientChoice.h"
#include "commands/XrcDialogResource.h"
#include "gui/EscapeCloses.h"
#include "gui/FormFields.h"

namespace {

constexpr const char* kOrientResource = "ORIENT_DIALOG";

// Leaves the first failed name in missing and returns null for each failure, so a run of lookups
// can be made in a row and checked once at the end.
template <class T>
T* FindControl(wxWindow* dialog, const char* name, std::string& missing)
{
    // A control of the name but of another kind counts as missing too.
    T* control = dynamic_cast<T*>(dialog->FindWindow(XRCID(name)));
    if (!control && missing.empty())
        missing = name;
    return control;
}

class OrientDialogView : public OrientView {
public:
    explicit OrientDialogView(OrientDialog* dialog) : dialog(dialog) {}
    // Closing here takes the window away even when the command is left by an exception.
    ~OrientDialogView() override { Close(); }

    void ShowSizes(CBrenvikDoc* doc) override
    {
        if (dialog)
            dialog->ShowSizes(doc);
    }
    // False for a hidden dialog and for one already destroyed, so a loop waiting on it ends in
    // both cases.
    bool IsShown() const override { return dialog && dialog->IsShown(); }
    // One turn of the wait: up to 100 ms for an event, or a plain sleep of that length when no
    // event loop is active, so a caller polling IsShown does not spin.
    void WaitForEvents() override
    {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->DispatchTimeout(100);
        else
            wxMilliSleep(100);
        wxYield();
    }
    std::unique_ptr<wxBusyInfo> ShowBusy(const wxString& text) override
    {
        auto busy = std::make_unique<wxBusyInfo>(text, dialog.get());
        // Drawn before the work starts, which holds the event loop.
        wxYield();
        return busy;
    }
    void Close() override
    {
        if (!dialog)
            return;
        // Destroying a top-level window is put off until pending events are handled, so it is
        // hidden first to vanish at once. Clearing the reference makes a second Close, such as the
        // destructor's, do nothing.
        dialog->Hide();
        dialog->Destroy();
        dialog = nullptr;
    }

private:
    // The dialog is a child of the main window and goes when that window
    // goes, which may be before the command ends.
    wxWeakRef<OrientDialog> dialog;
};

}  // namespace

OrientDialog::OrientDialog(wxWindow* parent, CCMDOrientGeometry& command) : command(command)
{
    // On this return, as on the one for a missing control, no handler is bound and pointers may be
    // null; problem is what tells the maker.
    if (!LoadXrcDialog(this, kOrientResource, "orient_dialog.xrc", parent)) {
        problem = wxString(XrcLoadProblem(kOrientResource, "orient_dialog.xrc")).utf8_string();
        return;
    }
    std::string missing;
    sizeX = FindControl<wxStaticText>(this, "idSizeX", missing);
    sizeY = FindControl<wxStaticText>(this, "idSizeY", missing);
    sizeZ = FindControl<wxStaticText>(this, "idSizeZ", missing);
    // The index in sides is the orientation code itself, so the array's six places must keep
    // matching kOrientationCount.
    for (int code = 0; code < kOrientationCount; ++code)
        sides[code] = FindControl<wxRadioButton>(this, OrientationControlName(code), missing);
    wxButton* flip = FindControl<wxButton>(this, "idFlip", missing);
    wxButton* ok = FindControl<wxButton>(this, "idOk", missing);
    if (!missing.empty()) {
        problem = fmt::format("The dialog resource {} has no control {}", kOrientResource, missing);
        return;
    }
    flip->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFlip(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    for (int code = 0; code < kOrientationCount; ++code)
        sides[code]->Bind(wxEVT_RADIOBUTTON, [this, code](wxCommandEvent&) { OnSide(code); });
    // Setting a radio button from code sends no event, so the command is not called while it is
    // still building its dialog.
    sides[kOrientTop]->SetValue(true);
    // The close box, and Escape, hide the dialog like OK, which ends the command's loop.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    MakeEscapeClose(this);
}

// Measures the geometry the document holds now, so it must be called again after each turn. With
// no document, no geometry or an invalid box the labels get a default Point.
void OrientDialog::ShowSizes(CBrenvikDoc* doc)
{
    const bool isMM = CBrenvik::GetInstance().GetDisplayMM();
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    const BoundingBox box = geometry ? geometry->GetBoundingBox(true) : BoundingBox();
    const Point size = box.IsValid() ? box.GetSize() : Point();
    SetDimensionLabelWithUnit(sizeX, size.x, isMM);
    SetDimensionLabelWithUnit(sizeY, size.y, isMM);
    SetDimensionLabelWithUnit(sizeZ, size.z, isMM);
    // The marked side follows the command, which also moves the mark after a Flip. A code outside
    // 0 to 5 leaves the mark where it was.
    const int code = command.GetOrientation();
    if (code >= 0 && code < kOrientationCount)
        sides[code]->SetValue(true);
    Layout();
}

void OrientDialog::OnSide(int code) { command.SelectOrientation(code); }

void OrientDialog::OnFlip() { command.Flip(); }

void OrientDialog::OnOk() { Hide(); }

void AwaitNoOrientWindow()
{
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetView())
        frame->GetView()->AwaitFirstPaintOf(nullptr);
}

// The window belongs to wxWidgets and is released through Destroy, never by delete; the returned
// view holds just a weak reference to it.
std::unique_ptr<OrientView> MakeOrientDialogView(CCMDOrientGeometry& command)
{
    auto* dialog = new OrientDialog(GetMainFrameWindow(), command);
    if (!dialog->GetProblem().empty()) {
        // Copied before Destroy, because the text lives inside the dialog.
        const std::string problem = dialog->GetProblem();
        dialog->Destroy();
        throw bv::Exception(problem);
    }
    // Right after an open the view under it has a large part's first frame
    // to draw: the dialog is painted first.
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetView())
        frame->GetView()->AwaitFirstPaintOf(dialog);
    dialog->Show();
    return std::make_unique<OrientDialogView>(dialog);
}
