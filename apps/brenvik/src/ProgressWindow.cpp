#include "ProgressWindow.h"

#include <algorithm>
#include <utility>

#include <wx/progdlg.h>

#include "MainFrameWindow.h"

namespace {

class ToolkitProgressWindow : public ProgressWindow {
public:
    ToolkitProgressWindow(const std::wstring& title, const std::wstring& message, int maximum,
                          ProgressWindowStyle style)
        : maximum(std::max(maximum, 1)),
          dialog(new wxProgressDialog(title, message, this->maximum, GetMainFrameWindow(),
                                      wxPD_AUTO_HIDE | (style.modal ? wxPD_APP_MODAL : 0) |
                                          (style.canAbort ? wxPD_CAN_ABORT : 0)))
    {
        dialog->CentreOnParent(wxBOTH);
        dialog->Show();
    }
    ~ToolkitProgressWindow() override
    {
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
        // The toolkit asserts on a position outside its range.
        const int shown = std::clamp(position, 0, maximum);
        if (dialog->Update(shown, message))
            return !cancelled;
        if (!cancelled) {
            cancelled = true;
            // A cancelled toolkit dialog takes no new text, yet the work goes
            // on a while and the window must say that it is stopping: it is
            // resumed, and its Cancel button stays disabled.
            dialog->Resume();
            if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
                cancel->Disable();
        }
        return false;
    }
    bool IsShown() const override { return dialog->IsShown(); }
    void Repaint() override
    {
        dialog->Refresh(true);
        dialog->wxWindow::Update();
    }

private:
    int maximum;
    wxProgressDialog* dialog;
    // The user pressed Cancel; kept however the window is updated after.
    bool cancelled = false;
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
