// A Cancel pressed as the work ends: the real progress window says that the
// work is stopping, and goes on saying it while it answers, before it closes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include <wx/app.h>

#include "PopupProgressBar.h"
#include "ProgressWindow.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "commands/PolledWorker.h"
#include "progress_window_clicks.h"
#include "watched_progress_window.h"

namespace {

using StoppingClock = std::chrono::steady_clock;

// What the user could see of a window from the moment it heard the press
// until it had gone from the screen.
struct StoppingSeen {
    bool heard = false;
    StoppingClock::time_point heardAt, goneAt;
    // Read by a repaint handled after the press, while the window is up.
    bool answered = false;
    std::wstring saidWhenAnswering;
};

class StoppingWatchedWindow : public ProgressWindow {
public:
    StoppingWatchedWindow(std::unique_ptr<ProgressWindow> real, StoppingSeen& seen)
        : real(std::move(real)), seen(seen)
    {
    }
    ~StoppingWatchedWindow() override
    {
        real.reset();
        seen.goneAt = StoppingClock::now();
    }
    bool Update(int position, const std::wstring& message) override
    {
        const bool goOn = real->Update(position, message);
        if (!goOn && !seen.heard) {
            seen.heard = true;
            seen.heardAt = StoppingClock::now();
            // A repaint asked for now is handled only if the window goes on
            // answering.
            if (wxGenericProgressDialog* shown = LastShownProgressDialog()) {
                StoppingSeen* into = &seen;
                shown->Bind(wxEVT_PAINT, [into, shown](wxPaintEvent& event) {
                    into->answered = true;
                    into->saidWhenAnswering = shown->GetMessage().ToStdWstring();
                    event.Skip();
                });
                shown->Refresh();
            }
        }
        return goOn;
    }
    bool IsShown() const override { return real->IsShown(); }
    void Repaint() override { real->Repaint(); }
    bool Finishing(const std::wstring& message) override { return real->Finishing(message); }
    bool HandOver() override { return real->HandOver(); }

private:
    std::unique_ptr<ProgressWindow> real;
    StoppingSeen& seen;
};

class StoppingInSightGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgressWindowFactory([this](const std::wstring& title, const std::wstring& message, int maximum,
                                        ProgressWindowStyle style) -> std::unique_ptr<ProgressWindow> {
            return std::make_unique<StoppingWatchedWindow>(OpenToolkitProgressWindow(title, message, maximum, style),
                                                           seen);
        });
    }
    void TearDown() override { SetProgressWindowFactory(nullptr); }

    StoppingSeen seen;
};

// The work has returned when the user's click lands; the poll that hears the
// press is the last one. Before, the window closed as soon as it was told that
// the work was stopping, and the press looked unheard.
TEST_F(StoppingInSightGui, APressAtTheEndOfTheWorkIsShownHeardBeforeTheWindowCloses)
{
    const std::string title = "Stopping Test";
    auto display = CPopupProgressBar::Create(L"Stopping Test");
    display->SetRange(0, 1000, L"Working");
    display->Show();
    const auto progress = bv::progress::Create();
    std::atomic<bool> returned{false};
    bool clicked = false;
    const PolledRun run = RunPolled(
        *display, progress, 50, [&] { returned = true; }, "The test",
        [&] {
            if (returned && !clicked)
                clicked = ClickCancel(ShownProgressDialog(title));
        });
    display.reset();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(run.cancelled);
    ASSERT_TRUE(seen.heard);
    // The event loop answered while the window was up, saying so.
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(seen.saidWhenAnswering, StoppingText());
    // Long enough to be read: a lower bound, which no slow machine shortens.
    EXPECT_GE(seen.goneAt - seen.heardAt, std::chrono::milliseconds(kStoppingInSightMs));
    EXPECT_EQ(ShownProgressDialog(title), nullptr);
}

}  // namespace
