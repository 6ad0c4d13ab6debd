// Figures for smoothing a relief and for finding flat regions, one line each:
//   smooth cells WxH passes N seconds S seconds_per_10_passes S cancel_latency_s S peak_mb M
//   features kind K triangles N regions R build_s S grow_s S
// Usage: bench_relief_edits [PASSES] (default 100 passes of each smoothing run;
// 500 is what the command asks for).

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../../libs/bv/tests/quiet_progress_bar.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefImage.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/RopSmoothRelief.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "commands/FeatureAnalysis.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Stops at a chosen report and notes when it said so.
class StopAt : public QuietProgressBar {
public:
    explicit StopAt(int stop) : stop(stop) {}
    bool Update(unsigned position) override
    {
        const auto now = Clock::now();
        if (reports > 0)
            between = std::chrono::duration<double>(now - last).count();
        last = now;
        ++reports;
        if (static_cast<int>(position) >= stop) {
            stopped = now;
            return false;
        }
        return true;
    }

    int stop;
    int reports = 0;
    double between = 0;
    Clock::time_point last, stopped;
};

void Smooth(int side, int passes)
{
    ReliefImage image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto v = static_cast<unsigned char>(((x / 50 + y / 50) % 2) ? 220 : 30);
            image.SetRGB(x, y, v, v, v);
        }
    auto relief = std::make_shared<bvReliefModel>();
    relief->SetImage(image, 0.1, 5.0, false, nullptr);
    image = ReliefImage();
    auto smoothing = std::make_shared<bvRopSmoothRelief>(50, 500);
    auto progress = std::make_shared<StopAt>(passes);
    std::shared_ptr<undo::bvUndo> undo;
    const auto start = Clock::now();
    smoothing->Apply(relief.get(), undo, progress);
    const double total = Seconds(start);
    std::printf("smooth cells %dx%d passes %d seconds %.3f seconds_per_10_passes %.3f cancel_latency_s %.3f "
                "peak_mb %.0f\n",
                side, side, passes, total, progress->between, Seconds(progress->stopped), PeakMegabytes());
}

std::shared_ptr<CPolygonModel2> ModelOf(std::vector<CFace2> faces)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(0, std::move(faces)));
    return model;
}

// n x n cells of 1 mm, each a square of two triangles at its own height
// (steps) or all at one height (a plate).
std::vector<CFace2> Cells(int n, bool steps)
{
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(2) * n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double z = steps ? (i + 2 * j) % 7 : 0.0;
            const Point a(i, j, z), b(i + 1, j, z), c(i + 1, j + 1, z), d(i, j + 1, z);
            faces.emplace_back(a, b, c, Point(0, 0, 1));
            faces.emplace_back(a, c, d, Point(0, 0, 1));
        }
    return faces;
}

// A sphere-like closed mesh: most triangles slanted, the poles' caps flat only at the very top.
std::vector<CFace2> Wavy(int n)
{
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(2) * n * n);
    const auto at = [n](int i, int j) {
        const double x = 100.0 * i / n, y = 100.0 * j / n;
        return Point(x, y, 3.0 * std::sin(x * 0.3) * std::cos(y * 0.2));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            const auto normal = [](const Point& p, const Point& q, const Point& r) {
                const Point u = q - p, v = r - p;
                Point cross(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
                cross.Normalize();
                return cross;
            };
            faces.emplace_back(a, b, c, normal(a, b, c));
            faces.emplace_back(a, c, d, normal(a, c, d));
        }
    return faces;
}

void Features(const char* kind, const std::shared_ptr<CPolygonModel2>& model)
{
    FeatureAnalysis analysis;
    auto start = Clock::now();
    analysis.Build(*model);
    const double build = Seconds(start);
    start = Clock::now();
    analysis.FindRegions();
    std::printf("features kind %s triangles %u regions %zu build_s %.3f grow_s %.3f\n", kind,
                model->GetTriangleCount(), analysis.regions.size(), build, Seconds(start));
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int passes = argc > 1 ? std::atoi(argv[1]) : 100;
    Smooth(1000, passes);
    Smooth(2000, passes);
    Features("wavy_1m", ModelOf(Wavy(707)));
    Features("flat_plate_1m", ModelOf(Cells(707, false)));
    Features("stepped_terrain_1m", ModelOf(Cells(707, true)));
    return 0;
}
