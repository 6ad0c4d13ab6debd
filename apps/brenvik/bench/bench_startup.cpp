// Start-up speed: "bench_startup step [N]" prints the median time of the
// self-check step alone over N runs; "bench_startup with" and "bench_startup
// without" start the program (with or without the step) under the display,
// print the times from entry to the first idle event, to the view's first
// painted frame and to the end of the main window's first activation, and end;
// "bench_startup resources" times loading the dialog layouts alone.
// bench_startup.sh repeats the starts and prints medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/stdpaths.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "BrenvikAppDir.h"
#include "MainFrame.h"
#include "bv/str.h"
#include "view/GLView.h"

#include "BrenvikApp.h"
#include "Registrations.h"
#include "StartupSelfChecks.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_entry;
bool g_withChecks = true;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class TimedApp : public BrenvikApp {
public:
    bool OnInit() override
    {
        if (!BrenvikApp::OnInit())
            return false;
        // The figures are the window's: the questions of the first start would wait for a user.
        for (const char* question : {"SetDefaultUnits", "no_file_loaded", "CheckForUpdates"})
            GetController().DisableCommand(question);
        const char* label = g_withChecks ? "with" : "without";
        // Queued behind the main window's own first activation, so it runs once that has.
        CallAfter([this, label] {
            std::printf("startup_to_first_activation_ms %s %.1f\n", label, MillisecondsSince(g_entry));
            activated = true;
        });
        Bind(wxEVT_IDLE, [this, label](wxIdleEvent& event) {
            if (!idled) {
                idled = true;
                std::printf("startup_to_idle_ms %s %.1f\n", label, MillisecondsSince(g_entry));
            }
            const CMainFrame* frame = GetMainFrame();
            if (!painted && frame && frame->GetView() && frame->GetView()->GetFrameCount() > 0) {
                painted = true;
                std::printf("startup_to_first_paint_ms %s %.1f\n", label, MillisecondsSince(g_entry));
            }
            std::fflush(stdout);
            if (painted && activated) {
                if (wxWindow* window = GetMainFrame())
                    window->Destroy();
                ExitMainLoop();
            } else {
                event.RequestMore();
            }
        });
        return true;
    }

protected:
    bool SelfChecksPass() override { return g_withChecks ? BrenvikApp::SelfChecksPass() : true; }

private:
    bool idled = false;
    bool painted = false;
    bool activated = false;
};

// Loading every dialog layout, as start-up does before the window is made.
int ResourcesOnly(int argc, char** argv)
{
    wxInitializer toolkit(argc, argv);
    SetAppDir(AppDirFromExecutable(wxStandardPaths::Get().GetExecutablePath().ToStdWstring()));
    const Clock::time_point start = Clock::now();
    wxXmlResource::Get()->InitAllHandlers();
    int files = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ToUtf8(GetImgDir()), error))
        if (entry.path().extension() == ".xrc" && wxXmlResource::Get()->Load(wxString::FromUTF8(entry.path().string())))
            ++files;
    std::printf("dialog_resources_ms %.1f files %d\n", MillisecondsSince(start), files);
    return files > 0 ? 0 : 1;
}

int StepOnly(int runs)
{
    RegisterEverything();
    std::vector<double> times;
    std::size_t failures = 0;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        failures += RunStartupChecks().size();
        times.push_back(MillisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("self_check_step_ms median %.4f min %.4f max %.4f runs %d failures %zu\n", times[times.size() / 2],
                times.front(), times.back(), runs, failures);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    g_entry = Clock::now();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "step")
        return StepOnly(argc > 2 ? std::max(1, std::atoi(argv[2])) : 200);
    if (mode == "resources")
        return ResourcesOnly(argc, argv);
    if (mode != "with" && mode != "without") {
        std::fprintf(stderr, "usage: bench_startup step [N] | with | without | resources\n");
        return 2;
    }
    g_withChecks = mode == "with";
    wxApp::SetInstance(new TimedApp);
    int appArgc = 1;
    return wxEntry(appArgc, argv);
}
