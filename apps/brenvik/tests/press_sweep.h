#pragma once
// A sweep of a user's tries at the Cancel of a command's real progress
// windows, by each door (a click, Escape, the close box), each made at a
// point of the work: from the working thread, at the
// first step that takes the `index`th progress tree the command makes to
// `fraction` of its work or past it (1 being its last step, as the work ends
// and its window draws its last frames); or, for work that reports through
// no tree (a worker program's frames read on the GUI thread), as the
// `index`th window is told to show `fraction` of its bar (1 being its last
// frame with the Cancel live); or, on the GUI thread, just before a window's
// update brings the `index`th text not shown before, the next step of the
// work (a phase's name, "Preparing the view"): the press has then reached
// the display before the window handles anything of that step, as a press
// made from a working thread as the step began may, whatever the load. The
// press is made with the screen looked at
// in the same moment, so that it is known whether the user saw the Cancel
// live; the command's result is then looked at. A press on a live Cancel
// must keep the result out; a press on a greyed one may not leave it half
// in. Load or speed changes which frame a press meets, never the verdict.

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/progdlg.h>
#include <wx/thread.h>

#include "ProgressWindow.h"
#include "buttons_read.h"
#include "dialog_driver.h"
#include "finishing_watch.h"
#include "last_frame_press.h"
#include "bv/progress.h"
#include "bv/testing/ProgressRootHook.h"
#include "screen_hand.h"
#include "server_press.h"
#include "watched_progress_window.h"

namespace press_sweep {

// Where the Cancel of the progress window on the screen is, and the window's
// name at the X server, kept by the GUI thread for the working thread's
// press; empty while no window is shown.
class CancelPlace {
public:
    void Set(const ScreenArea& area, unsigned long window)
    {
        std::lock_guard<std::mutex> guard(lock);
        place = area;
        top = window;
        shown = true;
    }
    // Forgets the place when it is on `window`: a window of the same work
    // shown before it may go after it.
    void Clear(unsigned long window)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (top == window)
            shown = false;
    }
    bool Get(ScreenArea& area, unsigned long& window)
    {
        std::lock_guard<std::mutex> guard(lock);
        area = place;
        window = top;
        return shown;
    }

private:
    std::mutex lock;
    ScreenArea place;
    unsigned long top = 0;
    bool shown = false;
};

// Notes where the dialog's Cancel is while it is on the screen.
inline void NoteTheCancel(CancelPlace& place, wxGenericProgressDialog* dialog)
{
    wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
    if (!cancel || !cancel->IsShownOnScreen())
        return;
    const wxRect area = cancel->GetScreenRect();
    place.Set({area.x, area.y, area.width, area.height}, ServerWindowOf(dialog));
}

// What a run met, in order, each line with the milliseconds since the run
// began: told with a verdict that failed, so that a failure seen once under
// load says which frame the press met and what the windows answered after.
class Timeline {
public:
    void Note(const std::string& line)
    {
        const auto since = std::chrono::steady_clock::now() - begun;
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%8.3f ms ", static_cast<double>(us) / 1000.0);
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(stamp + std::string(wxThread::IsMain() ? "[GUI]    " : "[worker] ") + line);
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

private:
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    std::mutex lock;
    std::vector<std::string> lines;
};

inline const char* MetName(PressMet met)
{
    switch (met) {
    case PressMet::Nothing:
        return "nothing in sight";
    case PressMet::Greyed:
        return "a greyed Cancel";
    case PressMet::Live:
        return "a live Cancel";
    }
    return "?";
}

// How the window's Cancel stands in the program and where it is, for the
// timeline.
inline std::string CancelState(wxGenericProgressDialog* dialog)
{
    wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
    if (!cancel)
        return "no Cancel";
    const wxRect area = cancel->GetScreenRect();
    char text[128];
    std::snprintf(text, sizeof text, "Cancel %s%s at %d,%d %dx%d", cancel->IsEnabled() ? "enabled" : "disabled",
                  cancel->IsShownOnScreen() ? "" : " (not shown)", area.x, area.y, area.width, area.height);
    return text;
}

// What one run met, shared with the hooks of the trees it made, which may
// outlive the run.
struct Run {
    enum Source { kTree, kWindow, kStep } source = kTree;
    // Which tree, window or step, in the order the command makes them; -1
    // none.
    int index = -1;
    double fraction = 1.0;
    LastFramePress door = LastFramePress::Click;
    CancelPlace place;
    ScreenHand hand;
    std::atomic<int> trees{0};
    std::atomic<int> windows{0};
    // The updates that brought a window a text it had not shown, over all
    // the run's windows; GUI thread only.
    int steps = 0;
    std::atomic<bool> pressed{false};
    std::atomic<bool> seenLive{false};
    Timeline timeline;
    // The press mid-way is made once the screen shows the Cancel live, the
    // work held meanwhile: a run whose window came late, or was not yet
    // drawn, would otherwise press on nothing live on a slow machine, and
    // the sweep check nothing. The presses over the last frames are left to
    // meet whatever frame the load gives them.
    bool awaitSight = false;
    // How far each tree and window came in a run that presses nothing
    // (index -1): the points none of them reached are not run for nothing.
    std::mutex reachLock;
    std::vector<double> treeReach;
    std::vector<std::pair<int, int>> windowReach;  // highest position told, maximum

