#include "commands/CMDFitToWindow.h"

#include "MainFrame.h"

bool CCMDFitToWindow::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    if (CMainFrame* frame = GetMainFrame()) {
        frame->RefreshView();
        frame->RefreshAndZoomAll();
        frame->RefreshView();
    }
    return true;
}
