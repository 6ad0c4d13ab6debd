/*
 * Runs a modeless dialog that takes a tolerance between two limits and reports Preview, Save or
 * Cancel through its return code. ShowWithLimits loads the limits and the starting value into the
 * members and the field; the Preview and Save buttons both go through Decide, which reads the
 * field back, checks it and hides the dialog. The controls must have been built by Create before
 * ShowWithLimits is called.
 */
#include "dlgTriangulate.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DimensionValidator.h"

wxIMPLEMENT_DYNAMIC_CLASS(dlgTriangulate, wxDialog);

wxBEGIN_EVENT_TABLE(dlgTriangulate, wxDialog)
    EVT_TEXT(dlgTriangulate::kToleranceId, dlgTriangulate::OnText)
    EVT_BUTTON(dlgTriangulate::kPreviewId, dlgTriangulate::OnPreview)
    EVT_BUTTON(wxID_OK, dlgTriangulate::OnSave)
    EVT_BUTTON(wxID_CANCEL, dlgTriangulate::OnCancel)
wxEND_EVENT_TABLE()

dlgTriangulate::dlgTriangulate(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgTriangulate::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    // Cleared first so that a text event arriving during creation finds null rather than a stale
    // pointer.
    toleranceText = nullptr;
    previewButton = nullptr;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, wxWindow::FromDIP(size, parent), style, "dialog"))
        return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgTriangulate::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    row->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Tolerance")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             FromDIP(5));
    // The validator writes straight into the tolerance member, which is what GetTolerance returns.
    toleranceText = new wxTextCtrl(this, kToleranceId, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(120, -1)), 0,
                                   MakePositiveDimValidator(&tolerance, wxGetTranslation("Tolerance")));
    row->Add(toleranceText, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    previewButton = new wxButton(this, kPreviewId, wxGetTranslation("Preview"));
    previewButton->Disable();
    buttons->Add(previewButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("Save")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 FromDIP(5));
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 FromDIP(5));
}

bool dlgTriangulate::ShowWithLimits(Dimension minimum, Dimension maximum, Dimension value)
{
    minTolerance = minimum;
    maxTolerance = maximum;
    tolerance = value;
    // Text that is no length is told the range the limits below check.
    if (auto* validator = dynamic_cast<CDimensionValidator*>(toleranceText->GetValidator()))
        validator->NameRangeMM(minimum.GetMM(), maximum.GetMM());
    // Has to come before the transfer below: disabling the button afterwards would undo the
    // enabling and leave Preview grey until the text changed again.
    previewButton->Disable();
    // Writing the field raises a text change, which enables Preview again.
    TransferDataToWindow();
    // The result is false if the dialog was already on screen; the new limits and value are in
    // place even then.
    return Show(true);
}

void dlgTriangulate::OnText(wxCommandEvent& event)
{
    // The field is created before the button, so a text change raised in between finds no button
    // yet.
    if (previewButton && !previewButton->IsEnabled())
        previewButton->Enable();
    event.Skip();
}

void dlgTriangulate::OnPreview(wxCommandEvent&) { Decide(kPreviewId); }

void dlgTriangulate::OnSave(wxCommandEvent&) { Decide(wxID_OK); }

// The title bar's close box and Escape end up here too, since wxDialog turns both into a click on
// the wxID_CANCEL button.
void dlgTriangulate::OnCancel(wxCommandEvent&)
{
    SetReturnCode(wxID_CANCEL);
    Hide();
}

// The transfer writes tolerance before the limits are tested, so a refused value stays in the
// member; GetTolerance counts as an answer only along with the Preview or Save code. With limits
// 0.1 and 1, the entries 0.1 and 1 pass, 1.5 fails the first test and 0.05 the second.
void dlgTriangulate::Decide(int code)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (tolerance > maxTolerance) {
        RefuseOutOfRange("Tolerance must be less than ", maxTolerance);
        return;
    }
    if (tolerance < minTolerance) {
        RefuseOutOfRange("Tolerance must be greater than ", minTolerance);
        return;
    }
    // The code is set before hiding because the caller watches the shown state and reads the code
    // once the dialog is gone.
    SetReturnCode(code);
    Hide();
}

void dlgTriangulate::RefuseOutOfRange(const char* text, const Dimension& limit)
{
    wxMessageBox(wxGetTranslation(text) + wxString(limit.ToWString(4, true)), wxGetTranslation("Error"),
                 wxOK | wxCENTRE, this);
    toleranceText->SetFocus();
}
