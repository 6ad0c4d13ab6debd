// The progress displays with the toolkit's real progress dialog on the display.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include "CompositeProgressBar.h"
#include "PopupProgressBar.h"
#include "bv/progress.h"
#include "dialog_driver.h"

namespace {

wxGenericProgressDialog* OpenProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window))
            if (!window->IsBeingDeleted())
                return dialog;
    return nullptr;
}

TEST(ProgressGui, TheDialogShowsPositionsAndItsCancelStopsTheWork)
{
    auto popup = CPopupProgressBar::Create(L"Calculating");
    popup->SetRange(0, 1000, L"Top Setup");
    popup->Show();
    wxGenericProgressDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Calculating");
    EXPECT_EQ(dialog->GetMessage(), "Top Setup");
    EXPECT_EQ(dialog->GetRange(), 1000);
    EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
    EXPECT_TRUE(popup->Update(250));
    EXPECT_EQ(dialog->GetValue(), 250);
    popup->SetMessage(L"Bottom Setup");
    EXPECT_TRUE(popup->Update(300));
    EXPECT_EQ(dialog->GetMessage(), "Bottom Setup");

    // A computation on a worker reports through its progress object; the GUI
    // thread polls it and turns the dialog's answer into a cancel.
    auto work = bv::progress::Create();
    work->SetSteps(1000);
    std::atomic<bool> stoppedByCancel{false};
    std::thread worker([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < limit) {
            if (work->IsCancelled()) {
                stoppedByCancel = true;
                return;
            }
            if (work->GetDone() < 900)
                work->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int polls = 0;
    bool answered = true;
    PumpUntil([&] {
        answered = popup->Update(static_cast<unsigned>(work->GetFraction() * 1000));
        if (!answered) {
            work->Cancel();
            return true;
        }
        // The user presses Cancel once the work is under way.
        if (++polls == 5)
            PressButton(dialog, wxID_CANCEL);
        return false;
    });
    worker.join();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(stoppedByCancel);
    EXPECT_FALSE(popup->Update(400));
    EXPECT_TRUE(popup->IsShown());  // the dialog stays until the display lets it go
    // It takes the text that says the work is stopping, and the Cancel holds.
    popup->SetMessage(L"Stopping\u2026");
    EXPECT_FALSE(popup->Update(450));
    EXPECT_EQ(dialog->GetMessage(), L"Stopping\u2026");
    EXPECT_EQ(dialog->GetValue(), 450);
    EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    EXPECT_FALSE(popup->Update(500));

    popup.reset();
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

TEST(ProgressGui, ACompositeFillsItsDialogPartByPart)
{
    auto composite = bv::gui::CompositeBar::Create(L"Export Relief", 2);
    composite->Show();
    wxGenericProgressDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetRange(), 400);
    auto part = composite->GetChildBar(1, L"Writing File");
    part->SetRange(0, 10, L"");
    EXPECT_TRUE(part->Update(5));
    EXPECT_EQ(dialog->GetValue(), 300);
    EXPECT_EQ(dialog->GetMessage(), "Writing File");
    EXPECT_TRUE(composite->IsActive());
    part->Done();  // the maximum hides the dialog
    EXPECT_FALSE(composite->IsActive());
    part.reset();
    composite.reset();
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

}  // namespace