    void TreeCame(int which, double fraction)
    {
        std::lock_guard<std::mutex> guard(reachLock);
        if (treeReach.size() <= static_cast<std::size_t>(which))
            treeReach.resize(which + 1, 0.0);
        treeReach[which] = std::max(treeReach[which], fraction);
    }
    void WindowCame(int which, int position, int maximum)
    {
        std::lock_guard<std::mutex> guard(reachLock);
        if (windowReach.size() <= static_cast<std::size_t>(which))
            windowReach.resize(which + 1, {-1, 0});
        windowReach[which] = {std::max(windowReach[which].first, position), maximum};
    }
    // Whether the tree or window came to the fraction where a press is made,
    // or the run to the step.
    bool Reaches(Source where, int which, double at)
    {
        if (where == kStep)
            return which < steps;
        std::lock_guard<std::mutex> guard(reachLock);
        if (where == kTree)
            return static_cast<std::size_t>(which) < treeReach.size() && treeReach[which] + 1e-9 >= at;
        return static_cast<std::size_t>(which) < windowReach.size() &&
               windowReach[which].second > 0 &&
               windowReach[which].first + 1 >= static_cast<int>(at * windowReach[which].second);
    }

    // A working thread's wait, before the mid-way press, until a window's
    // update found its Cancel drawn live on the screen, or a few updates did
    // not; none on the GUI thread, whose updates would never come. The
    // window keeps being updated while the work is held; the bound is for a
    // window that is not.
    void AwaitSight()
    {
        if (!awaitSight || wxThread::IsMain())
            return;
        std::unique_lock<std::mutex> guard(sightLock);
        looking = true;
        looks = 0;
        if (!sightChanged.wait_for(guard, std::chrono::seconds(10), [this] { return sighted || looks >= kLooks; }))
            std::printf("no window was updated while the work was held\n");
        looking = false;
    }
    // The GUI thread's look after a window's update, while a press awaits it.
    void LookAt(wxGenericProgressDialog* dialog)
    {
        {
            std::lock_guard<std::mutex> guard(sightLock);
            if (!looking)
                return;
        }
        const bool live = CancelDrawnLive(dialog);
        std::lock_guard<std::mutex> guard(sightLock);
        sighted = sighted || live;
        ++looks;
        sightChanged.notify_all();
    }
    static bool CancelDrawnLive(wxGenericProgressDialog* dialog)
    {
        wxWindow* cancel = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
        return cancel && cancel->IsShownOnScreen() && cancel->IsEnabled() && DrawnLive(cancel);
    }

