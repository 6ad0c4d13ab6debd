#include "ProgressWindow.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "MainFrameWindow.h"
#include "gui/StatesDrawnAtOnce.h"
#include "camlib/C3AxisSetup.h"

namespace {

// The toolkit's dialog, which can be told that it takes no Cancel any more:
// its own state then refuses the close box and Escape as well as the button.
class FinishableDialog : public wxProgressDialog {
public:
    using wxProgressDialog::wxProgressDialog;
    void RefuseCancel()
    {
        if (m_state == Continue)
            m_state = Uncancelable;
        if (wxWindow* cancel = FindWindow(wxID_CANCEL))
            cancel->Disable();
    }
};

class ToolkitProgressWindow : public ProgressWindow {
public:
    ToolkitProgressWindow(const std::wstring& title, const std::wstring& message, int maximum,
                          ProgressWindowStyle style)
        : maximum(std::max(maximum, 1)),
          dialog(new FinishableDialog(title, message, this->maximum, GetMainFrameWindow(),
                                      wxPD_AUTO_HIDE | (style.modal ? wxPD_APP_MODAL : 0) |
                                          (style.canAbort ? wxPD_CAN_ABORT : 0)))
    {
        // Its Cancel is disabled just before work that holds the GUI thread,
        // and must look so for the length of that work.
        DrawStatesAtOnce(dialog);
        dialog->CentreOnParent(wxBOTH);
        dialog->Show();
    }
    ~ToolkitProgressWindow() override
    {
        KeepStoppingInSight();
        // A toolkit window: hidden, then destroyed by the toolkit when it is safe.
        dialog->Hide();
        // What follows may keep the program from waiting on events a while:
        // the window below is painted over the place at once, so that nothing
        // of this one stays on the screen meanwhile.
        if (wxWindow* below = dialog->GetParent(); below && below->IsShown() && !below->IsBeingDeleted()) {
            below->Refresh();
            below->Update();
        }
        dialog->Destroy();
    }
    bool Update(int position, const std::wstring& message) override
    {
        // The toolkit asserts on a position outside its range; a bar that
        // went back would tell the user that work was lost.
        shown = std::max(shown, std::clamp(position, 0, maximum));
        if (dialog->Update(shown, message))
            return !cancelled;
        if (!cancelled) {
            cancelled = true;
            // A cancelled toolkit dialog takes no new text, yet the work goes
            // on a while and the window must say that it is stopping, from
            // the moment of the press: it is resumed, and its Cancel button
            // stays disabled.
            dialog->Resume();
            dialog->RefuseCancel();
            dialog->Update(shown, StoppingText());
            Repaint();
            stoppingSince = std::chrono::steady_clock::now();
        }
        return false;
    }
    void Finishing(const std::wstring& message) override
    {
        // Refused before the dialog handles events again: a press that
        // reaches it from now on finds no Cancel.
        dialog->RefuseCancel();
        if (!cancelled)
            dialog->Update(shown, message);
        Repaint();
    }
    bool IsShown() const override { return dialog->IsShown(); }
    void Repaint() override
    {
        dialog->Refresh(true);
        dialog->wxWindow::Update();
    }

private:
    // A heard Cancel stays said for a moment even when the work has already
    // ended, the window handling events as it does while work runs.
    void KeepStoppingInSight()
    {
        if (!cancelled || !dialog->IsShown() || !wxEventLoopBase::GetActive())
            return;
        const auto until = stoppingSince + std::chrono::milliseconds(kStoppingInSightMs);
        for (auto now = std::chrono::steady_clock::now(); now < until && dialog->IsShown();
             now = std::chrono::steady_clock::now()) {
            dialog->Update(shown);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            wxMilliSleep(static_cast<unsigned long>(std::clamp<long long>(left, 1, 20)));
        }
    }

    int maximum;
    FinishableDialog* dialog;
    int shown = 0;
    // The user pressed Cancel; kept however the window is updated after.
    bool cancelled = false;
    std::chrono::steady_clock::time_point stoppingSince;
};

ProgressWindowFactory& InstalledProgressMaker()
{
    static ProgressWindowFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<ProgressWindow> OpenProgressWindow(const std::wstring& title, const std::wstring& message,
                                                   int maximum, ProgressWindowStyle style)
{
    if (InstalledProgressMaker())
        return InstalledProgressMaker()(title, message, maximum, style);
    return OpenToolkitProgressWindow(title, message, maximum, style);
}

std::unique_ptr<ProgressWindow> OpenToolkitProgressWindow(const std::wstring& title, const std::wstring& message,
                                                          int maximum, ProgressWindowStyle style)
{
    return std::make_unique<ToolkitProgressWindow>(title, message, maximum, style);
}

void SetProgressWindowFactory(ProgressWindowFactory factory) { InstalledProgressMaker() = std::move(factory); }
