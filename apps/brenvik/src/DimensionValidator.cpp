/*
 * Judges the text of one length field and moves it to and from a Dimension that someone else owns.
 * TextProblem parses the text, applies the rules that are set and returns the first objection,
 * which ValidateText turns into the error text and the field's background. Validate adds the
 * message box, while OnKillFocus stores and rewrites a good text when the field is left.
 * TransferToWindow remembers what it wrote so that TransferFromWindow can recognise an untouched
 * field. A control keeps a clone of the validator it is given, so names, ranges and policies must
 * be set before that.
 */
#include "DimensionValidator.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <cmath>
#include <limits>

#include "bv/InternalCheck.h"
#include "gui/RangeMessages.h"
#include "gui/TypedNumber.h"

// Lets the toolkit make the class by name, for which the default constructor is needed; the table
// in DialogClassRecords.cpp expects this record.
wxIMPLEMENT_DYNAMIC_CLASS(CDimensionValidator, wxValidator);

wxBEGIN_EVENT_TABLE(CDimensionValidator, wxValidator)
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

// A member added to the class must be added here too, or the clone a control holds loses it. Only
// errormsg_ is left out, since ValidateText sets it anew. The policy object is shared between
// copies, not duplicated.
CDimensionValidator::CDimensionValidator(const CDimensionValidator& other)
    : wxValidator(),
      bound(other.bound),
      minimum(other.minimum),
      maximum(other.maximum),
      rangeCheck(other.rangeCheck),
      rangeMMCheck(other.rangeMMCheck),
      rangeMMNamed(other.rangeMMNamed),
      minimumMM(other.minimumMM),
      maximumMM(other.maximumMM),
      minimumInch(other.minimumInch),
      maximumInch(other.maximumInch),
      highlighted(other.highlighted),
      savedBackground(other.savedBackground),
      fieldName(other.fieldName),
      policy(other.policy),
      shownText(other.shownText)
{
    // The base part is default-made above, so the toolkit's own validator state has to be taken
    // over by this call.
    Copy(other);
}

wxObject* CDimensionValidator::Clone() const { return new CDimensionValidator(*this); }

// Null both without a window and for a window that is no text control.
wxTextCtrl* CDimensionValidator::Control() const { return dynamic_cast<wxTextCtrl*>(GetWindow()); }

bool CDimensionValidator::CheckValidator() const
{
    wxCHECK_MSG(GetWindow(), false, "No window associated with validator");
    wxCHECK_MSG(Control(), false, "wxTextValidator is only for wxTextCtrl's");
    return true;
}

// For example, 0 to 254 mm gives an inch range of 0 to 10.
void CDimensionValidator::SetRangeMM(double minMM, double maxMM) { SetRange(minMM, maxMM, minMM / 25.4, maxMM / 25.4); }

void CDimensionValidator::SetRange(double minMM, double maxMM, double minInch, double maxInch)
{
    rangeMMCheck = true;
    minimumMM = minMM;
    maximumMM = maxMM;
    minimumInch = minInch;
    maximumInch = maxInch;
}

// Uses the same limit fields as SetRange but leaves rangeMMCheck alone, so on its own it never
// refuses a length. If both are called, the later limits replace the earlier ones.
void CDimensionValidator::NameRangeMM(double minMM, double maxMM)
{
    rangeMMNamed = true;
    minimumMM = minMM;
    maximumMM = maxMM;
    minimumInch = minMM / 25.4;
    maximumInch = maxMM / 25.4;
}

bool CDimensionValidator::Parse(const wxString& text, Dimension& into)
{
    const auto typed = ReadTypedLength(text.ToStdWstring());
    if (!typed)
        return false;
    // Works on a copy, so a refused text leaves the caller's length as it was.
    Dimension read = into;
    // Unit 1 is millimetres and 0 is inches; any other value sets the bare number in the unit the
    // length already has.
    if (typed->unit == 1)
        read.SetMM(typed->value);
    else if (typed->unit == 0)
        read.SetInch(typed->value);
    else
        read.SetValue(typed->value);
    // 1e308 inches is a number, but no length in millimetres.
    if (!std::isfinite(read.GetMM()))
        return false;
    into = read;
    return true;
}

wxString CDimensionValidator::Problem(const wxString& text) const
{
    // An empty result means the text is accepted, so the note may be added only to a real problem.
    const wxString problem = TextProblem(text);
    return problem.empty() ? problem : problem + TypedTextNote(text.ToStdWstring());
}

