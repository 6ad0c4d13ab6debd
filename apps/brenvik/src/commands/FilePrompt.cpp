/*
 * Asks for file paths through one modal prompt routine and reads the stored retract height.
 * Opening and saving differ only in the start folder, the style flags and what happens to the
 * answer. A hook held in a function static can answer a prompt in place of the user.
 */
#include "commands/FilePrompt.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Preferences.h"
#include "camlib/OperationLimits.h"
#include "SavePathExtension.h"

namespace {

FilePromptHook& ShownHook()
{
    static FilePromptHook hook;
    return hook;
}

std::wstring RunPrompt(const wxString& folder, const std::wstring& wildcard, long style)
{
    wxFileDialog dialog(nullptr, wxGetTranslation("Select a file"), folder, wxEmptyString, wildcard, style);
    std::wstring answer;
    bool answered = false;
    // Queued before ShowModal, so it runs inside the modal loop. The captured locals stay alive
    // because ShowModal returns before they go.
    if (ShownHook())
        dialog.CallAfter([&] {
            answer = ShownHook()(dialog);
            answered = true;
            dialog.EndModal(answer.empty() ? wxID_CANCEL : wxID_OK);
        });
    if (dialog.ShowModal() != wxID_OK)
        return {};
    // Ending the dialog from the hook does not put its path into the dialog, so the answer is kept
    // apart.
    const std::wstring chosen = answered ? answer : dialog.GetPath().ToStdWstring();
    return (style & wxFD_SAVE) ? SavePathOf(dialog, chosen, SaveExtension::Required) : chosen;
}

}  // namespace

std::wstring OpenFileDialog(const std::wstring& wildcard)
{
    std::wstring folder;
    GetPrefs().GetString("LastOpenPath", folder);
    // The preference is written only for a non-empty path, so a cancel keeps the old folder.
    const std::wstring path = RunPrompt(folder, wildcard, wxFD_OPEN);
    if (!path.empty())
        GetPrefs().SetString("LastOpenPath", wxFileName(path).GetPath().ToStdWstring());
    return path;
}

std::wstring SaveFileDialog(const std::wstring& wildcard)
{
    return RunPrompt(wxEmptyString, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
}

Dimension GetRetractHeight()
{
    std::wstring text;
    Dimension height = Dimension::FromInch(0.1);
    if (GetPrefs().GetString("RetractHeight", text)) {
        // Parsed into a copy, so a refused text leaves the default of 0.1 inch (2.54 mm)
        // untouched.
        Dimension stored = height;
        // A height at or below the stock top would rapid through the stock.
        // The range the retract height dialog and a job file hold it to.
        if (stored.FromString(text, false) && kRetractHeightRange.Holds(stored.GetMM()))
            height = stored;
        else
            spdlog::warn("The stored retract height '{}' is not a length above zero and within {} mm; 0.1 in is used",
                         wxString(text).utf8_string(), kRetractHeightRange.max);
    }
    return height;
}

void SetFilePromptShownHook(FilePromptHook hook) { ShownHook() = std::move(hook); }
