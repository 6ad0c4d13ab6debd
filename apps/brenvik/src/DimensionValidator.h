#pragma once
// The validator of every text field that holds one length. It keeps every key
// as typed (the text is judged whole, by gui/TypedNumber.h's rule, a unit word
// allowed after the number), selects the whole text on entry, marks a
// field whose text is no acceptable length in light yellow, rewrites a valid
// field in its canonical form when it is left, and makes the dialog's
// validation refuse a bad field with a message, putting the caret back into
// it. GUI thread only; the bound length must outlive the control.

#include <memory>

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/validate.h>

#include "DimensionValidatorPolicy.h"
#include "bv/dimension.h"

class wxTextCtrl;

class CDimensionValidator : public wxValidator {
public:
    // Bound to no length: only the toolkit's class record makes these.
    CDimensionValidator();
    explicit CDimensionValidator(Dimension* value);
    // Also refuses a value (in its own unit) outside [minimum, maximum].
    CDimensionValidator(double minimum, double maximum, Dimension* value);
    CDimensionValidator(const CDimensionValidator& other);

    wxObject* Clone() const override;
    // False (after telling the user) when the field is not acceptable; a
    // disabled field always passes.
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    // Checks the text, sets the error text and the highlight; shows nothing.
    virtual bool ValidateText();

    void SetFieldName(wxString name) { fieldName = std::move(name); }
    // Refuses a length outside [minMM, maxMM], naming the field and the range
    // in the field's unit (inch limits are the millimetre ones / 25.4); text
    // that is no length is refused in the same words, ahead of any policy.
    void SetRangeMM(double minMM, double maxMM);
    // The same with inch limits of their own (an inch field's figures need not
    // be the millimetre ones / 25.4).
    void SetRange(double minMM, double maxMM, double minInch, double maxInch);
    // Only names the range to text that is no length (with a policy set); a
    // length goes to the policy and then to the dialog, whose own words
    // refuse one outside the range.
    void NameRangeMM(double minMM, double maxMM);
    void SetPolicy(std::shared_ptr<DimensionValidatorPolicyImpl> rule) { policy = std::move(rule); }
    // The window exists and is a text control.
    bool CheckValidator() const;

    void OnKillFocus(wxFocusEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnMouseDown(wxMouseEvent& event);

    // The background of a field whose text is refused.
    static wxColour HighlightColour() { return wxColour(255, 255, 140, 255); }

private:
    wxTextCtrl* Control() const;
    // The text as a length; bare numbers take the unit of `into`.
    static bool Parse(const wxString& text, Dimension& into);
    // What is wrong with the text, in words naming the field; empty when nothing.
    wxString Problem(const wxString& text) const;
    // The same without the note on the text's own form (gui/RangeMessages.h).
    wxString TextProblem(const wxString& text) const;
    void ShowConflict(wxWindow* parent, const wxString& message);

    Dimension* bound = nullptr;
    double minimum = 0;
    double maximum = 0;
    bool rangeCheck = false;
    bool rangeMMCheck = false;
    bool rangeMMNamed = false;
    double minimumMM = 0;
    double maximumMM = 0;
    double minimumInch = 0;
    double maximumInch = 0;
    wxString errormsg_;
    bool highlighted = false;
    wxColour savedBackground;
    wxString fieldName;
    std::shared_ptr<DimensionValidatorPolicyImpl> policy;
    wxString shownText;  // what TransferToWindow last wrote

    wxDECLARE_DYNAMIC_CLASS(CDimensionValidator);
    wxDECLARE_EVENT_TABLE();
};

// A validator for a length that must be above zero; a non-empty name leads the message.
CDimensionValidator MakePositiveDimValidator(Dimension* value, wxString fieldName);
// The same for a length that must be zero or above.
CDimensionValidator MakePositiveOrZeroDimValidator(Dimension* value, wxString fieldName);