// The order of the tests decides which words the user sees, because the first match returns:
// unreadable text in a named field with a range and a policy, then the policy, then the range with
// separate unit limits, then the plain range, and last unreadable text that no rule has caught.
wxString CDimensionValidator::TextProblem(const wxString& text) const
{
    // A validator bound to nothing checks the text against a length of the default unit.
    Dimension typed = bound ? *bound : Dimension();
    // Parses into a copy of the bound length: bare numbers take its unit, and judging a text never
    // changes the length itself.
    const bool read = Parse(text, typed);
    const wxString subject = fieldName.empty() ? "\"" + text + "\"" : fieldName;
    // A field with a range names it, and what was typed, for text that is no
    // length at all: "1e999" is not refused for being zero or below.
    if (policy && (rangeMMCheck || rangeMMNamed) && !read && !fieldName.empty()) {
        const bool shownMM = bound ? bound->IsMM() : typed.IsMM();
        // Not-a-number stands for the length that could not be read. The result is dereferenced
        // directly, which relies on a message being returned for that value.
        return *DimensionRangeMessage(std::numeric_limits<double>::quiet_NaN(), shownMM, minimumMM, maximumMM,
                                      minimumInch, maximumInch, (subject + " '" + text + "'").ToStdWstring());
    }
    // A field named Depth with a positive policy and the text abc gives: Depth 'abc' value must be
    // greater than zero.
    if (policy && !read && !fieldName.empty())
        return fieldName + " '" + text + "' " + policy->GetErrorText(typed);
    // Unreadable text gets here only when the field has no name, and the subject is then the
    // quoted text. The policy is not asked about it, because typed would still hold the old
    // length.
    if (policy && (!read || !policy->IsValid(typed)))
        return subject + " " + policy->GetErrorText(typed);
    if (rangeMMCheck) {
        const double mm = read ? typed.GetMM() : std::numeric_limits<double>::quiet_NaN();
        // Named in the unit the field shows.
        const bool shownMM = bound ? bound->IsMM() : typed.IsMM();
        if (const auto problem = DimensionRangeMessage(mm, shownMM, minimumMM, maximumMM, minimumInch,
                                                       maximumInch, subject.ToStdWstring()))
            return *problem;
    }
    // These limits are compared with the value in the length's own unit, not in millimetres, and
    // both ends are allowed.
    if (rangeCheck && (!read || !(typed.GetValue() >= minimum && typed.GetValue() <= maximum))) {
        wxString message;
        message.Printf(wxGetTranslation("'%s' should be between %2.4f and %2.4f"), text, minimum, maximum);
        return fieldName.empty() ? message : fieldName + ": " + message;
    }
    // Even a field without rules must hold a length.
    if (!read) {
        wxString message;
        message.Printf(wxGetTranslation("'%s' is not a dimension"), text);
        return fieldName.empty() ? message : fieldName + ": " + message;
    }
    return {};
}

bool CDimensionValidator::ValidateText()
{
    if (!CheckValidator())
        return false;
    wxTextCtrl* control = Control();
    // A disabled field passes unjudged and keeps its present colour and error text.
    if (!control->IsEnabled())
        return true;
    errormsg_ = Problem(control->GetValue());
    const bool ok = errormsg_.empty();
    // The colour changes only when the verdict does. Saving the background again while the field
    // is already marked would store the highlight as the colour to restore.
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
    if (!Control()->IsEnabled())
        return true;
    if (ValidateText())
        return true;
    // ValidateText has just left the reason in errormsg_; an override of it must do the same, or
    // the box has no fitting words.
    ShowConflict(parent, errormsg_);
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
        // Three decimals in millimetres and four in inches are also what PositiveDimPolicy rounds
        // to, so a length shown as zero is judged as zero. A length of 0.0004 mm is refused for
        // that reason.
        shownText = InUserDecimals(bound->ToWString(bound->IsInch() ? 4 : 3, true));
        control->SetValue(shownText);
    }
    // The verdict is not returned: an unacceptable length is still shown, only marked.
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
    // Parse writes to the bound length only when it succeeds, so a false result leaves the old
    // length in place.
    return Parse(Control()->GetValue(), *bound);
}

void CDimensionValidator::OnSetFocus(wxFocusEvent& event)
{
    if (wxTextCtrl* control = Control())
        control->SelectAll();
    // The control's own focus handling must still run after this one.
    event.Skip();
}

void CDimensionValidator::OnMouseDown(wxMouseEvent& event)
{
    wxWindow* window = GetWindow();
    // In a field that already has the focus the click goes on to the control, which places the
    // caret itself.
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
    // A refused text stays as typed for the user to correct; ValidateText has marked it by now.
    if (window && !deleting && Control() && ValidateText()) {
        // The text is stored first and then shown again from the stored length. A typed 2.00004 mm
        // is stored in full but shown with three decimals, and the next time the field is left the
        // text equals shownText, so the full value survives.
        wxWindowUpdateLocker frozen(window);
        TransferFromWindow();
        TransferToWindow();
    }
    if (window && !deleting && window->GetParent() && window->GetParent()->IsShown()) {
        // Lets the dialog refresh what depends on this value.
        wxUpdateUIEvent update(window->GetId());
        // ProcessEvent runs the handlers at once, so they already see the length stored above.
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
    // Each call makes its own policy object, which the validator's later copies share.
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
