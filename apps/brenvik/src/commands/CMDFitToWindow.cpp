#include "commands/CMDFitToWindow.h"

#include "MainFrame.h"

bool CCMDFitToWindow::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    // One frame, drawn once the command has ended: a large model's frame
    // under a software renderer takes a good part of a second, and the fit
    // follows every open.
    if (CMainFrame* frame = GetMainFrame())
        frame->FitView();
    return true;
}
