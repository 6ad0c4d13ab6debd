// What meshing each kind of surface costs through the STEP import, against
// the import's estimate: for solids made mostly of one kind, written to STEP
// and read back as the import reads them, the triangles the mesher makes per
// kind of face and the estimate's count, and the memory per triangle that
// meshing takes at its peak, that the triangulation keeps, and that the
// conversion into an object takes at its peak and keeps. The figures in
// src/StepImportCosts.h come from this program's table.
//   bench_step_mesh_costs [CASE...]
// Each case runs in a process of its own, so that one's freed memory does
// not hide the next one's peak.

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <fmt/core.h>
#include <malloc.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../src/StepImportCosts.h"
#include "../../src/StepImportOcc.h"
#include "../../tests/StepFixtures.h"
#include "../../tests/StepSurfaceKinds.h"
#include "../../tests/StepWorkFixtures.h"
#include "brenvik/PolygonModel.h"
#include "bv/platform/memory_info.h"

namespace {

// `make` is deferred: building the table constructs no shape, and a solid comes into being only
// when RunCase calls it. A process that only starts the others therefore never holds one.
struct Case {
    const char* name;
    std::function<TopoDS_Shape()> make;
};

// The name does double duty: it is matched exactly against the command line and handed to the
// started process as its only argument. It has to be unique, since two cases sharing one would
// both run in the same process and the second would inherit the first one's heap.
const Case kCases[] = {
    {"plane_box_100", [] { return MakeBox(0, 0, 0, 100, 100, 10); }},
    {"cylinder_r50_h100", [] { return BRepPrimAPI_MakeCylinder(50, 100).Shape(); }},
    {"cylinder_r1.5_h10", [] { return BRepPrimAPI_MakeCylinder(1.5, 10).Shape(); }},
    {"cone_r50_h100", [] { return BRepPrimAPI_MakeCone(50, 0, 100).Shape(); }},
    {"cone_r50_r20_h30", [] { return BRepPrimAPI_MakeCone(50, 20, 30).Shape(); }},
    {"sphere_r25", [] { return BRepPrimAPI_MakeSphere(25).Shape(); }},
    {"sphere_r100", [] { return BRepPrimAPI_MakeSphere(100).Shape(); }},
    {"sphere_r250", [] { return BRepPrimAPI_MakeSphere(250).Shape(); }},
    {"torus_R100_r20", [] { return BRepPrimAPI_MakeTorus(100, 20).Shape(); }},
    {"bspline_ball_r10", [] { return MakeSplineBall(10); }},
    {"bspline_ball_r25", [] { return MakeSplineBall(25); }},
    {"bspline_ball_r40", [] { return MakeSplineBall(40); }},
    {"bspline_panel_500", [] { return MakeMouldPanel(500, 60, 30); }},
    {"bspline_panel_1m", [] { return MakeMouldPanel(1000, 120, 60); }},
    {"bspline_tube_r50_h100",
     [] { return BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(50, 100).Shape()).Shape(); }},
    {"flat_spline_slab_300", [] { return MakeSplineSlab(300, 0, 20, 7); }},
    {"flat_spline_slab_1m", [] { return MakeSplineSlab(1000, 0, 20, 7); }},
    {"spline_panel_200", [] { return MakeSplineSlab(200, 15, 20, 7); }},
    {"spline_panel_400", [] { return MakeSplineSlab(400, 30, 20, 7); }},
    {"bezier_slab_200", [] { return MakeBezierSlab(200, 40, 20); }},
    {"revolution_vase_r40", [] { return MakeRevolvedVase(40, 120); }},
    {"extrusion_lobes_r50", [] { return MakeSplinePrism(50, 40); }},
    {"extrusion_lobes_r50_h160", [] { return MakeSplinePrism(50, 160); }},
    {"extrusion_lobes_r100", [] { return MakeSplinePrism(100, 40); }},
    {"offset_slab_200", [] { return MakeOffsetSlab(200, 30, 5, 20); }},
    {"plate_300_2000_holes", [] { return MakePerforatedPlate(300, 10, 2000, 3); }},
    {"block_1200_filleted", [] { return MakeFilletedBlock(1200, 600, 100, 10); }},
    {"boxes_500",
     [] {
         BRep_Builder builder;
         TopoDS_Compound boxes;
         builder.MakeCompound(boxes);
         // Rows of 25: the integer division steps y once per full row, so box 27 goes to column 2,
         // row 1, at (25, 12.5). The pitch of 12.5 exceeds the box size of 10, which keeps
         // neighbours from touching.
         for (int i = 0; i < 500; ++i)
             builder.Add(boxes, MakeBox(12.5 * (i % 25), 12.5 * (i / 25), 0, 10, 10, 5));
         return TopoDS_Shape(boxes);
     }},
};

