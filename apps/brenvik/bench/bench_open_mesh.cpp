// Where the time goes between the end of a mesh's reading and the Orient
// Geometry window on the screen, in the program as it starts for a user:
// File > Open of an STL in millimetres, the main window and its view included.
// One line each, in seconds from the start of the open:
//   read_and_built S      the end of the last worker that reads and builds the model
//   cancel_live_until S   the progress window's last answer before the model is put in place
//   progress_gone S       the last progress window closed
//   orient_painted S      the Orient Geometry window's first paint
//   longest_freeze S      the longest the GUI thread answered no event between
//                         the worker's end and that paint
//   unanswered_after_progress S  the longest such time with no progress window shown
//   cancel_unheard S      how long a progress window offered a Cancel after its
//                         last answer (until it said it was finishing, or closed)
//   no_progress_shown S   from the last progress window's close to that paint
//   frames_drawn N        the view's frames between the worker's end and that paint
//   frames_until_settled N  the view's frames from the worker's end until,
//                         with the Orient Geometry window shown, no frame is waiting
//   longest_freeze_after_orient S  the longest the GUI thread answered no event
//                         from that paint until then (the view's fit and first frame)
//   longest_freeze_after_ok S  the longest the GUI thread handled no timer event
//                         from the Orient Geometry window's OK until the open has
//                         ended and the view has no frame waiting
//   ok_to_settled S       from that OK until then
//   frames_after_ok N     the view's frames drawn meanwhile
// With --cancel-at worker|buffers, Cancel is pressed as that step of the
// view's preparation begins, and the lines are instead
//   cancel_to_window_gone S   from the press to the last progress window's close
//   cancel_to_command_end S   from the press to the open's end
// Usage: bench_open_mesh [--cancel-at STEP] FILE.stl (needs a display; under xvfb-run with Mesa's
// software OpenGL the figures are relative only). A large file can be made
// with bench_open_mesh --write-wavy CELLS FILE.stl (2 x CELLS^2 triangles).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "Brenvik.h"
#include "BrenvikApp.h"
#include "MainFrame.h"
#include "ProgressWindow.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/PolledBarEnd.h"
#include "bv/testing/PolledBarEndHook.h"
#include "commands/OpenedModel.h"
#include "commands/testing/OpenedViewHook.h"
#include "view/GLView.h"
#include "bv/json.h"
#include "bv/str.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string g_file;
std::string g_cancelAt;
bool g_cancelPressed = false;
Clock::time_point g_start;
Clock::time_point g_workEnded;
Clock::time_point g_lastEvent;
double g_longestFreeze = 0;
double g_longestAfterOrient = 0;
double g_longestUnwatched = 0;
int g_progressShown = 0;
bool g_measuring = false;
bool g_done = false;
Clock::time_point g_progressGone;
Clock::time_point g_pressed;
bool g_afterOk = false;
bool g_afterOkDone = false;
Clock::time_point g_okAt;
double g_longestAfterOk = 0;
int g_framesAtOk = 0;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A binary STL of a finely cut wavy surface, 200 mm square.
bool WriteWavy(int cells, const char* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    char header[80] = "wavy surface";
    std::fwrite(header, 1, sizeof header, f);
    const std::uint32_t count = 2u * cells * cells;
    std::fwrite(&count, 4, 1, f);
    const double cell = 200.0 / cells;
    const auto z = [](double x, double y) {
        return static_cast<float>(10 + 4 * std::sin(x / 9.0) * std::cos(y / 7.0) + 0.5 * std::sin((x + y) / 1.3));
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const double x0 = i * cell, y0 = j * cell, x1 = x0 + cell, y1 = y0 + cell;
            const float a[3] = {float(x0), float(y0), z(x0, y0)}, b[3] = {float(x1), float(y0), z(x1, y0)};
            const float c[3] = {float(x1), float(y1), z(x1, y1)}, d[3] = {float(x0), float(y1), z(x0, y1)};
            const float* triangles[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& t : triangles) {
                float record[12] = {0, 0, 1};
                for (int k = 0; k < 3; ++k)
                    std::memcpy(record + 3 + 3 * k, t[k], 3 * sizeof(float));
                std::fwrite(record, sizeof(float), 12, f);
                const std::uint16_t attribute = 0;
                std::fwrite(&attribute, 2, 1, f);
            }
        }
    return std::fclose(f) == 0;
}

bool g_preparing = false;
Clock::time_point g_lastAnswer;
Clock::time_point g_cancelTakenAway;
bool g_cancelTakenAwaySeen = false;
int g_framesAtWorkEnd = 0;

int ViewFrames()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetView() ? frame->GetView()->GetFrameCount() : 0;
}

