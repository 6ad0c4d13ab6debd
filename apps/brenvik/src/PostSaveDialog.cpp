/*
 * Turns a chooser's request into a wxFileDialog that lives for one Show call, and hands back its
 * answer, path and filter index.
 */
#include "PostSaveDialog.h"

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/filedlg.h>

#include "SavePathExtension.h"

// The header spells these codes as plain numbers without including the toolkit; a mismatch stops
// the build here.
static_assert(kAnswerOK == wxID_OK && kAnswerCancel == wxID_CANCEL, "the toolkit's answer codes");

namespace {

class ToolkitSaveDialog : public PostSaveDialog {
public:
    explicit ToolkitSaveDialog(std::function<void(wxFileDialog&)> whenShown) : whenShown(std::move(whenShown)) {}

    int Show(const Request& request, std::wstring& path, int& filterIndex) override
    {
        // No overwrite question of the toolkit's own: the chooser asks it.
        wxFileDialog dialog(nullptr, request.message, request.folder, wxEmptyString, request.filter,
                            wxFD_SAVE | wxFD_CHANGE_DIR);
        dialog.SetFilterIndex(request.filterIndex);
        // Queued before ShowModal blocks, so that the modal event loop runs it.
        if (whenShown)
            wxTheApp->CallAfter([this, &dialog] { whenShown(dialog); });
        const int answer = dialog.ShowModal();
        // Path and filter index are written after a cancel too, so callers must check the answer
        // first.
        path = SavePathOf(dialog, dialog.GetPath().ToStdWstring());
        filterIndex = dialog.GetFilterIndex();
        return answer == wxID_OK ? kAnswerOK : kAnswerCancel;
    }

private:
    std::function<void(wxFileDialog&)> whenShown;
};

}  // namespace

std::unique_ptr<PostSaveDialog> MakeToolkitSaveDialog(std::function<void(wxFileDialog&)> whenShown)
{
    return std::make_unique<ToolkitSaveDialog>(std::move(whenShown));
}
