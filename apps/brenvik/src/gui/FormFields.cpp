#include "gui/FormFields.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include "bv/str.h"
#include "gui/FormatNumber.h"
#include "gui/TypedNumber.h"

namespace {

void QuietSet(wxTextCtrl* text, const wxString& value)
{
    text->SelectNone();
    text->ChangeValue(value);
    text->DiscardEdits();
}

// The full-precision value behind a field's rounded text. A field the user
// has not edited reads back as this value, so showing a figure (in either
// unit, any number of times) never rounds what is stored.
class ShownValue : public wxClientData {
public:
    ShownValue(wxString text, double value, int unit) : text(std::move(text)), value(value), unit(unit) {}
    wxString text;
    double value;
    int unit;  // kShownMM, kShownInch, kShownNumber or kTypedNoNumber
};

enum { kShownNumber = 0, kShownMM = 1, kShownInch = 2, kTypedNoNumber = 3 };

// A field read as no number remembers what was typed: a dialog that writes its
// figures back (after a tool or a path was picked) shows that text again, for
// OK to refuse by name, and not "nan" or a number nobody typed.
void RememberRefusedText(wxTextCtrl* text)
{
    text->SetClientObject(
        new ShownValue(text->GetValue(), std::numeric_limits<double>::quiet_NaN(), kTypedNoNumber));
}

bool PutBackRefusedText(wxTextCtrl* text)
{
    const auto* refused = dynamic_cast<const ShownValue*>(text->GetClientObject());
    if (!refused || refused->unit != kTypedNoNumber)
        return false;
    QuietSet(text, refused->text);
    return true;
}

void SetShown(wxTextCtrl* text, const std::wstring& pointText, double value, int unit)
{
    if (!std::isfinite(value) && PutBackRefusedText(text))
        return;
    const wxString shown = InUserDecimals(pointText);
    QuietSet(text, shown);
    text->SetClientObject(new ShownValue(shown, value, unit));
}

// The value shown in the field when its text is still the one written there.
bool ReadShown(wxTextCtrl* text, int unit, double& value)
{
    const auto* shown = dynamic_cast<const ShownValue*>(text->GetClientObject());
    if (!shown || shown->unit != unit || shown->text != text->GetValue())
        return false;
    value = shown->value;
    return true;
}

}  // namespace

void SetUnitsCaption(wxWindow* label, bool isMM)
{
    label->SetLabel(isMM ? wxGetTranslation("All units are mm") : wxGetTranslation("All units are in inches"));
}

void SetLengthUnitLabel(wxWindow* label, bool isMM)
{
    label->SetLabel(isMM ? wxGetTranslation("mm") : wxGetTranslation("in"));
}

void SetRateUnitLabel(wxWindow* label, bool isMM)
{
    label->SetLabel(isMM ? wxGetTranslation("mm/min") : wxGetTranslation("in/min"));
}

void SetTextValue(wxTextCtrl* text, std::string value) { QuietSet(text, wxString::FromUTF8(value)); }

void SetTextValue(wxTextCtrl* text, std::wstring value)
{
    text->SelectNone();
    text->ChangeValue(value);
}

void SetLabelText(wxWindow* window, const std::string& label) { window->SetLabel(wxString::FromUTF8(label)); }

void SetLabelText(wxWindow* window, const std::wstring& label) { window->SetLabel(label); }

void SetDimensionText(wxTextCtrl* text, double mm, bool isMM, int decimals)
{
    SetShown(text, DimensionDisplayText(mm, isMM, decimals), mm, isMM ? kShownMM : kShownInch);
}

void SetDimensionLabel(wxControl* label, double mm, bool isMM, int decimals)
{
    label->SetLabelText(DimensionDisplayText(mm, isMM, decimals));
}

void SetDimensionLabelWithUnit(wxControl* label, double mm, bool isMM, int decimals)
{
    label->SetLabelText(DimensionDisplayText(mm, isMM, decimals) + (isMM ? L" mm" : L" in"));
}

void SetNumberText(wxTextCtrl* text, double value, int decimals)
{
    // fmt writes '.' whatever the locale; no negative-zero rule on purpose.
    SetShown(text, fmt::format(L"{:.{}f}", ZeroClamp(value), decimals < 0 ? 3 : decimals), value, kShownNumber);
}

void SetIntegerText(wxTextCtrl* text, int value)
{
    if (value == kNoTypedInteger && PutBackRefusedText(text))
        return;
    QuietSet(text, wxString::FromUTF8(fmt::format("{}", value)));
}

void SetChoiceFromBool(wxChoice* choice, bool value) { choice->SetSelection(value ? 1 : 0); }

void SetChoiceSelection(wxChoice* choice, int index) { choice->SetSelection(index); }

void SetCheckBoxValue(wxCheckBox* box, bool value) { box->SetValue(value); }

bool GetBoolFromChoice(wxChoice* choice, bool& value)
{
    value = choice->GetSelection() > 0;
    return true;
}

bool GetChoiceSelection(wxChoice* choice, int& index)
{
    index = choice->GetSelection();
    return index >= 0;
}

void GetCheckBoxValue(wxCheckBox* box, bool& value) { value = box->GetValue(); }

bool GetTextValue(wxTextCtrl* text, std::string& value)
{
    value = text->GetValue().utf8_string();
    return true;
}

bool GetTextValue(wxTextCtrl* text, std::wstring& value)
{
    value = text->GetValue().ToStdWstring();
    return true;
}

bool GetDimensionFromText(wxTextCtrl* text, double& mm, bool isMM)
{
    if (ReadShown(text, isMM ? kShownMM : kShownInch, mm))
        return true;
    mm = std::numeric_limits<double>::quiet_NaN();
    const auto typed = ReadTypedLength(text->GetValue().ToStdWstring());
    if (!typed) {
        RememberRefusedText(text);
        return false;
    }
    // A unit typed after the number wins over the field's.
    const bool typedMM = typed->unit < 0 ? isMM : typed->unit == 1;
    const double read = typedMM ? typed->value : typed->value * 25.4;
    if (!std::isfinite(read)) {
        RememberRefusedText(text);
        return false;
    }
    mm = read;
    return true;
}

bool GetNumberFromText(wxTextCtrl* text, double& value)
{
    if (ReadShown(text, kShownNumber, value))
        return true;
    value = std::numeric_limits<double>::quiet_NaN();
    const auto typed = ReadTypedNumber(text->GetValue().ToStdWstring());
    if (!typed) {
        RememberRefusedText(text);
        return false;
    }
    value = *typed;
    return true;
}

bool HoldsRefusedText(wxTextCtrl* text)
{
    const auto* refused = dynamic_cast<const ShownValue*>(text->GetClientObject());
    return refused && refused->unit == kTypedNoNumber && refused->text == text->GetValue();
}

bool GetIntegerFromText(wxTextCtrl* text, int& value)
{
    const auto typed = ReadTypedInteger(text->GetValue().ToStdWstring());
    value = typed ? *typed : kNoTypedInteger;
    if (!typed)
        RememberRefusedText(text);
    return typed.has_value();
}
