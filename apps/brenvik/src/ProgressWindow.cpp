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
        dialog->Destroy();
    }
    bool Update(int position, const std::wstring& message) override
    {
        // The toolkit asserts on a position outside its range.
        return dialog->Update(std::clamp(position, 0, maximum), message);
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
    return std::make_unique<ToolkitProgressWindow>(title, message, maximum, style);
}

void SetProgressWindowFactory(ProgressWindowFactory factory) { InstalledProgressMaker() = std::move(factory); }