// The returned text is the key under which RunCase adds up its figures, so kinds that fall to the
// default are pooled in a single "other" row.
const char* KindName(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane: return "plane";
    case GeomAbs_Cylinder: return "cylinder";
    case GeomAbs_Cone: return "cone";
    case GeomAbs_Sphere: return "sphere";
    case GeomAbs_Torus: return "torus";
    case GeomAbs_BezierSurface: return "bezier";
    case GeomAbs_BSplineSurface: return "bspline";
    case GeomAbs_SurfaceOfRevolution: return "revolution";
    case GeomAbs_SurfaceOfExtrusion: return "extrusion";
    case GeomAbs_OffsetSurface: return "offset";
    default: return "other";
    }
}

// Bytes the program has taken from the allocator and not given back.
double HeapInUse()
{
    // Both fields are needed: uordblks covers blocks inside the arenas, while large blocks that
    // malloc maps on their own are counted only in hblkhd.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The peak of the resident memory since the last reset, in bytes.
double ResidentPeak()
{
    // VmHWM is given in kB, hence the 1024: a line reading "VmHWM: 2048 kB" gives 2097152. stod
    // skips the blanks before the number and stops at the unit.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    return 0;
}

// Writing 5 sets the kernel's high-water mark back to the present resident size. The temporary
// stream is flushed and closed at the end of the statement, so the reset has been made before the
// function returns.
void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Sums over all faces of one kind in a case. The faces and the estimate are filled before meshing,
// the meshed count after it, both under the same KindName key.
struct KindFigures {
    int faces = 0;
    double estimated = 0;
    double meshed = 0;
};

// The stages build on one another: the solids read back are estimated, then meshed in place, then
// converted from that mesh. Each measured stage takes its baselines just before it starts, so a
// new allocation belongs outside the stretch between a baseline and its reading.
void RunCase(const Case& c)
{
    // The process id keeps two runs of the program at the same time from overwriting each other's
    // file.
    const std::string path =
        (std::filesystem::temp_directory_path() / fmt::format("bench_mesh_costs_{}.step", ::getpid())).string();
    if (!WriteStep(path, {c.make()})) {
        fmt::print("{:<22} could not be written\n", c.name);
        return;
    }
    spdlog::logger log("costs", std::make_shared<spdlog::sinks::null_sink_mt>());
    Handle(StepProgress) progress = new StepProgress(nullptr);
    Handle(TopTools_HSequenceOfShape) shapes = new TopTools_HSequenceOfShape;
    ReadStepFile(path, shapes, *progress, progress->Start(), log);
    // Removed before the result is looked at, so the early return below leaves no file behind
    // either.
    std::filesystem::remove(path);
    if (shapes->IsEmpty()) {
        fmt::print("{:<22} read no shape\n", c.name);
        return;
    }
    // Only solids are collected, at whatever depth of the shapes they sit; loose faces and shells
    // enter none of the figures. The sequence counts from 1.
    std::vector<TopoDS_Solid> solids;
    for (int i = 1; i <= shapes->Length(); ++i)
        for (TopExp_Explorer e(shapes->Value(i), TopAbs_SOLID); e.More(); e.Next())
            solids.push_back(TopoDS::Solid(e.Current()));

    std::map<std::string, KindFigures> kinds;
    StepMeshEstimate whole;
    for (const TopoDS_Solid& solid : solids)
        for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            const StepMeshEstimate estimate = EstimateStepMesh(face, kStepMeshSettings);
            KindFigures& kind = kinds[KindName(BRepAdaptor_Surface(face, true).GetType())];
            ++kind.faces;
            kind.estimated += estimate.triangles;
            whole.triangles += estimate.triangles;
            whole.keptBytes += estimate.keptBytes;
            whole.meshingBytes += estimate.meshingBytes;
        }

    // Taken after the estimate, so that what it allocated is not charged to the mesher.
    const double heapBefore = HeapInUse();
    const double residentBefore = double(bv::GetResidentMemoryBytes());
    ResetResidentPeak();
    const auto start = std::chrono::steady_clock::now();
    for (const TopoDS_Solid& solid : solids)
        MeshStepShape(solid, Message_ProgressRange());
    const double meshSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double meshPeak = ResidentPeak() - residentBefore;
    // Measured on the heap, not on resident memory, because pages the allocator keeps after the
    // mesher's scratch data is freed would still count as resident.
    const double triangulation = HeapInUse() - heapBefore;
    double triangles = 0;
    for (const TopoDS_Solid& solid : solids)
        for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
            // A face the mesher left without a triangulation has a null handle and counts as 0.
            const double n = mesh.IsNull() ? 0.0 : mesh->NbTriangles();
            kinds[KindName(BRepAdaptor_Surface(face, true).GetType())].meshed += n;
            triangles += n;
        }

    // The solids still hold their triangulation here, so the conversion's figures come on top of
    // it.
    const double heapMeshed = HeapInUse();
    const double residentMeshed = double(bv::GetResidentMemoryBytes());
    ResetResidentPeak();
    CPolygonModel2 model;
    StepTriangleBudget budget;
    // The largest size_t, so that the limit does not cut the conversion short.
    budget.limit = ~std::size_t{0};
    for (const TopoDS_Solid& solid : solids)
        AddSolidObject(solid, model, budget, log);
    const double convertPeak = ResidentPeak() - residentMeshed;
    const double object = HeapInUse() - heapMeshed;

    // Without triangles the per-triangle figures print as 0 instead of dividing by zero.
    const double perTriangle = triangles > 0 ? 1.0 / triangles : 0.0;
    // A ratio above 1 means the estimate is too high: 1200 estimated against 1000 meshed prints
    // 1.20x. The estimated meshing bytes are also divided by the triangles really made, so they
    // compare directly with the measured peak beside them.
    fmt::print("{:<22} {:>9.0f} triangles in {:6.2f} s; estimate {:>9.0f} ({:4.2f}x); bytes/triangle: meshing "
               "peak {:5.0f} (est. {:5.0f}), triangulation {:4.0f}, conversion peak {:4.0f}, object {:4.0f}\n",
               c.name, triangles, meshSeconds, whole.triangles, triangles > 0 ? whole.triangles / triangles : 0.0,
               meshPeak * perTriangle, whole.meshingBytes * perTriangle, triangulation * perTriangle,
               convertPeak * perTriangle, object * perTriangle);
    for (const auto& [name, kind] : kinds)
        fmt::print("    {:<11} {:>5} faces {:>9.0f} triangles, estimate {:>9.0f} ({:4.2f}x)\n", name, kind.faces,
                   kind.meshed, kind.estimated, kind.meshed > 0 ? kind.estimated / kind.meshed : 0.0);
    std::fflush(stdout);
}

}  // namespace

// Each case runs in a program of its own, this one started again with the
// case's name alone, so that its peak memory is its own.
int main(int argc, char** argv)
{
    spdlog::set_level(spdlog::level::off);
    // With no arguments every case is chosen; a name that matches none chooses nothing.
    const auto named = [&](const Case& c) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], c.name) == 0)
                return true;
        return argc == 1;
    };
    // A single name runs here directly, which is also what ends the chain: a started process gets
    // exactly one argument and so starts no other.
    if (argc == 2) {
        for (const Case& c : kCases)
            if (named(c))
                RunCase(c);
        return 0;
    }
    for (const Case& c : kCases) {
        if (!named(c))
            continue;
        char* const args[] = {argv[0], const_cast<char*>(c.name), nullptr};
        pid_t child = 0;
        // /proc/self/exe names this same binary whatever argv[0] or the working directory is.
        if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        // Waiting before the next start keeps cases from competing for processor time and prints
        // their rows in table order.
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return 0;
}