void WorkEnded()
{
    g_workEnded = Clock::now();
    g_lastEvent = g_workEnded;
    g_longestFreeze = 0;
    g_longestUnwatched = 0;
    g_measuring = true;
    g_preparing = true;
    g_framesAtWorkEnd = ViewFrames();
}

// The toolkit's window, counted while shown.
class CountedWindow : public ProgressWindow {
public:
    CountedWindow(std::unique_ptr<ProgressWindow> real, const std::wstring& title) : real(std::move(real)), title(title)
    {
        ++g_progressShown;
        std::printf("  window \"%s\" shown %.3f\n", ToUtf8(title).c_str(), Since(g_start));
    }
    ~CountedWindow() override
    {
        if (g_measuring && !g_done && !g_cancelTakenAwaySeen && g_lastAnswer > g_workEnded) {
            g_cancelTakenAway = Clock::now();
            g_cancelTakenAwaySeen = true;
        }
        real.reset();
        --g_progressShown;
        std::printf("  window \"%s\" gone %.3f\n", ToUtf8(title).c_str(), Since(g_start));
        if (g_progressShown == 0 && g_measuring && !g_done)
            g_progressGone = Clock::now();
        if (g_progressShown == 0 && g_cancelPressed)
            std::printf("cancel_to_window_gone %.3f\n", Since(g_pressed));
    }
    bool Update(int position, const std::wstring& message) override { return real->Update(position, message); }
    bool IsShown() const override { return real->IsShown(); }
    void Repaint() override { real->Repaint(); }
    bool Finishing(const std::wstring& message) override
    {
        if (g_measuring && !g_done) {
            g_cancelTakenAway = Clock::now();
            g_cancelTakenAwaySeen = true;
        }
        return real->Finishing(message);
    }
    bool HandOver() override { return real->HandOver(); }

private:
    std::unique_ptr<ProgressWindow> real;
    std::wstring title;
};

// A press of the shown progress window's Cancel button, as a click makes it.
void PressCancel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown())
            if (wxWindow* button = dialog->FindWindow(wxID_CANCEL)) {
                g_pressed = Clock::now();
                g_cancelPressed = true;
                wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
                press.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(press);
                return;
            }
}

// Ends the modal dialog shown, if any, as its No or Cancel would.
bool DeclineModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            return true;
        }
    return false;
}

class TimedApp : public BrenvikApp {
public:
    bool OnInit() override
    {
        if (!BrenvikApp::OnInit())
            return false;
        for (const char* question : {"SetDefaultUnits", "no_file_loaded", "CheckForUpdates"})
            GetController().DisableCommand(question);
        SetProgressWindowFactory([](const std::wstring& title, const std::wstring& message, int maximum,
                                    ProgressWindowStyle style) -> std::unique_ptr<ProgressWindow> {
            return std::make_unique<CountedWindow>(OpenToolkitProgressWindow(title, message, maximum, style), title);
        });
        // The end of a phase's work: the view's preparation, where there is
        // one, starts right after it, the last answer ends it.
        WhenTheViewIsPrepared() = [](const std::string& step) {
            std::printf("  view preparation, %s %.3f\n", step.c_str(), Since(g_start));
            if (step == "worker")
                WorkEnded();
            if (step == g_cancelAt && !g_cancelPressed && g_start != Clock::time_point())
                PressCancel();
        };
        bv::BeforeTheLastAnswer() = [] {
            std::printf("  last answer %.3f\n", Since(g_start));
            g_lastAnswer = Clock::now();
            if (!g_preparing)
                WorkEnded();
            g_preparing = false;
        };
        ticks.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
        ticks.Start(5);
        // Once the first start's own model has opened and nothing else is waiting.
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            // The start's own questions (the update offer, every so many
            // starts) are answered No, as a user would, before the open:
            // the main window is never closed under a modal dialog.
            if (!started && DeclineModalDialog()) {
                event.RequestMore();
                return;
            }
            CBrenvikDoc* doc = GetController().GetDoc();
            if (started || !GetMainFrame() || !doc || !doc->GetGeometry() || !GetController().GetQueue().empty() ||
                GetController().IsBusy(false)) {
                event.RequestMore(!started);
                return;
            }
            started = true;
            json_value args;
            args["filename"].SetString(g_file);
            args["units"].SetString("mm");
            g_start = Clock::now();
            GetController().QueueCommand("open_stl_file", args);
            event.RequestMore();
        });
        // A cancelled open ends without the orient step: the program closes.
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            if (!g_cancelPressed || closing || GetController().IsBusy(false) || !GetController().GetQueue().empty())
                return;
            std::printf("cancel_to_command_end %.3f\n", Since(g_pressed));
            std::fflush(stdout);
            closing = true;
            if (wxWindow* window = GetMainFrame())
                window->Destroy();
            ExitMainLoop();
        });
        return true;
    }

    int FilterEvent(wxEvent& event) override
    {
        // After the OK, only the 5 ms timer counts as an answer: a frame's own
        // paint is no answer to the user.
        if (g_afterOk && !g_afterOkDone && event.GetEventType() == wxEVT_TIMER && event.GetId() == ticks.GetId()) {
            g_longestAfterOk = std::max(g_longestAfterOk, Since(g_lastEvent));
            g_lastEvent = Clock::now();
        }
        if (g_measuring && g_done && !settled) {
            g_longestAfterOrient = std::max(g_longestAfterOrient, Since(g_lastEvent));
            g_lastEvent = Clock::now();
        }
        if (g_measuring && !g_done) {
            const double gap = Since(g_lastEvent);
            g_longestFreeze = std::max(g_longestFreeze, gap);
            if (g_progressShown == 0)
                g_longestUnwatched = std::max(g_longestUnwatched, gap);
            g_lastEvent = Clock::now();
            if (event.GetEventType() == wxEVT_PAINT)
                if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
                    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
                        top && top->GetTitle() == "Orient Geometry")
                        Finish(top);
        }
        return BrenvikApp::FilterEvent(event);
    }

