// Start-up speed: "bench_startup step [N]" prints the median time of the
// self-check step alone over N runs; "bench_startup with" and "bench_startup
// without" start the program (with or without the step) under the display,
// print the time from entry to the first idle event and end. bench_startup.sh
// repeats the starts and prints medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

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
        Bind(wxEVT_IDLE, [this](wxIdleEvent&) {
            if (done)
                return;
            done = true;
            std::printf("startup_to_idle_ms %s %.1f\n", g_withChecks ? "with" : "without", MillisecondsSince(g_entry));
            std::fflush(stdout);
            ExitMainLoop();
        });
        return true;
    }

protected:
    bool SelfChecksPass() override { return g_withChecks ? BrenvikApp::SelfChecksPass() : true; }

private:
    bool done = false;
};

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
    if (mode != "with" && mode != "without") {
        std::fprintf(stderr, "usage: bench_startup step [N] | with | without\n");
        return 2;
    }
    g_withChecks = mode == "with";
    wxApp::SetInstance(new TimedApp);
    int appArgc = 1;
    return wxEntry(appArgc, argv);
}
