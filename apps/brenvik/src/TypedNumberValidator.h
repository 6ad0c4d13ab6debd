#pragma once
// The validator of a text field that holds one plain number (a factor, an
// angle, a speed, a tool number) bound to a variable. Every key is kept as
// typed; the text is judged whole by gui/TypedNumber.h's rule and refused,
// naming the field and its range in a box over the dialog, with the caret put
// back into the field. A
// field left as it was shown keeps the full-precision value behind its rounded
// figure. A disabled field always passes. GUI thread only; the bound variable
// must outlive the control.

#include <wx/string.h>
#include <wx/validate.h>

class wxTextCtrl;

class CTypedNumberValidator : public wxValidator {
public:
    // A number shown with up to `decimals` decimals (trailing zeros dropped),
    // refused outside [min, max].
    CTypedNumberValidator(double* value, int decimals, double min, double max, wxString name);
    // A whole number within [min, max].
    CTypedNumberValidator(int* value, int min, int max, wxString name);
    CTypedNumberValidator(const CTypedNumberValidator& other) = default;

    wxObject* Clone() const override { return new CTypedNumberValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // The words refusing the text, or empty when it is a number in range.
    wxString Problem(const wxString& text) const;

private:
    wxTextCtrl* Control() const;
    // The number the text holds, or NaN.
    double Read(const wxString& text) const;

    double* number = nullptr;
    int* integer = nullptr;
    int decimals = 0;
    double min = 0;
    double max = 0;
    wxString name;
    wxString shownText;
};
