// The relief code reaches the user through the hooks the controller installs.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "brenvik/ReliefUi.h"
#include "app_test_support.h"
#include "dialog_driver.h"
#include "modal_hook.h"

namespace {

// Checks that four hooks of the ReliefUi table are set once the application instance exists, that
// a relief message reaches the modal recorder with its caption and text, and that a redraw request
// repaints the main frame when one is registered.
TEST(ReliefHooksGui, MessagesFocusAndRedrawReachTheApplication)
{
    CBrenvik::GetInstance();
    const ReliefUi& ui = GetReliefUi();
    ASSERT_TRUE(ui.messageBox && ui.createCompositeBar && ui.focusMainFrame && ui.refreshView);

    ReliefMessage(L"The relief is empty", L"Relief");
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Relief");
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"The relief is empty");

    // Without a main window there is nothing to focus or redraw.
    ASSERT_EQ(GetMainFrameWindow(), nullptr);
    ui.focusMainFrame();
    ui.refreshView();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    int paints = 0;
    frame->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    frame->Show();
    PumpUntil([&] { return paints > 0; });
    // The paints of the first showing are drained and the count reset, so the paint awaited below
    // follows from refreshView.
    PumpUntilIdle();
    SetMainFrameWindow(frame);
    paints = 0;
    ui.refreshView();
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }));
    // The pointer is cleared before the frame goes, so that nothing finds a dead window.
    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpUntilIdleAndDeleted();
}

}  // namespace
