/*
 * Opens the dimensions dialog and the notice shown while supports are placed, each through a
 * replaceable function. The setters store a runner or maker in a function-local static, and the
 * two entry points look there first and fall back to the real window when it is empty. The
 * dimensions dialog blocks until it is answered, whereas the notice lives as long as the object
 * returned to the caller.
 */
#include "SupportWindows.h"

#include <wx/intl.h>
#include <wx/weakref.h>

#include "MainFrame.h"
#include "dlgSupportDimensions.h"

namespace {

SupportDimensionsRunner& DimensionsRunner()
{
    static SupportDimensionsRunner runner;
    return runner;
}

SupportNoticeMaker& NoticeMaker()
{
    static SupportNoticeMaker maker;
    return maker;
}

constexpr long kSmallDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

class AddSupportsNotice : public SupportNotice {
public:
    AddSupportsNotice()
        : dialog(new CdlgAddSupports(GetMainFrame(), 10016, wxGetTranslation("Add Supports"), wxDefaultPosition,
                                     wxSize(400, 300), kSmallDialogStyle | wxSTAY_ON_TOP))
    {
        // Without a main window the notice still opens, at the default position.
        if (CMainFrame* frame = GetMainFrame())
            dialog->Move(frame->GetPosition());
        dialog->Show();
    }
    // A wxWidgets top-level window is ended with Destroy, which defers the deletion until pending
    // events are handled. The weak reference is null if the window has already gone, and nothing
    // is done then.
    ~AddSupportsNotice() override
    {
        if (dialog)
            dialog->Destroy();
    }
    // A notice whose window no longer exists counts as not shown, so a caller polling this sees it
    // end.
    bool IsShown() const override { return dialog && dialog->IsShown(); }
    void Hide() override
    {
        if (dialog)
            dialog->Hide();
    }

private:
    // A child of the main window, which may go first.
    wxWeakRef<CdlgAddSupports> dialog;
};

}  // namespace

void SetSupportDimensionsRunner(SupportDimensionsRunner runner) { DimensionsRunner() = std::move(runner); }

bool AskSupportDimensions(SupportDimensionsValues& values)
{
    if (DimensionsRunner())
        return DimensionsRunner()(values);
    CdlgSupportDimensions dialog(GetMainFrame(), 10018, wxGetTranslation("Support Dimensions"), wxDefaultPosition,
                                 wxSize(400, 300), kSmallDialogStyle);
    return dialog.Edit(values.width, values.height, values.z, values.geometryTop, values.geometryBottom) == wxID_OK;
}

void SetSupportNoticeMaker(SupportNoticeMaker maker) { NoticeMaker() = std::move(maker); }

std::unique_ptr<SupportNotice> ShowSupportNotice()
{
    if (NoticeMaker())
        return NoticeMaker()();
    return std::make_unique<AddSupportsNotice>();
}
