/*
 * Gives the image import its two answers: a file picked in a modal prompt, and a retract height
 * from the stored preferences or a built-in default.
 */
#include "commands/ImportSeams.h"

#include <wx/app.h>
#include <wx/filedlg.h>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "camlib/Translate.h"

std::wstring PromptOpenFile(const std::wstring& wildcard)
{
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, bv::Translate("Select a file"),
                        wxEmptyString, wxEmptyString, wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.GetPath().ToStdWstring();
}

Dimension GetRetractHeight()
{
    // Stands unless GetDimension answers true; `stored` is not looked at otherwise.
    Dimension retract = Dimension::FromInch(0.1);
    Dimension stored;
    if (CBrenvik::GetPrefs().GetDimension("RetractHeight", stored))
        retract = stored;
    return retract;
}
