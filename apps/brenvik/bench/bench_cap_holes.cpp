// Figures for the hole list commands on a plate of about a million triangles
// with 10, 100 and 1000 holes, one line per plate:
//   holes N triangles N find_s S geometry_s S drops_s S marker_rebuild_ms S idle_cpu_percent P
// find, geometry and drops are the three steps of detection; a marker rebuild
// is what every click in the list costs; the idle CPU is the share of one core
// the waiting loop takes while the list sits open for two seconds.
// Usage: bench_cap_holes [HOLES...]. Needs a display (xvfb-run works).

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "PaddedHolePlate.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/progress.h"
#include "camlib/HoleProbe.h"
#include "camlib/cl_geometry.h"
#include "commands/HoleDetection.h"
#include "commands/HoleListSession.h"
#include "commands/HoleMarkers.h"
#include "commands/dlgHoles.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// A plate with holes in a square grid, and beside it a fine wavy sheet that
// brings the model to about a million triangles.
std::shared_ptr<CPolygonModel2> Model(int holes, std::size_t triangles)
{
    PlateLayout layout;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(holes))));
    layout.x1 = layout.y1 = side * 12.0;
    layout.segments = 32;
    for (int k = 0; k < holes; ++k)
        layout.features.push_back({k % 2 ? PlateFeature::Through : PlateFeature::Blind, 6.0 + 12 * (k % side),
                                 6.0 + 12 * (k / side), 4.0 + (k % 3), 4.0});
    return PaddedHolePlate(layout, triangles);
}

double IdleCpuPercent(std::vector<hole> holes)
{
    HoleListRequest request;
    request.holes = std::move(holes);
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        if (wxWindow* list = wxWindow::FindWindowById(dlgHoles::kDialogId))
            list->Hide();
    });
    closer.StartOnce(2000);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    RunHoleList(request);
    return 100.0 * (CpuSeconds() - cpu) / Seconds(start);
}

void Measure(int holeCount)
{
    auto model = Model(holeCount, 1000000);
    auto start = std::chrono::steady_clock::now();
    std::vector<hole> holes = FindModelHoles(*model, 0.127);
    const double find = Seconds(start);

    start = std::chrono::steady_clock::now();
    auto geometry = model->MakeCLGeometry(3.175, 0.0508, 0.0508, bv::progress::Create());
    const double built = Seconds(start);

    Point lowest, highest;
    model->GetExtents(lowest, highest);
    start = std::chrono::steady_clock::now();
    MeasureHoles(*geometry, lowest.z, holes, HoleProbeSizes{});
    const double drops = Seconds(start);

    HoleMarkers markers(HoleMarkerStyle{}, highest.z, lowest.z);
    const int clicks = 20;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < clicks; ++i)
        markers.Draw(holes, holes.empty() ? -1 : i % static_cast<int>(holes.size()));
    const double rebuild = Seconds(start) / clicks;
    markers.Clear();

    const double idle = IdleCpuPercent(holes);
    std::printf("holes %zu triangles %u find_s %.3f geometry_s %.3f drops_s %.3f marker_rebuild_ms %.2f "
                "idle_cpu_percent %.1f\n",
                holes.size(), model->GetTriangleCount(), find, built, drops, rebuild * 1000, idle);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10, 100, 1000};
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_cap_holes needs a display\n");
        return 1;
    }
    for (int count : counts)
        Measure(count);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
