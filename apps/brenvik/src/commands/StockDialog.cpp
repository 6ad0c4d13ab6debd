/*
 * Keeps nine text fields and one set of stock figures in step. Typing only marks a field as
 * modified; leaving it or pressing Enter reads it, lets the stock functions adjust the related
 * figures, and writes the figures back to the fields. The centre and fit buttons change the
 * figures and write them back the same way. OK first refuses bad text, then absorbs what is still
 * waiting, and closes only after a full check. The dialog works on its own copy, which reaches the
 * caller only when confirmed.
 */
#include "StockDialog.h"

#include <spdlog/spdlog.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "XrcDialogResource.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineLimits.h"
#include "gui/FormFields.h"
#include "gui/RangeChecks.h"
#include "gui/RangeMessages.h"

namespace {

constexpr const char* kFieldNames[9] = {"idXSize",       "idYSize",      "idZSize",
                                        "idLeftMargin",  "idFrontMargin", "idBottomMargin",
                                        "idRightMargin", "idBackMargin", "idTopMargin"};
constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};
constexpr const char* kMarginNames[6] = {"Left Margin",  "Front Margin", "Bottom Margin",
                                         "Right Margin", "Back Margin",  "Top Margin"};

// Maps a field index to its figure; index 7 gives axis 1 and the high side, the back margin.
// Because it returns a reference, the same mapping serves reading and writing, and the name tables
// above must keep this order.
double& FigureAt(StockValues& values, int index)
{
    const int axis = index % 3;
    return index < 3 ? values.size[axis] : index < 6 ? values.low[axis] : values.high[axis];
}

}  // namespace

bool RunRealStockDialog(StockValues& values)
{
    auto* dialog = new StockDialog();
    bool confirmed = false;
    // An incomplete dialog is never run, and the caller gets false with its values untouched, just
    // as after Cancel.
    if (dialog->IsComplete()) {
        dialog->values = values;
        confirmed = dialog->Run();
        if (confirmed)
            values = dialog->values;
    }
    dialog->Destroy();
    return confirmed;
}

StockDialog::StockDialog() { complete = CreateControls(); }

bool StockDialog::CreateControls()
{
    if (!LoadXrcDialog(this, "ID_DLGDEFINESTOCK2", "define_stock.xrc")) {
        GetPlatform()->Error(XrcLoadProblem("ID_DLGDEFINESTOCK2", "define_stock.xrc"));
        return false;
    }
    bool found = true;
    for (int i = 0; i < 9; ++i) {
        fields[i] = FindXrcControl<wxTextCtrl>(this, kFieldNames[i]);
        found = found && fields[i];
    }
    idFixedStock = FindXrcControl<wxCheckBox>(this, "idFixedStock");
    idUnitsText = FindXrcControl<wxStaticText>(this, "idUnitsText");
    wxButton* centre[3] = {FindXrcControl<wxButton>(this, "idCenterX"), FindXrcControl<wxButton>(this, "idCenterY"),
                           FindXrcControl<wxButton>(this, "idCenterZ")};
    wxButton* fit = FindXrcControl<wxButton>(this, "idFitGeometry");
    // Every control is checked before the first handler is bound, so the code below and the
    // handlers can use the pointers without testing them.
    if (!(found && idFixedStock && idUnitsText && centre[0] && centre[1] && centre[2] && fit &&
          FindWindow(wxID_OK) && FindWindow(wxID_CANCEL))) {
        spdlog::error("The stock dialog's resource lacks one of its controls");
        return false;
    }
    for (int i = 0; i < 9; ++i)
        BindField(fields[i], i);
    for (int axis = 0; axis < 3; ++axis)
        centre[axis]->Bind(wxEVT_BUTTON, [this, axis](wxCommandEvent&) { OnCentre(axis); });
    fit->Bind(wxEVT_BUTTON, &StockDialog::OnFit, this);
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &StockDialog::OnOK, this);
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, &StockDialog::OnCancel, this);
    return true;
}

void StockDialog::BindField(wxTextCtrl* field, int index)
{
    field->Bind(wxEVT_TEXT, [this, index](wxCommandEvent& event) {
        modified[index] = true;
        event.Skip();
    });
    field->Bind(wxEVT_KILL_FOCUS, [this, index](wxFocusEvent& event) {
        // Tabbing through an untouched field must not recalculate, or the rounded text could
        // replace a more precise figure.
        if (modified[index])
            Recalculate(index);
        // Focus events have to be skipped so that the native control can finish its own handling.
        event.Skip();
    });
    // Consumed, so Enter recalculates and never presses a button.
    field->Bind(wxEVT_TEXT_ENTER, [this, index](wxCommandEvent&) { Recalculate(index); });
}

bool StockDialog::Run()
{
    // Done here and not in the constructor, because the caller assigns the values and their unit
    // only after construction.
    SetUnitsCaption(idUnitsText, values.displayMM);
    UpdateControls();
    return ShowModal() == wxID_OK;
}

