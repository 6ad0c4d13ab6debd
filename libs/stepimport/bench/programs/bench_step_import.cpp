// Prints reading and meshing figures of the STEP import for a machined plate
// (holes, filleted edges, a pocket), a 50 mm and a 200 mm sphere, all built
// here, and how long a cancel takes to end the import of the large sphere when
// the user asks for it at several points of its run.
//   bench_step_import [FOLDER]

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <fmt/core.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "../../tests/StepFixtures.h"
#include "brenvik/PolygonModel.h"
#include "stepimport/StepImport.h"

namespace {

using Clock = std::chrono::steady_clock;

TopoDS_Shape MakePlate()
{
    TopoDS_Shape plate = MakeBox(0, 0, 0, 120, 80, 12);
    BRepFilletAPI_MakeFillet fillet(plate);
    for (TopExp_Explorer e(plate, TopAbs_EDGE); e.More(); e.Next())
        fillet.Add(2.0, TopoDS::Edge(e.Current()));
    plate = fillet.Shape();
    for (double x : {15.0, 105.0})
        for (double y : {15.0, 65.0})
            plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), 4, 14).Shape())
                        .Shape();
    return BRepAlgoAPI_Cut(plate, MakeBox(35, 20, 6, 50, 40, 7)).Shape();
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The whole import's time.
double Measure(const std::string& name, const std::string& path)
{
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    double readDone = -1;
    StepImportOptions options;
    // The reading share of the progress ends at 0.3; its first report past
    // that marks the end of meshing's first step.
    options.progress = [&](double f) {
        if (readDone < 0 && f > 0.3)
            readDone = Seconds(Clock::now() - start);
        return true;
    };
    CPolygonModel2 model;
    ReadStep(path, model, options);
    const double total = Seconds(Clock::now() - start);
    if (readDone < 0)
        readDone = total;
    fmt::print("{:<9} total {:7.3f} s (cpu {:7.3f} s), first report past reading at {:7.3f} s, objects {}, "
               "triangles {:>7}, peak {:>7} kB\n",
               name, total, CpuSeconds() - cpu, readDone, model.GetObjectCount(), model.GetTriangleCount(),
               PeakKilobytes());
    return total;
}

// The user presses Cancel `after` seconds into the import: every progress
// answer from then on is no. The latency runs from the press to the import's
// return, and counts against the import whatever it was doing then.
void MeasureCancel(const std::string& name, const std::string& path, double after)
{
    const auto start = Clock::now();
    const auto pressed = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(after));
    StepImportOptions options;
    options.progress = [&](double) { return Clock::now() < pressed; };
    CPolygonModel2 model;
    const StepImportStatus status = ReadStep(path, model, options);
    const auto end = Clock::now();
    if (end < pressed) {
        fmt::print("{:<9} cancel at {:6.3f} s: finished before (status {})\n", name, after, static_cast<int>(status));
        return;
    }
    fmt::print("{:<9} cancel at {:6.3f} s: import returned {:6.3f} s later (status {}, objects {})\n", name, after,
               Seconds(end - pressed), static_cast<int>(status), model.GetObjectCount());
}

}  // namespace

int main(int argc, char** argv)
{
    spdlog::set_level(spdlog::level::warn);
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string plate = (folder / "bench_plate.step").string();
    const std::string sphere = (folder / "bench_sphere.step").string();
    const std::string large = (folder / "bench_sphere_200mm.step").string();
    if (!WriteStep(plate, {MakePlate()}) || !WriteStep(sphere, {BRepPrimAPI_MakeSphere(25.0).Shape()}) ||
        !WriteStep(large, {BRepPrimAPI_MakeSphere(100.0).Shape()})) {
        fmt::print(stderr, "could not write the benchmark files\n");
        return 1;
    }
    Measure("plate", plate);
    Measure("sphere", sphere);
    const double whole = Measure("sphere200", large);
    // From the reading of the file to the conversion of its mesh. The work a
    // cancel leaves behind ends first, during a small import, so that each
    // cancel meets the phase it was meant for.
    for (const double share : {0.005, 0.25, 0.5, 0.75, 0.97}) {
        CPolygonModel2 settle;
        ReadStep(sphere, settle, {});
        MeasureCancel("sphere200", large, share * whole);
    }
    return 0;
}
