#pragma once
// The stock dialog ("ID_DLGDEFINESTOCK2"): the block's sizes and the margins
// around the model. Every edit of a field is absorbed by the others when the
// field is left or Enter is pressed in it; OK takes the figures as shown, each
// at the precision it was computed with unless the user typed over it.

#include <optional>
#include <string>

#include <wx/dialog.h>

#include "StockValues.h"

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxFocusEvent;
class wxStaticText;
class wxTextCtrl;

class StockDialog : public wxDialog {
public:
    StockDialog();
    // False when the resource lacks one of the controls; the dialog is then unusable.
    bool IsComplete() const { return complete; }
    bool Run();
    // Writes every figure and the fixed-stock flag; no field is left modified.
    void UpdateControls();
    // With validate, refuses the first figure out of its range, then the first
    // stock size that is not above zero.
    bool ReadControls(bool validate);

    StockValues values;

private:
    bool CreateControls();
    void BindField(wxTextCtrl* field, int index);
    // Field index: 0..2 sizes, 3..5 low margins, 6..8 high margins (X, Y, Z).
    void Recalculate(int index);
    // The edit of one field taken into the figures, the fields left as they are.
    void Absorb(int index, double typed);
    // Every field still modified, in field order, then the figures written back.
    void AbsorbModifiedFields();
    // NaN for text without a finite number.
    double ReadField(int index) const;
    // The words naming the field and its range when the figure is outside it.
    std::optional<std::wstring> FieldProblem(int index, double mm) const;
    // The same shown, the field focused; false after the message.
    bool CheckField(int index, double mm) const;
    void OnCentre(int axis);
    void OnFit(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    bool complete = false;
    wxTextCtrl* fields[9] = {};
    bool modified[9] = {};
    wxCheckBox* idFixedStock = nullptr;
    wxStaticText* idUnitsText = nullptr;
};

bool RunRealStockDialog(StockValues& values);