void StockDialog::UpdateControls()
{
    for (int i = 0; i < 9; ++i) {
        // Text read as no length stays as typed, for OK to name: its figure
        // here is no value the user gave.
        if (HoldsRefusedText(fields[i]))
            continue;
        // Rewritten while the focus moves on, the field being entered would lose
        // the selection the toolkit gave it, and the next key would append to
        // the old figure instead of replacing it.
        long from = 0, to = 0;
        fields[i]->GetSelection(&from, &to);
        // An empty field has a last position of 0 and does not count as selected.
        const bool allSelected = from == 0 && to > 0 && to == fields[i]->GetLastPosition();
        SetDimensionText(fields[i], FigureAt(values, i), values.displayMM);
        if (allSelected)
            fields[i]->SelectAll();
        // Cleared after the text is set, since a text event raised by that write would mark the
        // field as typed.
        modified[i] = false;
    }
    SetCheckBoxValue(idFixedStock, values.fixedStock);
}

double StockDialog::ReadField(int index) const
{
    double mm = 0;
    GetDimensionFromText(fields[index], mm, values.displayMM);
    return mm;
}

std::optional<std::wstring> StockDialog::FieldProblem(int index, double mm) const
{
    // A block, or a margin either way, as large as a machine's largest travel.
    using namespace machine_limits;
    // Sizes start at 0 while margins may be negative. A size of exactly 0 passes this range and is
    // left to the positive check in ReadControls.
    const bool size = index < 3;
    return DimensionRangeMessage(mm, values.displayMM, size ? 0 : -kMaxTravelMM, kMaxTravelMM,
                                 size ? 0 : -kMaxTravelInch, kMaxTravelInch,
                                 wxGetTranslation(size ? kAxisNames[index] : kMarginNames[index - 3]).ToStdWstring());
}

bool StockDialog::CheckField(int index, double mm) const
{
    const auto problem = FieldProblem(index, mm);
    if (!problem)
        return true;
    GetPlatform()->Error(*problem + TypedTextNote(fields[index]->GetValue().ToStdWstring()));
    fields[index]->SetFocus();
    fields[index]->SelectAll();
    return false;
}

bool StockDialog::ReadControls(bool validate)
{
    double typed[9] = {};
    for (int i = 0; i < 9; ++i) {
        // The figure as read is kept for the range check, which must judge what was typed and not
        // what FieldLength made of it.
        typed[i] = ReadField(i);
        FigureAt(values, i) = FieldLength(typed[i]);
    }
    GetCheckBoxValue(idFixedStock, values.fixedStock);
    if (!validate)
        return true;
    for (int i = 0; i < 9; ++i)
        if (!CheckField(i, typed[i]))
            return false;
    // Runs only once all nine ranges have passed, so an out-of-range margin is named before a size
    // of zero.
    for (int axis = 0; axis < 3; ++axis)
        if (!CheckPositiveDimension(fields[axis], values.size[axis], values.displayMM,
                                    wxGetTranslation(kAxisNames[axis]).ToStdWstring()))
            return false;
    return true;
}

void StockDialog::Recalculate(int index)
{
    const double typed = ReadField(index);
    // Text without a finite number in the field's range stays as typed, for OK to name.
    if (FieldProblem(index, typed))
        return;
    Absorb(index, typed);
    UpdateControls();
}

void StockDialog::Absorb(int index, double typed)
{
    // Index 8 gives axis 2 with the high side, the top margin; index 5 gives the same axis with
    // the low side.
    const int axis = index % 3;
    if (index < 3) {
        StockSizeEdited(values, axis, typed);
    } else {
        bool fixed = false;
        GetCheckBoxValue(idFixedStock, fixed);
        StockMarginEdited(values, axis, index >= 6, typed, fixed);
    }
}

void StockDialog::AbsorbModifiedFields()
{
    // Read before any is absorbed: writing the figures back rewrites every field.
    double typed[9] = {};
    bool any = false;
    for (int i = 0; i < 9; ++i)
        if (modified[i]) {
            typed[i] = ReadField(i);
            any = true;
        }
    if (!any)
        return;
    // Each edit works on the figures the earlier ones left behind, so with several fields waiting
    // the later ones have the last word. A figure out of range is passed over.
    for (int i = 0; i < 9; ++i)
        if (modified[i] && !FieldProblem(i, typed[i]))
            Absorb(i, typed[i]);
    UpdateControls();
}

void StockDialog::OnCentre(int axis)
{
    // Both margins are taken from the fields and not from the stored figures, so one typed a
    // moment ago counts. Axis 1 reads fields 4 and 7, front and back.
    CentreStockAxis(values, axis, FieldLength(ReadField(3 + axis)), FieldLength(ReadField(6 + axis)));
    UpdateControls();
}

void StockDialog::OnFit(wxCommandEvent&)
{
    FitStockToModel(values);
    UpdateControls();
}

void StockDialog::OnOK(wxCommandEvent&)
{
    // OK may come while a typed figure still waits in its field (a key
    // shortcut, or a button that takes no focus): it counts as if left.
    for (int i = 0; i < 9; ++i)
        if (modified[i] && !CheckField(i, ReadField(i)))
            return;
    AbsorbModifiedFields();
    // On a refusal the dialog stays open, with the field at fault already focused by the check.
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void StockDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
