/*
 * Edits the display switches and the interface unit in the dialog's own fields and applies them
 * together on OK. The constructor loads the fields, then builds the controls; validators tie each
 * check box to its field, while the unit choice is copied in and out by hand. Cancel discards the
 * edits, but it does not bring back "Don't ask again" answers that were reset meanwhile.
 */
#include "dlgPrefs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "DisplayPreferences.h"
#include "PreferenceStore.h"
#include "ViewSwitchHooks.h"
#include "dlgYesNoDontAsk.h"
#include "gui/FormFields.h"

wxBEGIN_EVENT_TABLE(CdlgPrefs, wxDialog)
    EVT_BUTTON(CdlgPrefs::kOkId, CdlgPrefs::OnOK)
    EVT_BUTTON(CdlgPrefs::kResetDontAskId, CdlgPrefs::OnResetDontAsk)
wxEND_EVENT_TABLE()

CdlgPrefs::CdlgPrefs(wxWindow* parent)
{
    // The check boxes sit inside their framed boxes, so validation reaches into them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS | wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, wxID_ANY, wxGetTranslation("Preferences"), wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE, "dialog");
    // The check boxes' validators read the fields when the dialog is shown, so
    // the fields are filled before the controls exist.
    CBrenvik::GetPrefs().GetBool("ShowFullProgramZero", showFullProgramZero);
    showGeometryEdges = GetShowGeometryEdges();
    showThickLines = GetDisplayThickLines();
    displayMM = GetDisplayMM();
    CreateControls();
    // The choice has no validator, so its selection is set by hand once CreateControls has made
    // the control.
    SetChoiceFromBool(units, displayMM);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void CdlgPrefs::CreateControls()
{
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto addBox = [&](const char* title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(title));
        top->Add(box, 0, wxEXPAND | wxALL, border);
        return box;
    };
    // The validator keeps the address of the field, so the field must live as long as its check
    // box; a local variable passed here would leave it dangling.
    auto addCheck = [&](wxStaticBoxSizer* box, const char* label, bool* field) {
        auto* check = new wxCheckBox(box->GetStaticBox(), wxID_ANY, wxGetTranslation(label), wxDefaultPosition,
                                     wxDefaultSize, 0, wxGenericValidator(field));
        box->Add(check, 0, wxALL, border);
    };

    wxStaticBoxSizer* graphics = addBox("Graphics Preferences");
    addCheck(graphics, "Show Geometry Edges", &showGeometryEdges);
    addCheck(graphics, "Show Thick Lines", &showThickLines);

    wxStaticBoxSizer* geometry = addBox("Geometry Preferences");
    addCheck(geometry, "Show Full Program Zero", &showFullProgramZero);

    wxStaticBoxSizer* global = addBox("Global Preferences");
    auto* unitRow = new wxBoxSizer(wxHORIZONTAL);
    global->Add(unitRow, 0, wxALL, border);
    unitRow->Add(new wxStaticText(global->GetStaticBox(), wxID_STATIC, wxGetTranslation("User Interface Units")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, border);
    // The helpers that carry displayMM in and out see only the control and a bool, so the order of
    // these names decides which unit a row stands for.
    const wxString unitNames[] = {wxGetTranslation("Inch"), wxGetTranslation("mm")};
    units = new wxChoice(global->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, unitNames);
    unitRow->Add(units, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    resetDontAsk = new wxButton(global->GetStaticBox(), kResetDontAskId,
                                wxGetTranslation("Reset \"Don't Ask Again\" settings"));
    global->Add(resetDontAsk, 0, wxALL, border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    buttons->Add(new wxButton(this, kOkId, wxGetTranslation("OK")), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, border);
}

// Input that fails validation or transfer leaves the dialog open with nothing applied. ShowModal
// returns 1 after OK, so a caller must not test for wxID_OK.
void CdlgPrefs::OnOK(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    // This switch is both stored under its key and passed to the view; the others go through one
    // setter each.
    CBrenvik::GetPrefs().SetBool("ShowFullProgramZero", showFullProgramZero);
    SetShowFullProgramZeroInView(showFullProgramZero);
    SetShowGeometryEdges(showGeometryEdges);
    SetDisplayThickLines(showThickLines);
    GetBoolFromChoice(units, displayMM);
    SetDisplayMM(displayMM);
    EndModal(1);
    RefreshViewIfShown();
}

// The disabled button shows that the reset is done; each new dialog starts with it enabled.
void CdlgPrefs::OnResetDontAsk(wxCommandEvent&)
{
    ResetDontAskAnswers();
    resetDontAsk->Disable();
}