private:
    void Finish(wxTopLevelWindow* orient)
    {
        g_done = true;
        std::printf("read_and_built %.3f\n", std::chrono::duration<double>(g_workEnded - g_start).count());
        std::printf("cancel_live_until %.3f\n", std::chrono::duration<double>(g_lastAnswer - g_start).count());
        std::printf("progress_gone %.3f\n", std::chrono::duration<double>(g_progressGone - g_start).count());
        std::printf("orient_painted %.3f\n", Since(g_start));
        std::printf("longest_freeze %.3f\n", g_longestFreeze);
        std::printf("unanswered_after_progress %.3f\n", g_longestUnwatched);
        std::printf("cancel_unheard %.3f\n", std::chrono::duration<double>(g_cancelTakenAway - g_lastAnswer).count());
        std::printf("no_progress_shown %.3f\n", std::chrono::duration<double>(Clock::now() - g_progressGone).count());
        std::printf("frames_drawn %d\n", ViewFrames() - g_framesAtWorkEnd);
        std::fflush(stdout);
        Bind(wxEVT_IDLE, [this, orient](wxIdleEvent& event) {
            event.Skip();
            if (settled)
                return;
            CMainFrame* frame = GetMainFrame();
            if (frame && frame->GetView() && frame->GetView()->HasFrameWaiting()) {
                event.RequestMore();
                return;
            }
            settled = true;
            std::printf("frames_until_settled %d\n", ViewFrames() - g_framesAtWorkEnd);
            std::printf("longest_freeze_after_orient %.3f\n", g_longestAfterOrient);
            std::fflush(stdout);
            // The dialog's OK ends the command; once it has, the program closes.
            CallAfter([orient] {
                g_okAt = Clock::now();
                g_lastEvent = g_okAt;
                g_afterOk = true;
                g_framesAtOk = ViewFrames();
                orient->Hide();
            });
            event.RequestMore();
        });
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            if (!settled) {
                event.Skip();
                return;
            }
            CMainFrame* frame = GetMainFrame();
            if (GetController().IsBusy(false) || !GetController().GetQueue().empty() ||
                (frame && frame->GetView() && frame->GetView()->HasFrameWaiting())) {
                event.RequestMore();
                return;
            }
            if (g_afterOk && !g_afterOkDone) {
                g_afterOkDone = true;
                g_longestAfterOk = std::max(g_longestAfterOk, Since(g_lastEvent));
                std::printf("longest_freeze_after_ok %.3f\n", g_longestAfterOk);
                std::printf("ok_to_settled %.3f\n", Since(g_okAt));
                std::printf("frames_after_ok %d\n", ViewFrames() - g_framesAtOk);
                std::fflush(stdout);
            }
            if (wxWindow* window = GetMainFrame(); window && !closing) {
                closing = true;
                window->Destroy();
            }
            ExitMainLoop();
        });
    }

    wxTimer ticks;
    bool settled = false;
    bool started = false;
    bool closing = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--write-wavy") == 0)
        return WriteWavy(std::atoi(argv[2]), argv[3]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--cancel-at") == 0) {
        g_cancelAt = argv[2];
        argv[1] = argv[3];
        argc = 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_open_mesh [--cancel-at worker|buffers] FILE.stl | --write-wavy CELLS FILE.stl\n");
        return 2;
    }
    g_file = argv[1];
    wxApp::SetInstance(new TimedApp);
    int appArgc = 1;
    return wxEntry(appArgc, argv);
}