    // Tries the Cancel now on the screen by the run's door, once: a try that
    // found the window gone or covered made no press, and the next step
    // tries again.
    void Press()
    {
        ScreenArea area;
        unsigned long top = 0;
        if (!place.Get(area, top) || pressed.exchange(true))
            return;
        PressMet met = PressMet::Nothing;
        switch (door) {
        case LastFramePress::Escape:
            met = hand.Escape(area, top);
            break;
        case LastFramePress::CloseBox:
            met = hand.Close(area, top);
            break;
        default:
            met = hand.Click(area, top);
            break;
        }
        seenLive = met == PressMet::Live;
        char line[160];
        std::snprintf(line, sizeof line, "%s pressed on %d,%d %dx%d: met %s", PressName(door), area.x, area.y,
                      area.width, area.height, MetName(met));
        timeline.Note(line);
        timeline.Note(hand.Seen());
        if (met == PressMet::Nothing)
            pressed = false;
    }

private:
    static constexpr int kLooks = 5;
    std::mutex sightLock;
    std::condition_variable sightChanged;
    bool looking = false;
    bool sighted = false;
    int looks = 0;
};

// Whether a bar of `maximum` told `position` has come to `fraction`: its
// last live frame, one short of its end, counts as the whole.
inline bool BarAt(int position, int maximum, double fraction)
{
    return maximum > 0 && position + 1 >= static_cast<int>(fraction * maximum);
}

// The toolkit's window of one run: it tells where its Cancel is, before and
// after each frame (a longer text widens the window and moves the Cancel),
// and as the `index`th window of a window run, presses on it as it is told
// to show the run's fraction of its bar.
class Window : public ProgressWindow {
public:
    Window(std::unique_ptr<ProgressWindow> real, std::shared_ptr<Run> run, int maximum, std::wstring message)
        : real(std::move(real)), run(std::move(run)), dialog(LastShownProgressDialog()), maximum(maximum),
          which(this->run->windows++), top(ServerWindowOf(dialog)), told(std::move(message))
    {
        NoteTheCancel(this->run->place, dialog);
        Note("shown");
    }
    ~Window() override
    {
        run->place.Clear(top);
        Note("going");
        real.reset();
    }
    bool Update(int position, const std::wstring& message) override
    {
        NoteTheCancel(run->place, dialog);
        if (run->index < 0)
            run->WindowCame(which, position, maximum);
        if (!message.empty() && message != told) {
            told = message;
            if (run->steps++ == run->index && run->source == Run::kStep) {
                Note("to be told a new text");
                run->Press();
            }
        }
        // On the GUI thread the mid-way press waits for an update that
        // finds the Cancel drawn live; the bar stays at or past the point.
        if (which == run->index && run->source == Run::kWindow && BarAt(position, maximum, run->fraction) &&
            (!run->awaitSight || Run::CancelDrawnLive(dialog)))
            run->Press();
        const bool going = real->Update(position, message);
        NoteTheCancel(run->place, dialog);
        run->LookAt(dialog);
        Note("told " + std::to_string(position) + " of " + std::to_string(maximum) + ", answered " +
             (going ? "going" : "cancelled"));
        return going;
    }
    bool IsShown() const override { return real->IsShown(); }
    void Repaint() override { real->Repaint(); }
    bool Finishing(const std::wstring& message) override
    {
        Note("told to finish; " + InputHeldBack());
        const bool going = real->Finishing(message);
        NoteTheCancel(run->place, dialog);
        Note(std::string("finishing answered ") + (going ? "going: the result goes in" : "cancelled") + "; " +
             InputHeldBack());
        return going;
    }
    bool HandOver() override
    {
        Note("told to hand over; " + InputHeldBack());
        const bool going = real->HandOver();
        NoteTheCancel(run->place, dialog);
        Note(std::string("hand-over answered ") + (going ? "going" : "cancelled") + "; " + InputHeldBack());
        return going;
    }

private:
    void Note(const std::string& what)
    {
        run->timeline.Note("window " + std::to_string(which) + " " + what + "; " + CancelState(dialog));
    }

