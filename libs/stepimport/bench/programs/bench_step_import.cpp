// Prints reading and meshing figures of the STEP import for a machined plate
// (holes, filleted edges, a pocket), a 50 mm and a 200 mm sphere, all built
// here, and how long a cancel asked for after 1 s takes to end the import of
// the large sphere.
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

void Measure(const std::string& name, const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    double readDone = -1;
    StepImportOptions options;
    // The reading share of the progress ends at 0.3; its first report past
    // that marks the start of meshing.
    options.progress = [&](double f) {
        if (readDone < 0 && f > 0.3)
            readDone = std::chrono::duration<double>(Clock::now() - start).count();
        return true;
    };
    CPolygonModel2 model;
    ReadStep(path, model, options);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    if (readDone < 0)
        readDone = total;
    fmt::print("{:<8} read {:8.3f} s  mesh+convert {:8.3f} s  objects {}  triangles {:>10}  peak {:>8} kB\n", name,
               readDone, total - readDone, model.GetObjectCount(), model.GetTriangleCount(), PeakKilobytes());
}

// From the first cancel answer to the import's return.
void MeasureCancel(const std::string& name, const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Clock::time_point asked{};
    StepImportOptions options;
    options.progress = [&](double) {
        if (Clock::now() - start < std::chrono::seconds(1))
            return true;
        if (asked == Clock::time_point{})
            asked = Clock::now();
        return false;
    };
    CPolygonModel2 model;
    const StepImportStatus status = ReadStep(path, model, options);
    const auto end = Clock::now();
    if (asked == Clock::time_point{}) {
        fmt::print("{:<8} cancel: finished before 1 s (status {})\n", name, static_cast<int>(status));
        return;
    }
    fmt::print("{:<8} cancel first asked at {:6.3f} s, import returned {:6.3f} s later (status {})\n", name,
               std::chrono::duration<double>(asked - start).count(), std::chrono::duration<double>(end - asked).count(),
               static_cast<int>(status));
}

}  // namespace

int main(int argc, char** argv)
{
    spdlog::set_level(spdlog::level::warn);
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string plate = (folder / "bench_plate.step").string();
    const std::string sphere = (folder / "bench_sphere.step").string();
    if (!WriteStep(plate, {MakePlate()}) || !WriteStep(sphere, {BRepPrimAPI_MakeSphere(25.0).Shape()})) {
        fmt::print(stderr, "could not write the benchmark files\n");
        return 1;
    }
    const std::string large = (folder / "bench_sphere_200mm.step").string();
    if (!WriteStep(large, {BRepPrimAPI_MakeSphere(100.0).Shape()})) {
        fmt::print(stderr, "could not write the benchmark files\n");
        return 1;
    }
    Measure("plate", plate);
    Measure("sphere", sphere);
    Measure("sphere200", large);
    MeasureCancel("sphere200", large);
    return 0;
}
