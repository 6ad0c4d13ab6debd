/*
 * Builds the controls of a relief's size dialog and lends them to ImageSettingsLogic, which does
 * the deciding. ShowModal has the logic prepare, runs the dialog and lets the logic finish; in
 * between, text, idle and OK events are passed on to the logic, which reads and writes the
 * controls through the ImageSettingsView overrides at the end. The controls exist only after
 * Create, so it must have succeeded before ShowModal or any of those overrides is used.
 */
#include "dlgImageSettings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dlgYesNoDontAsk.h"
#include "gui/FieldWidth.h"
#include "gui/FormFields.h"

wxIMPLEMENT_DYNAMIC_CLASS(CdlgImageSettings, wxDialog);

wxBEGIN_EVENT_TABLE(CdlgImageSettings, wxDialog)
    EVT_TEXT(CdlgImageSettings::kXSizeId, CdlgImageSettings::OnXSize)
    EVT_TEXT(CdlgImageSettings::kYSizeId, CdlgImageSettings::OnYSize)
    EVT_TEXT(CdlgImageSettings::kDensityId, CdlgImageSettings::OnResolution)
    EVT_UPDATE_UI(CdlgImageSettings::kDensityId, CdlgImageSettings::OnUpdateUI)
    EVT_BUTTON(wxID_OK, CdlgImageSettings::OnOK)
wxEND_EVENT_TABLE()

CdlgImageSettings::CdlgImageSettings() = default;

CdlgImageSettings::CdlgImageSettings(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CdlgImageSettings::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // Keeps command events of the controls from climbing on to the parent window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    // The order matters: the sizer exists only once CreateControls has run, the title is allowed
    // for after the fit to the contents, and centring comes last because it needs the final size.
    GetSizer()->SetSizeHints(this);
    WidenForTitle(this);
    Centre(wxBOTH);
    return true;
}

void CdlgImageSettings::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* sizeBox = new wxStaticBox(this, wxID_ANY, wxGetTranslation("Size"));
    sizeSizer = new wxStaticBoxSizer(sizeBox, wxVERTICAL);
    top->Add(sizeSizer, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    sizeSizer->Add(grid, 0, wxALL, 5);
    // Makes one row of the grid: label and field go in as a pair, which fills the two columns. The
    // label is built first, being an argument, so it precedes its field among the dialog's
    // children.
    const auto addRow = [&](wxWindow* label, wxWindowID id) {
        auto* text = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(80), -1));
        WidenFieldFor(text, WidestLengthNumbers());
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        return text;
    };
    xSizeText = addRow(new wxStaticText(this, wxID_STATIC, wxGetTranslation("X Size")), kXSizeId);
    ySizeText = addRow(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Y Size")), kYSizeId);
    zSizeText = addRow(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Z Size")), kZSizeId);
    densityLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Pixels/Inch"));
    densityText = addRow(densityLabel, kDensityId);

    unitsLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Units are MM"));
    sizeSizer->Add(unitsLabel, 0, wxALL, 5);
    sizeSizer->Add(5, 5);
    allowResizeCheck = new wxCheckBox(this, kAllowResizeId, wxGetTranslation("Allow Resize"), wxDefaultPosition,
                                      wxDefaultSize, wxCHK_2STATE);
    allowResizeCheck->SetValue(false);
    sizeSizer->Add(allowResizeCheck, 0, wxALL, 5);

    auto* mappingBox = new wxStaticBox(this, wxID_ANY, wxGetTranslation("Height Mapping"));
    auto* mappingSizer = new wxStaticBoxSizer(mappingBox, wxVERTICAL);
    top->Add(mappingSizer, 0, wxEXPAND | wxALL, 5);
    // wxRB_GROUP starts a new group and the next radio button, made without it, joins in. Ticking
    // one therefore clears the other.
    blackLowRadio = new wxRadioButton(this, kBlackLowId, wxGetTranslation("Black is Z-"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    blackLowRadio->SetValue(true);
    mappingSizer->Add(blackLowRadio, 0, wxALL, 5);
    blackHighRadio = new wxRadioButton(this, kBlackHighId, wxGetTranslation("Black is Z+"));
    blackHighRadio->SetValue(false);
    mappingSizer->Add(blackHighRadio, 0, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("&OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL, 5);
}

// Finish runs after Cancel as well as OK, but not when Prepare refused, in which case the window
// is never shown and the caller sees an ordinary cancel.
int CdlgImageSettings::ShowModal()
{
    if (!logic.Prepare())
        return wxID_CANCEL;
    const int result = wxDialog::ShowModal();
    logic.Finish();
    return result;
}

void CdlgImageSettings::OnXSize(wxCommandEvent&) { logic.OnXSize(); }

void CdlgImageSettings::OnYSize(wxCommandEvent&) { logic.OnYSize(); }

void CdlgImageSettings::OnResolution(wxCommandEvent&) { logic.OnResolution(); }

// wxWidgets sends this again and again while the program is idle, so the work behind it has to
// stay light.
void CdlgImageSettings::OnUpdateUI(wxUpdateUIEvent&) { logic.OnUpdateUI(); }

// The event is not skipped, so the toolkit's own OK handling does not close the dialog. It stays
// open until the fields transfer and the logic accepts them.
void CdlgImageSettings::OnOK(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (logic.OnOK())
        EndModal(wxID_OK);
}

wxTextCtrl* CdlgImageSettings::Field(ImageField field) const
{
    switch (field) {
    case ImageField::X:
        return xSizeText;
    case ImageField::Y:
        return ySizeText;
    case ImageField::Z:
        return zSizeText;
    case ImageField::Resolution:
        break;
    }
    // Resolution leaves the switch by break and shares this return, so every path yields a
    // control.
    return densityText;
}

std::wstring CdlgImageSettings::GetFieldText(ImageField field)
{
    std::wstring text;
    GetTextValue(Field(field), text);
    return text;
}

void CdlgImageSettings::SetFieldText(ImageField field, const std::wstring& text)
{
    SetTextValue(Field(field), text);
}

bool CdlgImageSettings::IsResizeTicked() { return allowResizeCheck->GetValue(); }

void CdlgImageSettings::SetResizeTicked(bool ticked) { allowResizeCheck->SetValue(ticked); }

bool CdlgImageSettings::IsBlackLowSelected() { return blackLowRadio->GetValue(); }

// Only ever ticks a button, as the group clears the other one.
void CdlgImageSettings::SelectBlackLow(bool blackLow)
{
    if (blackLow)
        blackLowRadio->SetValue(true);
    else
        blackHighRadio->SetValue(true);
}

void CdlgImageSettings::SetUnitLabels(const std::wstring& units, const std::wstring& density)
{
    unitsLabel->SetLabel(units);
    densityLabel->SetLabel(density);
}

void CdlgImageSettings::ShowRefusal(const std::wstring& message)
{
    wxMessageBox(message, wxGetTranslation("Open Bitmap"), wxOK | wxCENTRE, this);
}

bool CdlgImageSettings::AskToContinue(const std::wstring& message)
{
    return AskYesNoDontAskRememberYes(wxGetTranslation("Warning"), message, "DPITooHigh") == wxID_YES;
}
