/*
 * Joins the message builders to the screen. Each check hands its numbers to the matching builder
 * and passes the answer on to Report, which alone opens the box and moves the focus. An empty
 * answer means the value passed, and the control is then left untouched.
 */
#include "gui/RangeChecks.h"

#include <optional>

#include <wx/textctrl.h>

#include "camlib/GuiPlatform.h"
#include "gui/RangeMessages.h"

namespace {

// Sends the user back to the field that was refused.
bool Report(wxTextCtrl* text, const std::optional<std::wstring>& message)
{
    if (!message)
        return true;
    // The note is either empty or begins with its own line break, so the two texts can simply be
    // joined.
    GetPlatform()->Error(*message + TypedTextNote(text->GetValue().ToStdWstring()));
    text->SetFocus();
    text->SelectAll();
    return false;
}

}  // namespace

bool CheckDimensionRange(wxTextCtrl* text, double valueMM, bool isMM, double minMM, double maxMM, double minInch,
                         double maxInch, std::wstring name)
{
    return Report(text, DimensionRangeMessage(valueMM, isMM, minMM, maxMM, minInch, maxInch, name));
}

bool CheckPositiveDimension(wxTextCtrl* text, double valueMM, bool isMM, std::wstring name)
{
    return Report(text, PositiveDimensionMessage(valueMM, isMM, name));
}

bool CheckNumberRange(wxTextCtrl* text, double value, int decimals, double min, double max, std::wstring name)
{
    return Report(text, NumberRangeMessage(value, decimals, min, max, name));
}

bool CheckIntegerRange(wxTextCtrl* text, int value, int min, int max, std::wstring name)
{
    return Report(text, IntegerRangeMessage(value, min, max, name));
}
