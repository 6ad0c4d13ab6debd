/*
 * Asks whether a drawing is in millimetres or inches, showing the size it would have under each
 * reading. AskDrawingUnits depends on the order DrawingUnitChoices returns: millimetres at index
 * 0, inches at index 1.
 */
#include "DrawingUnitsQuestion.h"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/intl.h>

#include "bv/BoundingBox.h"
#include "gui/ListRoom.h"

namespace {

// A catalogue entry whose placeholders do not fit falls back to the English text.
std::wstring FormatChoice(const char* english, double w, double h, const wchar_t* label)
{
    try {
        return fmt::format(fmt::runtime(wxGetTranslation(english).ToStdWstring()), w, h, label);
    } catch (const fmt::format_error&) {
    }
    // Reached only when the translated text made the formatting throw.
    return fmt::format(fmt::runtime(wxString(english).ToStdWstring()), w, h, label);
}

}  // namespace

std::vector<std::wstring> DrawingUnitChoices(const std::vector<CPolyline>& outlines, bool displayMM)
{
    BoundingBox box;
    for (const CPolyline& outline : outlines)
        box.Extend(outline.GetBoundingBox());
    const Point size = box.GetSize();
    // Each factor turns drawing units, read one way, into the interface unit. A drawing of 10 by 5
    // reads 10.00 by 5.00 mm or 254.00 by 127.00 mm; in an inch interface, 0.39 by 0.20 in or
    // 10.00 by 5.00 in.
    const double mmFactor = displayMM ? 1.0 : 1.0 / 25.4;
    const double inchFactor = displayMM ? 25.4 : 1.0;
    const wchar_t* label = displayMM ? L"mm" : L"in";
    return {FormatChoice("File is MM: ({:.2f}, {:.2f} {})", size.x * mmFactor, size.y * mmFactor, label),
            FormatChoice("File is Inch: ({:.2f}, {:.2f} {})", size.x * inchFactor, size.y * inchFactor, label)};
}

bool AskDrawingUnits(const std::vector<CPolyline>& outlines, bool displayMM, bool& inches)
{
    wxArrayString choices;
    for (const std::wstring& choice : DrawingUnitChoices(outlines, displayMM))
        choices.Add(choice);
    wxSingleChoiceDialog dialog(wxTheApp->GetTopWindow(), wxGetTranslation("What are the units for this file?"),
                                wxGetTranslation("Select Units"), choices);
    dialog.SetSelection(inches ? 1 : 0);
    GiveDialogListsRoom(&dialog);
    // Cancelling returns before inches is written, so the caller's value survives.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    inches = dialog.GetSelection() == 1;
    return true;
}
