/*
 * Moves one number between a text field and its bound variable, and refuses text that does not
 * fit. TransferToWindow remembers the text it wrote in shownText; as long as the field still holds
 * it, Problem accepts it and TransferFromWindow leaves the variable alone. Other text goes through
 * Read, which uses NaN for "no number". Exactly one of the two pointers is set by the
 * constructors, and integer decides which kind applies.
 */
#include "TypedNumberValidator.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "gui/RangeMessages.h"
#include "gui/TypedNumber.h"

CTypedNumberValidator::CTypedNumberValidator(double* value, int decimals, double min, double max, wxString name)
    : number(value), decimals(decimals), min(min), max(max), name(std::move(name))
{
}

CTypedNumberValidator::CTypedNumberValidator(int* value, int min, int max, wxString name)
    : integer(value), min(min), max(max), name(std::move(name))
{
}

wxTextCtrl* CTypedNumberValidator::Control() const { return dynamic_cast<wxTextCtrl*>(GetWindow()); }

double CTypedNumberValidator::Read(const wxString& text) const
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (integer) {
        const auto typed = ReadTypedInteger(text.ToStdWstring());
        return typed ? *typed : none;
    }
    const auto typed = ReadTypedNumber(text.ToStdWstring());
    return typed ? *typed : none;
}

wxString CTypedNumberValidator::Problem(const wxString& text) const
{
    // The figure shown stands for the value it was written from.
    if (!shownText.empty() && text == shownText)
        return {};
    // Only changed text gets this far, so a bound value already outside the range passes while its
    // field is untouched.
    const double value = Read(text);
    if (integer) {
        // No range of a count or speed reaches the least int.
        const int whole = std::isfinite(value) ? static_cast<int>(value) : std::numeric_limits<int>::min();
        const auto problem =
            IntegerRangeMessage(whole, static_cast<int>(min), static_cast<int>(max), name.ToStdWstring());
        return problem ? wxString(*problem + TypedTextNote(text.ToStdWstring())) : wxString();
    }
    const auto problem = NumberRangeMessage(value, decimals, min, max, name.ToStdWstring());
    return problem ? wxString(*problem + TypedTextNote(text.ToStdWstring())) : wxString();
}

bool CTypedNumberValidator::Validate(wxWindow* parent)
{
    wxTextCtrl* control = Control();
    if (!control || !control->IsEnabled())
        return true;
    const wxString problem = Problem(control->GetValue());
    if (problem.empty())
        return true;
    control->SetFocus();
    control->SelectAll();
    // Over its own dialog, so the box cannot open behind it.
    wxMessageBox(problem, wxGetTranslation("Error"), wxOK | wxCENTRE, parent);
    return false;
}

bool CTypedNumberValidator::TransferToWindow()
{
    wxTextCtrl* control = Control();
    if (!control)
        return false;
    shownText = integer ? wxString(fmt::format(L"{}", *integer))
                        : wxString(ShortNumberText(*number, decimals));
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    control->ChangeValue(shownText);
    return true;
}

bool CTypedNumberValidator::TransferFromWindow()
{
    wxTextCtrl* control = Control();
    if (!control)
        return false;
    const wxString text = control->GetValue();
    // Reading a rounded figure back would lose digits: 0.123456 shown as 0.123 must stay 0.123456.
    if (!shownText.empty() && text == shownText)
        return true;
    const double value = Read(text);
    // Only the lack of a number is caught here; the range is checked in Validate, which therefore
    // has to run first.
    if (!std::isfinite(value))
        return false;
    if (integer)
        *integer = static_cast<int>(value);
    else
        *number = value;
    // The variable now holds the typed value, so the earlier text no longer stands for it and must
    // be judged like any other until the next TransferToWindow.
    shownText.clear();
    return true;
}
