#include "gui/FieldWidth.h"

#include <algorithm>

#include <wx/control.h>
#include <wx/font.h>
#include <wx/toplevel.h>

const std::vector<wxString>& WidestLengthTexts()
{
    static const std::vector<wxString> texts = {"-9999.999 mm", "-999.9999 in"};
    return texts;
}

const std::vector<wxString>& WidestLengthNumbers()
{
    static const std::vector<wxString> texts = {"-9999.999", "-999.9999"};
    return texts;
}

void WidenFieldFor(wxControl* field, const std::vector<wxString>& samples)
{
    int width = std::max(field->GetMinSize().x, field->GetSize().x);
    // One figure more: the caret needs room, and the toolkit settles the
    // field's padding only once it is on the screen.
    for (const wxString& sample : samples)
        width = std::max(width, field->GetSizeFromTextSize(field->GetTextExtent(sample + "0")).x);
    field->SetMinSize(wxSize(width, field->GetMinSize().y));
}

int TitleBarWidth(const wxTopLevelWindow* window)
{
    // Window managers draw titles bold, mostly in a font no larger than the
    // window's own. Beside the title the bar holds the window's icon and up to
    // three buttons (minimise, maximise, close), about a line high each, and
    // keeps margins at both ends and between its parts.
    const wxFont bold = window->GetFont().Bold();
    int width = 0;
    int height = 0;
    window->GetTextExtent(window->GetTitle(), &width, &height, nullptr, nullptr, &bold);
    return width + 6 * height;
}

void WidenForTitle(wxTopLevelWindow* window)
{
    const int needed = TitleBarWidth(window);
    const wxSize minimum = window->GetMinSize();
    if (minimum.x < needed)
        window->SetMinSize(wxSize(needed, minimum.y));
    const wxSize size = window->GetSize();
    if (size.x < needed)
        window->SetSize(wxSize(needed, size.y));
}
