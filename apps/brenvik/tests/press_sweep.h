#pragma once
// A sweep of a user's clicks on the Cancel of a command's real progress
// windows, each made at a point of the work: from the working thread, at the
// first step that takes the `index`th progress tree the command makes to
// `fraction` of its work or past it (1 being its last step, as the work ends
// and its window draws its last frames); or, for work that reports through
// no tree (a worker program's frames read on the GUI thread), as the
// `index`th window is told to show `fraction` of its bar (1 being its last
// frame with the Cancel live). The click is made with the screen looked at
// in the same moment, so that it is known whether the user saw the Cancel
// live; the command's result is then looked at. A click on a live Cancel
// must keep the result out; a click on a greyed one may not leave it half
// in. Load or speed changes which frame a click meets, never the verdict.

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/progdlg.h>

#include "ProgressWindow.h"
#include "dialog_driver.h"
#include "bv/progress.h"
#include "bv/testing/ProgressRootHook.h"
#include "screen_hand.h"
#include "watched_progress_window.h"

namespace press_sweep {

// Where the Cancel of the progress window on the screen is, kept by the GUI
// thread for the working thread's click; empty while no window is shown.
class CancelPlace {
public:
    void Set(const ScreenArea& area)
    {
        std::lock_guard<std::mutex> guard(lock);
        place = area;
        shown = true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        shown = false;
    }
    bool Get(ScreenArea& area)
    {
        std::lock_guard<std::mutex> guard(lock);
        area = place;
        return shown;
    }

private:
    std::mutex lock;
    ScreenArea place;
    bool shown = false;
};

inline void NoteTheCancel(CancelPlace& place)
{
    wxGenericProgressDialog* dialog = LastShownProgressDialog();
    wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
    if (!cancel || !cancel->IsShownOnScreen())
        return;
    const wxRect area = cancel->GetScreenRect();
    place.Set({area.x, area.y, area.width, area.height});
}

// What one run met, shared with the hooks of the trees it made, which may
// outlive the run.
struct Run {
    enum Source { kTree, kWindow } source = kTree;
    // Which tree or window, in the order the command makes them; -1 none.
    int index = -1;
    double fraction = 1.0;
    CancelPlace place;
    ScreenHand hand;
    std::atomic<int> trees{0};
    std::atomic<int> windows{0};
    std::atomic<bool> clicked{false};
    std::atomic<bool> seenLive{false};

    // Clicks the Cancel now on the screen, once.
    void Click()
    {
        ScreenArea area;
        if (!place.Get(area) || clicked.exchange(true))
            return;
        seenLive = hand.ClickSeeingLive(area);
    }
};

// Whether a bar of `maximum` told `position` has come to `fraction`: its
// last live frame, one short of its end, counts as the whole.
inline bool BarAt(int position, int maximum, double fraction)
{
    return maximum > 0 && position + 1 >= static_cast<int>(fraction * maximum);
}

// Installs, for one run, the windows that tell where their Cancel is and the
// hook that clicks it; both go with the object.
class Armed {
public:
    explicit Armed(std::shared_ptr<Run> run) : run(std::move(run))
    {
        SetProgressWindowFactory(WatchedProgressWindows([r = this->run](const std::wstring&, int maximum) {
            NoteTheCancel(r->place);
            const bool pressHere = r->windows++ == r->index && r->source == Run::kWindow;
            WatchedProgressWindow::Watch watch;
            watch.updated = [r, pressHere, maximum](int position, const std::wstring&) {
                NoteTheCancel(r->place);
                if (pressHere && BarAt(position, maximum, r->fraction))
                    r->Click();
            };
            watch.closed = [r] { r->place.Clear(); };
            return watch;
        }));
        bv::SetWhenAProgressIsMade([r = this->run](const std::shared_ptr<bv::progress>& root) {
            if (r->trees++ != r->index || r->source != Run::kTree)
                return;
            std::weak_ptr<bv::progress> watched = root;
            root->SetHook([r, watched](bv::progress_event event, bv::progress*) {
                const std::shared_ptr<bv::progress> tree = watched.lock();
                if (event != bv::progress_event::step || !tree || r->clicked.load())
                    return;
                // A last step is 1 within rounding.
                if (tree->GetFraction() + 1e-9 >= r->fraction)
                    r->Click();
            });
        });
    }
    ~Armed()
    {
        bv::SetWhenAProgressIsMade(nullptr);
        SetProgressWindowFactory(nullptr);
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

private:
    std::shared_ptr<Run> run;
};

}  // namespace press_sweep

// One command under the sweep: `run` runs it from the state `prepare` makes,
// `committed` tells whether its result went in, and must itself fail the test
// when the result is in only in part.
struct SweptCommand {
    std::string what;
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<bool()> committed;
};

// The fractions of a tree's work the clicks are made at: mid-way, and over
// its last frames.
inline constexpr double kSweepFractions[] = {0.5, 0.9, 0.99, 1.0};

// Runs the command once unpressed (which must commit, and tells how many
// progress trees and windows it makes), then once per tree or window and
// fraction with a click at that point. Returns how many clicks met a live
// Cancel, which a caller expects above zero: a sweep whose every click came
// too late checks nothing.
inline int SweepPresses(const SweptCommand& command)
{
    SCOPED_TRACE(command.what);
    int trees = 0;
    int windows = 0;
    {
        auto counted = std::make_shared<press_sweep::Run>();
        press_sweep::Armed armed(counted);
        command.prepare();
        command.run();
        EXPECT_TRUE(command.committed()) << "unpressed, the result goes in";
        trees = counted->trees.load();
        windows = counted->windows.load();
    }
    PumpUntilIdleAndDeleted();
    EXPECT_GT(windows, 0) << "the command showed no progress window";
    int live = 0;
    int clicks = 0;
    int runs = 0;
    for (const auto source : {press_sweep::Run::kTree, press_sweep::Run::kWindow})
        for (int index = 0; index < (source == press_sweep::Run::kTree ? trees : windows); ++index)
            for (const double fraction : kSweepFractions) {
                SCOPED_TRACE(std::string(source == press_sweep::Run::kTree ? "tree " : "window ") +
                             std::to_string(index) + " at " + std::to_string(fraction));
                auto run = std::make_shared<press_sweep::Run>();
                run->source = source;
                run->index = index;
                run->fraction = fraction;
                {
                    press_sweep::Armed armed(run);
                    command.prepare();
                    command.run();
                }
                PumpUntilIdleAndDeleted();
                const bool in = command.committed();
                ++runs;
                clicks += run->clicked ? 1 : 0;
                if (run->clicked && run->seenLive) {
                    ++live;
                    EXPECT_FALSE(in) << "a click on a Cancel shown live let the result in";
                }
            }
    std::printf("%s: %d runs, %d clicks, %d on a live Cancel\n", command.what.c_str(), runs, clicks, live);
    return live;
}
