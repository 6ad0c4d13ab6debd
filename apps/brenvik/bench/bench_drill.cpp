// Figures for the drill command's work before its hole list shows, and after
// it closes, on a plate with many holes padded to about a million triangles:
//   triangles N holes N find_s S measure_s S group_s S
// find is the search for round loops, measure builds the cutter-location
// geometry and drops the two test cutters into every hole (on a worker thread
// behind the progress display, as the command does), group is the grouping by
// diameter and the spot group. The command runs these with the values below.
// Usage: bench_drill [HOLES [TRIANGLES]], 2000 holes and 1000000 triangles by
// default. Needs a display for the progress dialog (xvfb-run works).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "PaddedHolePlate.h"
#include "camlib/DrillPlan.h"
#include "camlib/HoleProbe.h"
#include "commands/HoleDetection.h"

namespace {

// The drill command's own values, in millimetres.
constexpr double kRoundness = 0.127;
constexpr double kToolSize = 3.175;
constexpr double kTolerance = 0.0508;
const HoleProbeSizes kProbes{0.9, 1.1, 254.0};

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Holes on a 12 mm grid: blind and through holes of ten diameters (6.000 and
// 6.004 among them, which group together) and every seventh a counterbore.
std::shared_ptr<CPolygonModel2> Plate(int holes, std::size_t triangles)
{
    const double diameters[] = {3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 6.004, 6.5, 7.0};
    PlateLayout layout;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(holes))));
    layout.x1 = layout.y1 = side * 12.0;
    layout.segments = 32;
    for (int k = 0; k < holes; ++k) {
        PlateFeature f;
        f.x = 6.0 + 12 * (k % side);
        f.y = 6.0 + 12 * (k / side);
        if (k % 7 == 6) {
            f.kind = PlateFeature::Counterbore;
            f.diameter = 9.0;
            f.inner = 5.0;
            f.depth = 3.0;
        } else {
            f.kind = k % 2 ? PlateFeature::Through : PlateFeature::Blind;
            f.diameter = diameters[k % 10];
            f.depth = 4.0;
        }
        layout.features.push_back(f);
    }
    return PaddedHolePlate(layout, triangles);
}

int Measure(int holeCount, std::size_t triangles)
{
    auto model = Plate(holeCount, triangles);
    auto start = std::chrono::steady_clock::now();
    std::vector<hole> holes = FindModelHoles(*model, kRoundness);
    const double find = Seconds(start);

    start = std::chrono::steady_clock::now();
    if (MeasureModelHolesWithProgress(*model, holes, kToolSize, kTolerance, kProbes).end !=
        HoleMeasuringEnd::Measured) {
        std::fprintf(stderr, "the holes could not be measured\n");
        return 1;
    }
    const double measure = Seconds(start);

    start = std::chrono::steady_clock::now();
    std::vector<drill_group> groups = GroupHoleDiameters(holes);
    groups.insert(groups.begin(), MakeSpotGroup(holes));
    const double group = Seconds(start);

    std::printf("triangles %u holes %zu find_s %.3f measure_s %.3f group_s %.3f\n", model->GetTriangleCount(),
                holes.size(), find, measure, group);
    std::fprintf(stderr, "%zu groups, the spot group first\n", groups.size());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int holes = argc > 1 ? std::atoi(argv[1]) : 2000;
    const long triangles = argc > 2 ? std::atol(argv[2]) : 1000000;
    if (holes < 1 || holes > 100000 || triangles < 1 || triangles > 50000000) {
        std::fprintf(stderr, "usage: bench_drill [HOLES 1..100000 [TRIANGLES 1..50000000]]\n");
        return 2;
    }
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_drill needs a display\n");
        return 1;
    }
    const int result = Measure(holes, static_cast<std::size_t>(triangles));
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
