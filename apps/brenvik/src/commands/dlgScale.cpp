/*
 * Asks for a scale factor per axis and leaves the accepted ones in scaleX, scaleY and scaleZ. The
 * constructor creates the controls, then the validators that tie the fields to those members, and
 * binds the events last. While uniform is set, a text event in one field sends its text to the
 * other two through CopyText, with copying cleared so that the copies raise no further copies. OK
 * runs the validators and then a check of the three factors together before the dialog ends.
 */
#include "dlgScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ScaleEdit.h"
#include "TypedNumberValidator.h"
#include "gui/TypedNumber.h"
#include "camlib/GuiPlatform.h"

CdlgScale::CdlgScale() : maxFactors{kMaxScaleFactor, kMaxScaleFactor, kMaxScaleFactor} {}

CdlgScale::CdlgScale(wxWindow* parent) : maxFactors{kMaxScaleFactor, kMaxScaleFactor, kMaxScaleFactor}
{
    wxDialog::Create(parent, wxID_ANY, wxGetTranslation("Scale"), wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE);
    CreateControls(true, true);
    Centre(wxBOTH);
    BindValidators();
    // Y and Z start greyed to match uniform, which is true from the start, and the box that
    // CreateControls ticks; typing in X fills them.
    FindWindow(kYId)->Disable();
    FindWindow(kZId)->Disable();
    Bind(wxEVT_BUTTON, &CdlgScale::OnOK, this, wxID_OK);
    Bind(wxEVT_CHECKBOX, &CdlgScale::OnUniform, this, kUniformId);
    Bind(wxEVT_TEXT, &CdlgScale::OnTextX, this, kXId);
    Bind(wxEVT_TEXT, &CdlgScale::OnTextY, this, kYId);
    Bind(wxEVT_TEXT, &CdlgScale::OnTextZ, this, kZId);
}

wxSizer* CdlgScale::CreateControls(bool setSizer, bool fit)
{
    const int border = FromDIP(5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    box->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    const struct {
        const char* label;
        int id;
    } axes[] = {{"X", kXId}, {"Y", kYId}, {"Z", kZId}};
    for (const auto& axis : axes) {
        grid->Add(new wxStaticText(this, kAxisLabelId, wxGetTranslation(axis.label)), 0, wxALIGN_CENTER | wxALL,
                  border);
        grid->Add(new wxTextCtrl(this, axis.id, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(80), -1), 0,
                                 wxDefaultValidator, "text"),
                  0, wxALIGN_CENTER | wxALL, border);
    }
    auto* check = new wxCheckBox(this, kUniformId, wxGetTranslation("Uniform"), wxDefaultPosition, wxDefaultSize,
                                 wxCHK_2STATE, wxDefaultValidator, "check");
    check->SetValue(true);
    box->Add(check, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 0, wxALIGN_CENTER | wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALIGN_CENTER | wxALL, border);
    if (setSizer) {
        SetSizer(box);
        if (fit)
            box->SetSizeHints(this);
    }
    return box;
}

void CdlgScale::BindValidators()
{
    SetFactorValidators();
    TransferDataToWindow();
    copying = true;
}

// Needs the three fields to exist. SetValidator replaces the earlier validator with a clone of the
// new one, so this can run again whenever the limits change.
void CdlgScale::SetFactorValidators()
{
    const struct {
        int id;
        double* factor;
        double max;
        const char* name;
    } fields[] = {{kXId, &scaleX, maxFactors[0], "Scale X"},
                  {kYId, &scaleY, maxFactors[1], "Scale Y"},
                  {kZId, &scaleZ, maxFactors[2], "Scale Z"}};
    for (const auto& field : fields)
        FindWindow(field.id)->SetValidator(
            CTypedNumberValidator(field.factor, 4, kMinScaleFactor, field.max, wxGetTranslation(field.name)));
}

void CdlgScale::LimitFactors(double maxX, double maxY, double maxZ)
{
    const double limits[3] = {maxX, maxY, maxZ};
    // A limit below kMinScaleFactor, at or above kMaxScaleFactor, or NaN, for which both
    // comparisons are false, gives the axis kMaxScaleFactor.
    for (int axis = 0; axis < 3; ++axis)
        maxFactors[axis] = limits[axis] >= kMinScaleFactor && limits[axis] < kMaxScaleFactor ? limits[axis]
                                                                                               : kMaxScaleFactor;
    // What the fields show stays: only the ranges they are judged by change.
    SetFactorValidators();
}

bool CdlgScale::TakeFactors() { return Validate() && TransferDataFromWindow(); }

// The event is not skipped, so wx does not end the dialog with wxID_OK; the answer on success is
// kAccepted, and a caller comparing with wxID_OK would miss it.
void CdlgScale::OnOK(wxCommandEvent&)
{
    if (!TakeFactors())
        return;
    // The undo divides by the factors: zero, a negative or an overflowed
    // factor is refused here, with the dialog still open.
    if (const auto problem = ScaleFactorProblem(scaleX, scaleY, scaleZ)) {
        GetPlatform()->Error(*problem);
        return;
    }
    EndModal(kAccepted);
}

void CdlgScale::OnUniform(wxCommandEvent& event)
{
    if (!event.IsChecked()) {
        uniform = false;
        FindWindow(kYId)->Enable();
        FindWindow(kZId)->Enable();
        return;
    }
    uniform = true;
    // Only X is copied into the others: only X must be a factor.
    wxValidator* x = FindWindow(kXId)->GetValidator();
    // When X is refused, uniform stays true while Y and Z stay enabled; the next readable text
    // typed in one of the fields is copied to the others.
    if (!x->Validate(this) || !x->TransferFromWindow())
        return;
    scaleY = scaleX;
    scaleZ = scaleX;
    copying = false;
    const wxString text = FactorText(kXId);
    SetFactorText(kZId, text);
    SetFactorText(kYId, text);
    copying = true;
    FindWindow(kZId)->Disable();
    FindWindow(kYId)->Disable();
}

wxTextCtrl* CdlgScale::FactorField(int id) const
{
    return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

wxString CdlgScale::FactorText(int id) const
{
    const wxTextCtrl* field = FactorField(id);
    return field ? field->GetValue() : wxString();
}

// SetValue sends wxEVT_TEXT, unlike ChangeValue, which is why both callers clear copying first.
void CdlgScale::SetFactorText(int id, const wxString& text)
{
    if (wxTextCtrl* field = FactorField(id))
        field->SetValue(text);
}

// Typing 2 in X puts 2 into Y and Z; their own text events arrive while copying is false and
// return at once. Text that does not read as a number leaves the others alone, and the range is
// left for OK to judge.
void CdlgScale::CopyText(int from, int to1, int to2)
{
    if (!uniform || !copying)
        return;
    copying = false;
    // Parsed as the validator parses it, but silently: a half-typed number
    // is no reason for a message.
    const wxString text = FactorText(from);
    if (ReadTypedNumber(text.ToStdWstring())) {
        SetFactorText(to1, text);
        SetFactorText(to2, text);
    }
    copying = true;
}

void CdlgScale::OnTextX(wxCommandEvent&) { CopyText(kXId, kYId, kZId); }

void CdlgScale::OnTextY(wxCommandEvent&) { CopyText(kYId, kXId, kZId); }

void CdlgScale::OnTextZ(wxCommandEvent&) { CopyText(kZId, kYId, kXId); }
