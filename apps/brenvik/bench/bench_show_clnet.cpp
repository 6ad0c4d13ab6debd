// "show_clnet" over a terrain of about a million triangles: for each stock size
// given in millimetres (default 100 and 300), the time of one run, the fibres
// and points shown, and the process's peak memory. Each run blocks its thread
// as the command blocks the GUI thread. Usage: bench_show_clnet [SIZE...]
// (one size per process gives each size its own peak).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/Stock.h"
#include "commands/CMDShowCLNet.h"

namespace {

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A wavy surface of 2 n^2 triangles over the square [0, size]^2, 2 mm to 12 mm high.
std::vector<CFace2> Terrain(double size, int n)
{
    const auto z = [size](double x, double y) {
        return 7.0 + 5.0 * std::sin(x * 6.283 / size * 3.0) * std::cos(y * 6.283 / size * 2.0);
    };
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(2 * n * n));
    const double step = size / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x0 = i * step, y0 = j * step, x1 = x0 + step, y1 = y0 + step;
            const Point a(x0, y0, z(x0, y0)), b(x1, y0, z(x1, y0)), c(x1, y1, z(x1, y1)), d(x0, y1, z(x0, y1));
            CFace2 f1(a, b, c, Point(0, 0, 1)), f2(a, c, d, Point(0, 0, 1));
            f1.ComputeNormal();
            f2.ComputeNormal();
            faces.push_back(f1);
            faces.push_back(f2);
        }
    return faces;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atof(argv[i]));
    if (sizes.empty())
        sizes = {100.0, 300.0};

    CCMDShowCLNet command;
    for (double size : sizes) {
        if (!(size > 0.0) || size > 2000.0) {
            std::fprintf(stderr, "a stock size between 0 and 2000 mm, not %g\n", size);
            return 2;
        }
        CBrenvikDoc doc;
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(0, Terrain(size, 708)));
        doc.SetGeometry(model);
        BoundingBox box;
        box.Extend(Point(0, 0, 0));
        box.Extend(Point(size, size, 15));
        doc.GetJob()->SetStock(std::make_shared<CRectStock>(box));

        json_value args;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = command.Run(nullptr, &doc, args);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("show_clnet stock %gx%g mm: %s, %.2f s, %zu fibres, %zu points, %.0f MB peak\n", size, size,
                    ok ? "shown" : "refused", seconds, command.GetFibreHandles().size(),
                    command.GetShownPointCount(), PeakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