    std::unique_ptr<ProgressWindow> real;
    std::shared_ptr<Run> run;
    wxGenericProgressDialog* dialog;
    int maximum;
    int which;
    unsigned long top;
    // The text the window shows.
    std::wstring told;
};

// Installs, for one run, the windows that tell where their Cancel is and the
// hook that clicks it; both go with the object.
class Armed {
public:
    explicit Armed(std::shared_ptr<Run> run)
        : run(std::move(run)), read([r = this->run](const std::string& line) { r->timeline.Note(line); })
    {
        for (const char* name : {"button-press-event", "button-release-event"})
            hooks.emplace_back(name, g_signal_add_emission_hook(g_signal_lookup(name, GTK_TYPE_WIDGET), 0,
                                                                &Armed::OnButton, this, nullptr));
        SetProgressWindowFactory([r = this->run](const std::wstring& title, const std::wstring& message,
                                                 int maximum, ProgressWindowStyle style) {
            return std::unique_ptr<ProgressWindow>(
                std::make_unique<Window>(OpenToolkitProgressWindow(title, message, maximum, style), r, maximum,
                                         message));
        });
        bv::SetWhenAProgressIsMade([r = this->run](const std::shared_ptr<bv::progress>& root) {
            const int which = r->trees++;
            std::weak_ptr<bv::progress> watched = root;
            if (r->index < 0) {
                root->SetHook([r, which, watched](bv::progress_event event, bv::progress*) {
                    if (const std::shared_ptr<bv::progress> tree = watched.lock();
                        tree && event == bv::progress_event::step)
                        r->TreeCame(which, tree->GetFraction());
                });
                return;
            }
            if (which != r->index || r->source != Run::kTree)
                return;
            root->SetHook([r, watched](bv::progress_event event, bv::progress*) {
                const std::shared_ptr<bv::progress> tree = watched.lock();
                if (event != bv::progress_event::step || !tree || r->pressed.load())
                    return;
                // A last step is 1 within rounding.
                if (tree->GetFraction() + 1e-9 < r->fraction)
                    return;
                r->timeline.Note("tree at " + std::to_string(tree->GetFraction()));
                r->AwaitSight();
                r->Press();
            });
        });
    }
    ~Armed()
    {
        for (const auto& [name, id] : hooks)
            g_signal_remove_emission_hook(g_signal_lookup(name, GTK_TYPE_WIDGET), id);
        bv::SetWhenAProgressIsMade(nullptr);
        SetProgressWindowFactory(nullptr);
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

private:
    // Each press and release of a mouse button the toolkit hands a widget
    // while the run is armed, noted in the timeline: a press the screen took
    // that never shows here never reached the window.
    static gboolean OnButton(GSignalInvocationHint*, guint count, const GValue* params, gpointer self)
    {
        auto* armed = static_cast<Armed*>(self);
        if (count >= 2 && G_VALUE_HOLDS_OBJECT(&params[0]) && G_VALUE_HOLDS_BOXED(&params[1])) {
            GObject* widget = static_cast<GObject*>(g_value_get_object(&params[0]));
            const auto* event = static_cast<const GdkEventButton*>(g_value_get_boxed(&params[1]));
            char line[200];
            std::snprintf(line, sizeof line, "the toolkit handed a %s at %.0f,%.0f to a %s%s",
                          event->type == GDK_BUTTON_RELEASE ? "button's release" : "button's press", event->x_root,
                          event->y_root, G_OBJECT_TYPE_NAME(widget),
                          GTK_IS_WIDGET(widget) && !gtk_widget_is_sensitive(GTK_WIDGET(widget)) ? " (disabled)" : "");
            armed->run->timeline.Note(line);
        }
        // Stays until the run is disarmed.
        return TRUE;
    }

    std::shared_ptr<Run> run;
    // Each button the program reads from the display while armed.
    ButtonsRead read;
    std::vector<std::pair<const char*, gulong>> hooks;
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

// The fractions of a tree's work the presses are made at: mid-way, and over
// its last frames.
inline constexpr double kSweepFractions[] = {0.5, 0.9, 0.99, 1.0};

// The doors each point is tried by: those a user can reach from any thread
// in one move (a button held down is let go by the window's own thread).
inline constexpr LastFramePress kSweepDoors[] = {LastFramePress::Click, LastFramePress::Escape,
                                                 LastFramePress::CloseBox};

// A name for a test of one door, letters and digits only.
inline std::string DoorName(LastFramePress door)
{
    std::string name;
    for (const char c : std::string(PressName(door)))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

inline void PrintTo(LastFramePress door, std::ostream* out) { *out << PressName(door); }

// The name of a test of one door among those of a command.
inline std::string DoorTestName(const testing::TestParamInfo<LastFramePress>& info) { return DoorName(info.param); }

// Runs the command once unpressed (which must commit, and tells how many
// progress trees and windows it makes, how far each came, and how many new
// steps its windows were told of), then once per tree or window and
// fraction it came to, and once per step, with a press there by `door`.
// Returns how many presses met a live Cancel, which a caller expects above
// zero: a door whose every press came too late checks nothing.
inline int SweepPresses(const SweptCommand& command, LastFramePress door)
{
    SCOPED_TRACE(command.what + ", " + PressName(door));
    int trees = 0;
    int windows = 0;
    int steps = 0;
    auto counted = std::make_shared<press_sweep::Run>();
    {
        press_sweep::Armed armed(counted);
        command.prepare();
        command.run();
        EXPECT_TRUE(command.committed()) << "unpressed, the result goes in";
        trees = counted->trees.load();
        windows = counted->windows.load();
        steps = counted->steps;
    }
    PumpUntilIdleAndDeleted();
    EXPECT_GT(windows, 0) << "the command showed no progress window";
    int live = 0;
    int presses = 0;
    int runs = 0;
    using press_sweep::Run;
    for (const auto source : {Run::kTree, Run::kWindow, Run::kStep})
        for (int index = 0; index < (source == Run::kTree ? trees : source == Run::kWindow ? windows : steps); ++index)
            for (const double fraction : kSweepFractions) {
                // A step is pressed on once, as it begins.
                if (!counted->Reaches(source, index, fraction) || (source == Run::kStep && fraction != 1.0))
                    continue;
                SCOPED_TRACE(std::string(source == Run::kTree ? "tree " : source == Run::kWindow ? "window " : "step ") +
                             std::to_string(index) + " at " + std::to_string(fraction));
                auto run = std::make_shared<press_sweep::Run>();
                run->source = source;
                run->index = index;
                run->fraction = fraction;
                run->door = door;
                run->awaitSight = fraction == kSweepFractions[0];
                {
                    press_sweep::Armed armed(run);
                    command.prepare();
                    command.run();
                }
                PumpUntilIdleAndDeleted();
                const bool in = command.committed();
                ++runs;
                presses += run->pressed ? 1 : 0;
                if (run->pressed && run->seenLive) {
                    ++live;
                    EXPECT_FALSE(in) << "a press on a Cancel shown live let the result in; what the run met:\n"
                                     << run->timeline.Text();
                }
            }
    std::printf("%s, %s: %d runs, %d presses, %d on a live Cancel\n", command.what.c_str(), PressName(door), runs,
                presses, live);
    return live;
}
