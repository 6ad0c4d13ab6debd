// Writes the STEP files of the import's benchmarks into a folder: the
// largest real work (spheres of 500 and 1000 mm, a 300 mm plate with 2,000
// holes of 3 mm, a filleted 1200 x 600 x 100 block, a 1 m B-spline mould panel,
// an assembly of 5,000 boxes), flat B-spline slabs of 7 x 7 spans (300 mm,
// 1 m, 3 m), a curved 400 mm B-spline panel of as many spans, a 2 mm plate
// with 2,500 holes, and a 50 mm B-spline ball with its knots scaled by 1e300.
//   make_step_bench_files FOLDER

#include <fmt/core.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../tests/StepFixtures.h"
#include "../../tests/StepWorkFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fmt::print(stderr, "usage: make_step_bench_files FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto path = [&](const char* name) { return (folder / name).string(); };
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } parts[] = {
        {"sphere_500.step", BRepPrimAPI_MakeSphere(250.0).Shape()},
        {"sphere_1000.step", BRepPrimAPI_MakeSphere(500.0).Shape()},
        {"spline_ball_50.step", MakeSplineBall(25.0)},
        {"plate_2000_holes.step", MakePerforatedPlate(300.0, 10.0, 2000, 3.0)},
        {"block_1200x600x100.step", MakeFilletedBlock(1200.0, 600.0, 100.0, 10.0)},
        {"mould_panel_1m.step", MakeMouldPanel(1000.0, 120.0, 60.0)},
        {"flat_spline_slab_300.step", MakeSplineSlab(300.0, 0, 20.0, 7)},
        {"flat_spline_slab_1m.step", MakeSplineSlab(1000.0, 0, 20.0, 7)},
        {"flat_spline_slab_3m.step", MakeSplineSlab(3000.0, 0, 20.0, 7)},
        {"spline_panel_400.step", MakeSplineSlab(400.0, 30.0, 20.0, 7)},
        {"plate_2500_holes_2mm.step", MakePerforatedPlate(300.0, 2.0, 2500, 3.0)},
    };
    for (const auto& part : parts) {
        if (!WriteStep(path(part.name), {part.shape})) {
            fmt::print(stderr, "could not write {}\n", part.name);
            return 1;
        }
        fmt::print("{}\n", path(part.name));
    }
    if (!WriteBoxAssembly(path("boxes_5000.step"), 5000)) {
        fmt::print(stderr, "could not write the assembly\n");
        return 1;
    }
    fmt::print("{}\n", path("boxes_5000.step"));
    std::ifstream in(path("spline_ball_50.step"));
    const std::string ball((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(path("knots_1e300.step"), std::ios::binary) << ScaleSurfaceKnots(ball, 1e300);
    fmt::print("{}\n", path("knots_1e300.step"));
    return 0;
}
