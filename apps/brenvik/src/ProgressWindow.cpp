#include "ProgressWindow.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "MainFrameWindow.h"
#include "gui/PressWatch.h"
#include "gui/StatesDrawnAtOnce.h"
#include "camlib/C3AxisSetup.h"

namespace {

// The bar's range once the work's end is shown: the dialog hides at its
// maximum, so it is told this one step short of a maximum one greater, which
// is full to the pixel.
constexpr int kFinishedRange = 1 << 20;
// How far short of its end a bar with a live Cancel stays, on the screen.
constexpr int kLiveShortPixels = 3;

// The toolkit's dialog, which can be told that it takes no Cancel any more:
// its own state then refuses the close box and Escape as well as the button,
// and the close box is greyed with the button, so that none is offered.
class FinishableDialog : public wxProgressDialog {
public:
    using wxProgressDialog::wxProgressDialog;
    void RefuseCancel()
    {
        if (m_state == Continue)
            m_state = Uncancelable;
        if (wxWindow* cancel = FindWindow(wxID_CANCEL))
            cancel->Disable();
        EnableCloseButton(false);
    }
    // The bar's width on the screen, in pixels; 0 before it has one.
    int BarWidth() const
    {
        for (const wxWindow* child : GetChildren())
            if (const auto* gauge = dynamic_cast<const wxGauge*>(child))
                return gauge->GetSize().x;
        return 0;
    }
};

class ToolkitProgressWindow : public ProgressWindow {
public:
    ToolkitProgressWindow(const std::wstring& title, const std::wstring& message, int maximum,
                          ProgressWindowStyle style)
        : maximum(std::max(maximum, 1)),
          canAbort(style.canAbort),
          dialog(new FinishableDialog(title, message, this->maximum, GetMainFrameWindow(),
                                      wxPD_AUTO_HIDE | (style.modal ? wxPD_APP_MODAL : 0) |
                                          (style.canAbort ? wxPD_CAN_ABORT : 0)))
    {
        // Its Cancel is disabled just before work that holds the GUI thread,
        // and must look so for the length of that work.
        DrawStatesAtOnce(dialog);
        dialog->CentreOnParent(wxBOTH);
        dialog->Show();
        if (canAbort)
            if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
                presses = std::make_unique<PressWatch>(dialog, cancel, [this] {
                    // Heard whether or not the button takes it: held down,
                    // or pressed, typed or closed as the button was being
                    // taken away.
                    if (!cancelGoneFromScreen)
                        pressed = true;
                });
    }
    ~ToolkitProgressWindow() override
    {
        KeepStoppingInSight();
        presses.reset();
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
        if (finished && !cancelled) {
            // The work's end stays shown; the window answers, and takes no Cancel.
            dialog->Update(kFinishedRange, message);
            return true;
        }
        // The toolkit asserts on a position outside its range; a bar that
        // went back would tell the user that work was lost.
        shown = std::max(shown, std::clamp(position, 0, maximum));
        if (cancelled) {
            dialog->Update(DialogPosition(), message);
            return false;
        }
        if (dialog->Update(DialogPosition(), message) && !pressed)
            return true;
        Stopping();
        return false;
    }
    bool Finishing(const std::wstring& message) override { return TakeCancelAway(message, true); }
    bool HandOver() override { return TakeCancelAway(std::wstring(), false); }
    bool IsShown() const override { return dialog->IsShown(); }
    void Repaint() override
    {
        dialog->Refresh(true);
        dialog->wxWindow::Update();
    }

private:
    // Finishing, and with `showTheEnd` false HandOver.
    bool TakeCancelAway(const std::wstring& message, bool showTheEnd)
    {
        if (cancelled) {
            Repaint();
            return false;
        }
        if (finished || cancelGoneFromScreen) {
            if (showTheEnd) {
                finished = true;
                dialog->SetRange(kFinishedRange + 1);
                dialog->Update(kFinishedRange, message);
            }
            return true;
        }
        // Refused before the dialog handles events again: a press that
        // reaches the button from now on finds no Cancel, and the watch
        // tells whether one came before the user could see that.
        dialog->RefuseCancel();
        bool answered = true;
        if (showTheEnd) {
            finished = true;
            dialog->SetRange(kFinishedRange + 1);
            answered = dialog->Update(kFinishedRange, message);
        } else {
            answered = dialog->Update(DialogPosition(), message);
        }
        Repaint();
        // Once the frame is on the screen, the input made before it is all
        // in the program's hands: handled now, it reaches the watch.
        HandleTheInputBeforeTheScreen();
        cancelGoneFromScreen = true;
        answered = answered && !dialog->WasCancelled();
        if (answered && !pressed)
            return true;
        Stopping();
        return false;
    }
    // What the dialog's bar is told: the work's end once finished; short of
    // it by a few pixels while the Cancel is live, unless at the maximum,
    // where the dialog hides at once without drawing it.
    int DialogPosition() const
    {
        if (finished)
            return kFinishedRange;
        if (!canAbort || cancelled || shown >= maximum)
            return shown;
        const int width = dialog->BarWidth();
        const int shortBy = width > 2 * kLiveShortPixels
                                ? static_cast<int>((static_cast<long long>(maximum) * kLiveShortPixels + width - 1) / width)
                                : 1;
        return std::min(shown, maximum - std::max(shortBy, 1));
    }
    // The user's Cancel was heard: the window says at once that the work is
    // stopping, and takes no second one.
    void Stopping()
    {
        cancelled = true;
        cancelGoneFromScreen = true;
        // A cancelled toolkit dialog takes no new text, yet the work goes
        // on a while and the window must say that it is stopping, from
        // the moment of the press: it is resumed, and its Cancel button
        // stays disabled.
        dialog->Resume();
        dialog->RefuseCancel();
        dialog->Update(DialogPosition(), StoppingText());
        Repaint();
        stoppingSince = std::chrono::steady_clock::now();
    }
    // A heard Cancel stays said for a moment even when the work has already
    // ended, the window handling events as it does while work runs.
    void KeepStoppingInSight()
    {
        if (!cancelled || !dialog->IsShown() || !wxEventLoopBase::GetActive())
            return;
        const auto until = stoppingSince + std::chrono::milliseconds(kStoppingInSightMs);
        for (auto now = std::chrono::steady_clock::now(); now < until && dialog->IsShown();
             now = std::chrono::steady_clock::now()) {
            dialog->Update(DialogPosition());
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            wxMilliSleep(static_cast<unsigned long>(std::clamp<long long>(left, 1, 20)));
        }
    }

    int maximum;
    bool canAbort;
    FinishableDialog* dialog;
    int shown = 0;
    // The user pressed Cancel; kept however the window is updated after.
    bool cancelled = false;
    // The Cancel was taken away and the work's end shown.
    bool finished = false;
    // A press of Cancel was seen while the button was on the screen as live.
    bool pressed = false;
    bool cancelGoneFromScreen = false;
    std::unique_ptr<PressWatch> presses;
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
