/*
 * Opens and closes the main window for a test, running the event loop after each step.
 */
#include "main_frame_support.h"

#include "MainFrame.h"
#include "app_test_support.h"
#include "ui_actions.h"

CMainFrame* ShowMainFrame(int width, int height)
{
    CMainFrame* frame = CreateMainFrame();
    frame->SetSize(wxSize(width, height));
    frame->Show();
    if (!WaitUntilShown(frame))
        return nullptr;
    PumpUntilIdle();
    return frame;
}

void DestroyMainFrame()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->Destroy();
    // The toolkit defers deleting a destroyed frame until events are handled.
    PumpUntilIdle();
}
