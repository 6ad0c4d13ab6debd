/*
 * Edits a Z range in a modal dialog, keeping top, bottom and height in step as the user types.
 * EditZRange is the way in and needs a dialog that Create has already filled with controls. It
 * puts the numbers into the After strings, which the generic validators carry to the fields and,
 * on OK, back again. The updating flag marks the stretches in which code rather than the user
 * changes the fields, so that the text handlers stay quiet.
 */
#include "commands/dlgScaleHeight.h"

#include <fmt/format.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "bv/dimension.h"
#include "bv/str.h"

wxIMPLEMENT_DYNAMIC_CLASS(dlgScaleHeight, wxDialog);

bool ReadLeadingNumber(const wxString& text, double& value)
{
    value = 0.0;
    return ParseFiniteNumber(text.utf8_string().c_str(), value);
}

wxString FormatZText(double value) { return wxString::FromUTF8(fmt::format("{:.4f}", value)); }

namespace {

// A field that does not start with a number counts as 0: with 10 in Max Z and nothing in Min Z the
// size becomes 10.0000.
double FieldValue(const wxTextCtrl* field)
{
    double value = 0.0;
    ReadLeadingNumber(field->GetValue(), value);
    return value;
}

}  // namespace

dlgScaleHeight::dlgScaleHeight(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgScaleHeight::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgScaleHeight::CreateControls()
{
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // Four rows of three: the spacer fills the corner above the row labels, so Before and After
    // sit over their columns.
    auto* grid = new wxFlexGridSizer(4, 3, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    const auto cell = [&](wxWindow* w) { grid->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, border); };
    grid->Add(5, 5, 0, wxALL, border);
    cell(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Before")));
    cell(new wxStaticText(this, wxID_STATIC, wxGetTranslation("After")));
    const auto row = [&](const char* label, int id, wxString* after, wxStaticText*& before, wxTextCtrl*& field) {
        cell(new wxStaticText(this, wxID_STATIC, wxGetTranslation(label)));
        before = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Static text"));
        cell(before);
        field = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(60), -1), 0,
                               wxGenericValidator(after));
        cell(field);
    };
    row("Max Z", ID_MAX_Z, &maxZAfter, maxZBefore, maxZText);
    row("Size", ID_SIZE, &sizeAfter, sizeBefore, sizeText);
    row("Min Z", ID_MIN_Z, &minZAfter, minZBefore, minZText);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    auto* ok = new wxButton(this, wxID_OK, wxGetTranslation("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL, border);

    Bind(wxEVT_TEXT, &dlgScaleHeight::OnMaxZText, this, ID_MAX_Z);
    Bind(wxEVT_TEXT, &dlgScaleHeight::OnSizeText, this, ID_SIZE);
    Bind(wxEVT_TEXT, &dlgScaleHeight::OnMinZText, this, ID_MIN_Z);
    Bind(wxEVT_BUTTON, &dlgScaleHeight::OnOK, this, wxID_OK);
}

int dlgScaleHeight::EditZRange(const Dimension& minZ, const Dimension& maxZ, double& newMinZ, double& newMaxZ)
{
    // Raised while filling, because the fields are written one after another and a handler would
    // otherwise compute from a half-filled range.
    updating = true;
    minZBefore->SetLabel(minZ.ToWString(4, true));
    maxZBefore->SetLabel(maxZ.ToWString(4, true));
    sizeBefore->SetLabel((maxZ - minZ).ToWString(4, true));
    minZAfter = FormatZText(newMinZ);
    maxZAfter = FormatZText(newMaxZ);
    sizeAfter = FormatZText(newMaxZ - newMinZ);
    TransferDataToWindow();
    updating = false;
    const int result = ShowModal();
    if (result == wxID_OK) {
        // Read back from four-decimal text: a bottom of 1.23456 that nobody touched returns as
        // 1.2346. Text without a leading number leaves the caller's value alone, and the size is
        // not read, being only the difference of the two.
        double value = 0.0;
        if (ReadLeadingNumber(maxZAfter, value))
            newMaxZ = value;
        if (ReadLeadingNumber(minZAfter, value))
            newMinZ = value;
    }
    return result;
}

void dlgScaleHeight::UpdateSize()
{
    if (updating)
        return;
    updating = true;
    // ChangeValue sends no text event, so the size handler does not move the range in answer.
    sizeText->ChangeValue(FormatZText(FieldValue(maxZText) - FieldValue(minZText)));
    updating = false;
}

void dlgScaleHeight::OnMaxZText(wxCommandEvent&) { UpdateSize(); }

void dlgScaleHeight::OnMinZText(wxCommandEvent&) { UpdateSize(); }

void dlgScaleHeight::OnSizeText(wxCommandEvent&)
{
    if (updating)
        return;
    updating = true;
    // With 0 and 10 in the fields the middle is 5; typing a size of 4 gives 3.0000 and 7.0000, and
    // an empty size brings both to 5.0000.
    const double middle = (FieldValue(maxZText) + FieldValue(minZText)) / 2.0;
    const double size = FieldValue(sizeText);
    minZText->ChangeValue(FormatZText(middle - size / 2.0));
    maxZText->ChangeValue(FormatZText(middle + size / 2.0));
    updating = false;
}

// Fills the After strings before closing, since EditZRange reads them once ShowModal returns.
void dlgScaleHeight::OnOK(wxCommandEvent&)
{
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}
