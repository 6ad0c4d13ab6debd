/*
 * Copies the clipboard's text out, closes the clipboard, and only then passes the text as UTF-8 to
 * ReadCalculatorExport, which fills the tool.
 */
#include "CalculatorPaste.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "camlib/CalculatorExport.h"

bool PasteFromCalculator(CTool& tool)
{
    wxString text;
    wxClipboard* clipboard = wxTheClipboard;
    // When the clipboard cannot be opened the text stays empty, and the parser gets the empty
    // text.
    if (clipboard->Open()) {
        if (!clipboard->IsSupported(wxDF_UNICODETEXT) && !clipboard->IsSupported(wxDF_TEXT)) {
            clipboard->Close();
            return false;
        }
        wxTextDataObject data;
        if (clipboard->GetData(data))
            text = data.GetText();
        clipboard->Close();
    }
    // Anything longer than an export is refused before it is converted or parsed.
    if (text.length() > kMaxCalculatorTextBytes)
        return false;
    // The named buffer owns the bytes the view points to, so it must outlive the call.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return ReadCalculatorExport(std::string_view(utf8.data(), utf8.length()), tool);
}
