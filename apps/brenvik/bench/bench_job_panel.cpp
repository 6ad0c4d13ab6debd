// Figures for refreshing the job panel: the setup rows and a toolpath list of
// 200 operations in the two setups of a flip job (needs a display).
// bench_job_panel [REPEATS]

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "Registrations.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    RegisterEverything();
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    CMainFrame* frame = CreateMainFrame();
    frame->SetSize(1200, 900);
    frame->Show();

    auto job = GetController().GetDoc()->GetJob();
    job->MakeFlipJob();
    // Each operation is listed once in each of the two setups.
    for (int i = 0; i < 100; ++i) {
        auto op = CreateMachineOp("drilling");
        op->SetDescription(L"Operation " + std::to_wstring(i));
        job->AddMachineOp(op);
    }

    double setupRows = 0, toolpathList = 0;
    for (int r = 0; r < repeats; ++r) {
        auto start = std::chrono::steady_clock::now();
        frame->UpdateSetupPanel();
        setupRows += Milliseconds(start);
        start = std::chrono::steady_clock::now();
        frame->UpdateToolpathList();
        toolpathList += Milliseconds(start);
    }
    std::printf("setup rows: %.3f ms a refresh\n", setupRows / repeats);
    std::printf("toolpath list of %d rows: %.3f ms a refresh\n", 2 * 100, toolpathList / repeats);
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
