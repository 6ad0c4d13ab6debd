#include "commands/ImportWindow.h"

#include <algorithm>
#include <filesystem>

#include <wx/window.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "MainWindowHook.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/platform/FsPath.h"

namespace {

constexpr std::size_t kRecentFiles = 5;

class StandInWindow : public ImportWindow {
public:
    void AddRecentFile(const std::wstring& path) override
    {
        if (path.empty())
            return;
        // Normalised first, so that two spellings such as a/./b and a/b meet as one entry; the
        // erase then moves a repeated path to the front.
        const std::wstring normal = WidePath(FsPath(path).lexically_normal());
        recent.erase(std::remove(recent.begin(), recent.end(), normal), recent.end());
        recent.insert(recent.begin(), normal);
        if (recent.size() > kRecentFiles)
            recent.resize(kRecentFiles);
    }
    void AfterDocumentChange() override
    {
        // Cleared before the hook updates the undo menu, so that the menu follows the emptied
        // list.
        if (CBrenvikDoc* doc = CBrenvik::GetInstance().GetDoc())
            doc->ClearUndo();
        if (MainWindowHook* hook = GetMainWindowHook()) {
            hook->UpdateUndoMenu();
            hook->UpdateSetupPanel();
            hook->UpdateToolpathList();
        }
    }
    void ZoomAll() override {}
    void RefreshView() override {}

    std::vector<std::wstring> recent;
};

StandInWindow& StandIn()
{
    static StandInWindow window;
    return window;
}

ImportWindow*& InstalledImportWindow()
{
    // Held without ownership: an installed window must be taken out with SetImportWindow(nullptr)
    // before it is destroyed.
    static ImportWindow* window = nullptr;
    return window;
}

// The fit draws the view.
void ZoomAndFit()
{
    GetImportWindow().ZoomAll();
    CBrenvik::GetInstance().QueueCommand("FitToWindow");
}

}  // namespace

ImportWindow& GetImportWindow() { return InstalledImportWindow() ? *InstalledImportWindow() : StandIn(); }

void SetImportWindow(ImportWindow* window) { InstalledImportWindow() = window; }

const std::vector<std::wstring>& GetStandInRecentFiles() { return StandIn().recent; }

void ClearStandInRecentFiles() { StandIn().recent.clear(); }

void FinishDocumentChange(const std::wstring& path)
{
    GetImportWindow().AddRecentFile(path);
    GetImportWindow().AfterDocumentChange();
}

void PostViewFit()
{
    // The view belongs to the main window: without one there is nothing to
    // wait for, and the fit is queued at once.
    if (wxWindow* window = GetMainFrameWindow())
        window->CallAfter([] { ZoomAndFit(); });
    else
        ZoomAndFit();
}
