#include "DimensionValidator.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "bv/InternalCheck.h"

namespace {

// What a length may be typed with: digits, sign, either decimal mark, the
// letters of "in" and "mm", and the blank before a unit. No '+'.
const wxString& AcceptedCharacters()
{
    static const wxString accepted = "1234567890-.,iInNmM ";
    return accepted;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CDimensionValidator, wxValidator);

wxBEGIN_EVENT_TABLE(CDimensionValidator, wxValidator)
    EVT_CHAR(CDimensionValidator::OnChar)
    EVT_KILL_FOCUS(CDimensionValidator::OnKillFocus)
    EVT_SET_FOCUS(CDimensionValidator::OnSetFocus)
    EVT_LEFT_DOWN(CDimensionValidator::OnMouseDown)
wxEND_EVENT_TABLE()

CDimensionValidator::CDimensionValidator() = default;

CDimensionValidator::CDimensionValidator(Dimension* value) : bound(value) {}

CDimensionValidator::CDimensionValidator(double minimum, double maximum, Dimension* value)
    : bound(value), minimum(minimum), maximum(maximum), rangeCheck(true)
{
}

CDimensionValidator::CDimensionValidator(const CDimensionValidator& other)
    : wxValidator(),
      bound(other.bound),
      minimum(other.minimum),
      maximum(other.maximum),
      rangeCheck(other.rangeCheck),
      highlighted(other.highlighted),
      savedBackground(other.savedBackground),
      fieldName(other.fieldName),
      policy(other.policy),
      shownText(other.shownText)
{
    Copy(other);
}

wxObject* CDimensionValidator::Clone() const { return new CDimensionValidator(*this); }

wxTextCtrl* CDimensionValidator::Control() const { return dynamic_cast<wxTextCtrl*>(GetWindow()); }

bool CDimensionValidator::CheckValidator() const
{
    wxCHECK_MSG(GetWindow(), false, "No window associated with validator");
    wxCHECK_MSG(Control(), false, "wxTextValidator is only for wxTextCtrl's");
    return true;
}

bool CDimensionValidator::Parse(const wxString& text, Dimension& into)
{
    return into.FromString(text.ToStdWstring(), true);
}

bool CDimensionValidator::ValidateText()
{
    if (!CheckValidator())
        return false;
    wxTextCtrl* control = Control();
    if (!control->IsEnabled())
        return true;
    errormsg_.clear();
    bool ok = true;
    const wxString text = control->GetValue();
    // A validator bound to nothing checks the text against a length of the default unit.
    Dimension typed = bound ? *bound : Dimension();
    if (!Parse(text, typed)) {
        errormsg_.Printf(wxGetTranslation("'%s' is not a dimension"), text);
        ok = false;
    } else if (rangeCheck && (typed.GetValue() > maximum || typed.GetValue() < minimum)) {
        errormsg_.Printf(wxGetTranslation("'%s' should be between %2.4f and %2.4f"), text, minimum, maximum);
        ok = false;
    }
    ok = ok && (!policy || policy->IsValid(typed));

    if (!ok && !highlighted) {
        savedBackground = control->GetBackgroundColour();
        control->SetBackgroundColour(HighlightColour());
        control->Refresh();
        highlighted = true;
    } else if (ok && highlighted) {
        control->SetBackgroundColour(savedBackground);
        control->Refresh();
        highlighted = false;
    }
    return ok;
}

void CDimensionValidator::ShowConflict(wxWindow* parent, const wxString& message)
{
    wxTextCtrl* control = Control();
    control->SetFocus();
    control->SelectAll();
    wxMessageBox(message, wxGetTranslation("Validation conflict"), wxOK | wxICON_EXCLAMATION, parent);
}

bool CDimensionValidator::Validate(wxWindow* parent)
{
    if (!CheckValidator())
        return false;
    wxTextCtrl* control = Control();
    if (!control->IsEnabled())
        return true;
    const bool ok = ValidateText();
    // The rule judges the text alone: text that is no length leaves this unset,
    // which every rule refuses, so the user reads the rule's words.
    Dimension typed;
    Parse(control->GetValue(), typed);
    if (!policy || policy->IsValid(typed)) {
        if (!ok) {
            BV_VERIFY(!errormsg_.empty(), "!errormsg_.empty()");
            ShowConflict(parent, errormsg_);
        }
        return ok;
    }
    const wxString subject = fieldName.empty() ? "\"" + control->GetValue() + "\" " : fieldName + " ";
    ShowConflict(parent, subject + policy->GetErrorText(typed));
    return false;
}

bool CDimensionValidator::TransferToWindow()
{
    if (!BV_VERIFY(CheckValidator(), "CheckValidator()"))
        return false;
    wxTextCtrl* control = Control();
    if (bound) {
        // A dialog gives its lengths values before it fills its controls.
        if (!BV_VERIFY(bound->IsSet(), "bound length is set"))
            return false;
        shownText = bound->ToWString(bound->IsInch() ? 4 : 3, true);
        control->SetValue(shownText);
    }
    ValidateText();
    return true;
}

bool CDimensionValidator::TransferFromWindow()
{
    if (!CheckValidator())
        return false;
    if (!bound)
        return true;
    // A field left as it was shown keeps the length it was given: its text is rounded.
    if (!shownText.empty() && Control()->GetValue() == shownText)
        return true;
    return Parse(Control()->GetValue(), *bound);
}

void CDimensionValidator::OnChar(wxKeyEvent& event)
{
    if (GetWindow()) {
        const int code = event.GetKeyCode();
        if (code >= 32 && code <= 300 && code != WXK_DELETE && AcceptedCharacters().Find(wxUniChar(code)) == wxNOT_FOUND) {
            if (!wxValidator::IsSilent())
                wxBell();
            return;
        }
    }
    event.Skip();
}

void CDimensionValidator::OnSetFocus(wxFocusEvent& event)
{
    if (wxTextCtrl* control = Control())
        control->SelectAll();
    event.Skip();
}

void CDimensionValidator::OnMouseDown(wxMouseEvent& event)
{
    wxWindow* window = GetWindow();
    if (!window || window->HasFocus()) {
        event.Skip();
        return;
    }
    // The first click only enters the field (which selects its text); the
    // caret is placed by the next one.
    window->SetFocus();
}

void CDimensionValidator::OnKillFocus(wxFocusEvent& event)
{
    wxWindow* window = GetWindow();
    // A field losing the focus because its dialog is going away must not
    // write into a length that may already be gone with it.
    const bool deleting = window && window->IsBeingDeleted();
    if (window && !deleting && Control() && ValidateText()) {
        wxWindowUpdateLocker frozen(window);
        TransferFromWindow();
        TransferToWindow();
    }
    if (window && !deleting && window->GetParent() && window->GetParent()->IsShown()) {
        // Lets the dialog refresh what depends on this value.
        wxUpdateUIEvent update(window->GetId());
        update.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(update);
    }
    event.Skip();
}

namespace {

template <class Policy>
CDimensionValidator MakePolicyValidator(Dimension* value, const wxString& fieldName)
{
    CDimensionValidator validator(value);
    validator.SetPolicy(std::make_shared<Policy>());
    if (!fieldName.empty())
        validator.SetFieldName(fieldName);
    return validator;
}

}  // namespace

CDimensionValidator MakePositiveDimValidator(Dimension* value, wxString fieldName)
{
    return MakePolicyValidator<PositiveDimPolicy>(value, fieldName);
}

CDimensionValidator MakePositiveOrZeroDimValidator(Dimension* value, wxString fieldName)
{
    return MakePolicyValidator<PositiveOrZeroDimPolicy>(value, fieldName);
}
