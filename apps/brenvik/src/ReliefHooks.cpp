/*
 * Fits the application's message box, main window and composite progress bar to the interfaces the
 * relief code calls. InstallReliefHooks stores the callbacks; the progress one creates a composite
 * and wraps it in a ReliefComposite, which in turn wraps each part it hands out in a
 * ReliefPartBar. The wrappers keep no progress state of their own: they forward calls and share
 * ownership of the bar beneath them.
 */
#include "ReliefHooks.h"

#include <memory>
#include <utility>

#include <wx/window.h>

#include "Brenvik.h"
#include "CompositeProgressBar.h"
#include "MainFrameWindow.h"
#include "brenvik/ReliefUi.h"
#include "bv/InternalCheck.h"
#include "bv/progress.h"
#include "commands/PolledWorker.h"

namespace {

// One part of the composite as the relief code's progress display. A part is
// not split further.
class ReliefPartBar : public bvProgressBar {
public:
    explicit ReliefPartBar(std::shared_ptr<bv::gui::ProgressBarInt> part) : part(std::move(part)) {}

    // The relief code counts in unsigned, the part in int, so positions must stay within the range
    // of int. The part's answer goes back unchanged.
    bool Update(unsigned position) override { return part->Update(static_cast<int>(position)); }
    void Done() override { part->Done(); }
    void Show() override { part->Show(); }
    void Hide() override { part->Hide(); }
    void SetMessage(std::wstring message) override { part->SetMessage(std::move(message)); }
    bool IsShown() override { return part->IsActive(); }
    void SetRange(int minimum, int maximum, std::wstring message) override
    {
        part->SetRange(minimum, maximum, std::move(message));
    }
    void StartMulti(int, std::wstring) override { BV_VERIFY(false, "ReliefPartBar::StartMulti"); }
    std::shared_ptr<bvProgressBar> GetNextProgress() override
    {
        BV_VERIFY(false, "ReliefPartBar::GetNextProgress");
        return nullptr;
    }

private:
    std::shared_ptr<bv::gui::ProgressBarInt> part;
};

class ReliefComposite : public ReliefCompositeBar {
public:
    explicit ReliefComposite(std::shared_ptr<bv::gui::CompositeBar> bar) : bar(std::move(bar)) {}

    std::shared_ptr<bvProgressBar> GetChildBar(int index, std::wstring message) override
    {
        return std::make_shared<ReliefPartBar>(bar->GetChildBar(index, std::move(message)));
    }
    void SetShares(const std::vector<double>& shares) override { bar->SetShares(shares); }
    void Show() override { bar->Show(); }
    void Done() override { bar->Done(); }
    // The hook takes no text, so the message is supplied here; the caller gets the composite's own
    // answer.
    bool Finishing() override { return bar->Finishing(FinishingText()); }

private:
    std::shared_ptr<bv::gui::CompositeBar> bar;
};

}  // namespace

void InstallReliefHooks()
{
    // Starts from the hooks already set and replaces four of them, so that any others stay as they
    // were.
    ReliefUi ui = GetReliefUi();
    ui.messageBox = [](const std::wstring& text, const std::wstring& title) {
        CBrenvik::GetInstance().MessageBox(text, title);
    };
    ui.createCompositeBar = [](const std::wstring& title, int parts) -> std::shared_ptr<ReliefCompositeBar> {
        return std::make_shared<ReliefComposite>(bv::gui::CompositeBar::Create(title, parts));
    };
    ui.focusMainFrame = [] {
        // The window is looked up at each call rather than captured, so the hooks may be installed
        // before it exists.
        if (wxWindow* window = GetMainFrameWindow())
            window->SetFocus();
    };
    ui.refreshView = [] {
        if (wxWindow* window = GetMainFrameWindow()) {
            window->Refresh();
            // Refresh only marks the window for repainting; Update paints it now, without waiting
            // for the event loop.
            window->Update();
        }
    };
    SetReliefUi(std::move(ui));
}
