#include "gui/FieldWidth.h"

#include <algorithm>

#include <wx/textctrl.h>

const std::vector<wxString>& WidestLengthTexts()
{
    static const std::vector<wxString> texts = {"-9999.999 mm", "-999.9999 in"};
    return texts;
}

void WidenFieldFor(wxTextCtrl* field, const std::vector<wxString>& samples)
{
    int width = std::max(field->GetMinSize().x, field->GetSize().x);
    // One figure more: the caret needs room, and the toolkit settles the
    // field's padding only once it is on the screen.
    for (const wxString& sample : samples)
        width = std::max(width, field->GetSizeFromTextSize(field->GetTextExtent(sample + "0")).x);
    field->SetMinSize(wxSize(width, field->GetMinSize().y));
}
