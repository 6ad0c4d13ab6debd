// The STEP import's estimate of a mesh against the mesh the mesher really
// makes, and against the largest real work a desktop must admit.

#include <gtest/gtest.h>

#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <spdlog/sinks/null_sink.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "StepFixtures.h"
#include "StepImportCosts.h"
#include "StepImportOcc.h"
#include "StepProgress.h"
#include "StepImportTesting.h"
#include "StepWorkFixtures.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/platform/WorkerProcess.h"
#include "worker_room.h"
#include "bv/platform/memory_info.h"
#include "../../bv/tests/temp_dir.h"

namespace {

// The shapes of a file as the import reads them.
Handle(TopTools_HSequenceOfShape) ReadBack(const std::string& path)
{
    spdlog::logger log("estimate", std::make_shared<spdlog::sinks::null_sink_mt>());
    Handle(StepProgress) progress = new StepProgress(nullptr);
    Handle(TopTools_HSequenceOfShape) shapes = new TopTools_HSequenceOfShape;
    ReadStepFile(path, shapes, *progress, progress->Start(), log);
    return shapes;
}

Handle(TopTools_HSequenceOfShape) InMemory(const TopoDS_Shape& shape)
{
    Handle(TopTools_HSequenceOfShape) shapes = new TopTools_HSequenceOfShape;
    shapes->Append(shape);
    return shapes;
}

StepMeshPlan Plan(const Handle(TopTools_HSequenceOfShape) & shapes)
{
    StepMeshPlan plan;
    EXPECT_TRUE(PlanStepMesh(shapes, plan, [] { return true; }));
    return plan;
}

double MeshedTriangles(const StepMeshPlan& plan)
{
    double triangles = 0;
    for (const StepSolidToMesh& s : plan.solids) {
        MeshStepShape(s.solid, Message_ProgressRange());
        for (TopExp_Explorer f(s.solid, TopAbs_FACE); f.More(); f.Next()) {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(f.Current()), location);
            if (!mesh.IsNull())
                triangles += mesh->NbTriangles();
        }
    }
    return triangles;
}

// A sphere, a plate with many holes (its planes and cylinders are meshed in
// strips from their edges) and B-spline surfaces (refined until each
// triangle meets the deflection): the estimate is never below the mesh
// (meshing past what the computer holds) and not far above it (a file
// refused for memory it does not need).
TEST(StepMeshEstimate, BoundsTheMeshersTrianglesWithinItsFactor)
{
    TempDir dir;
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"sphere of 50 mm", BRepPrimAPI_MakeSphere(25.0).Shape()},
        {"plate with 400 holes of 3 mm", MakePerforatedPlate(120.0, 8.0, 400, 3.0)},
        {"B-spline ball of 20 mm", MakeSplineBall(10.0)},
        {"B-spline mould panel of 200 mm", MakeMouldPanel(200.0, 40.0, 10.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "part.step";
        ASSERT_TRUE(WriteStep(path, {c.shape}));
        const StepMeshPlan plan = Plan(ReadBack(path));
        ASSERT_EQ(plan.solids.size(), 1u);
        const double meshed = MeshedTriangles(plan);
        ASSERT_GT(meshed, 1000.0);
        EXPECT_GE(plan.triangles, meshed);
        EXPECT_LT(plan.triangles, meshed * kStepTrianglesEstimateFactor);
    }
}

// The family whose parameters run most unevenly, each at two sizes: flat
// slabs and curved panels whose top and bottom are B-spline sheets of 7 x 7
// spans. The estimate bounds what the import makes of them, triangles and
// memory (the process's most above what it held before), without being
// absurdly above it; a flat slab stays a handful of triangles.
TEST(StepMeshEstimate, BoundsTheImportOfFlatAndCurvedSplineSlabs)
{
    TempDir dir;
    spdlog::logger log("estimate", std::make_shared<spdlog::sinks::null_sink_mt>());
    const struct {
        const char* name;
        TopoDS_Shape shape;
        double mostTriangles;
    } cases[] = {
        {"flat slab of 300 mm", MakeSplineSlab(300.0, 0.0, 20.0, 7), 1000},
        {"flat slab of 1 m", MakeSplineSlab(1000.0, 0.0, 20.0, 7), 1000},
        {"panel of 200 mm", MakeSplineSlab(200.0, 15.0, 20.0, 7), 1e6},
        {"panel of 400 mm", MakeSplineSlab(400.0, 30.0, 20.0, 7), 1e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "slab.step";
        ASSERT_TRUE(WriteStep(path, {c.shape}));
        const StepMeshPlan plan = Plan(ReadBack(path));
        const double before = double(bv::GetResidentMemoryBytes());
        double peak = 0;
        CPolygonModel2 model;
        const StepImportResult result = ImportStepFile(
            path, kStepMaxTriangles, model,
            [&](StepImportPhase, double) {
                peak = std::max(peak, double(bv::GetResidentMemoryBytes()) - before);
                return true;
            },
            log);
        ASSERT_EQ(result.status, StepImportStatus::Loaded) << result.message;
        const double triangles = double(model.GetTriangleCount());
        EXPECT_LE(triangles, c.mostTriangles);
        EXPECT_GE(plan.triangles, triangles);
        EXPECT_LE(plan.triangles, std::max(triangles * kStepTrianglesEstimateFactor, 1000.0));
#if !defined(__SANITIZE_ADDRESS__)
        // (The address sanitizer pads every allocation and keeps what is freed
        // aside for a while: the process's growth there is not the program's.)
        EXPECT_GE(plan.bytes, peak);
#endif
        // Meshing takes from 600 to 2,400 bytes a triangle at its peak, by
        // the sheet's shape; the estimate takes the most. (The process's
        // growth is a floor: it reuses what it freed before.)
        const double most = std::max(peak, triangles * 600) * 4 * kStepTrianglesEstimateFactor;
        EXPECT_LE(plan.bytes, std::max(most, 64.0 * (1 << 20)));
    }
}

// The largest STEP work real users bring fits a desktop of 16 GB by the
// estimate alone (meshing it takes minutes): solids up to a metre, a plate
// with 2,000 holes, and an assembly of 5,000 bodies read from a 100 MB file.
// A sphere of ten metres and a file of 2 GB do not.
TEST(StepMeshEstimate, TheLargestRealWorkFitsADesktopAndMoreDoesNot)
{
    const bv::ScopedComputerMemory desktop(std::uint64_t(16) << 30);
    BRep_Builder builder;
    TopoDS_Compound assembly;
    builder.MakeCompound(assembly);
    for (int i = 0; i < 5000; ++i)
        builder.Add(assembly, MakeBox(12.5 * (i % 100), 12.5 * (i / 100), 0, 10, 10, 5 + i % 7));
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } fits[] = {
        {"sphere of 1 m", BRepPrimAPI_MakeSphere(500.0).Shape()},
        {"filleted block of 1200 x 600 x 100", MakeFilletedBlock(1200, 600, 100, 10)},
        {"B-spline mould panel of 1 m", MakeMouldPanel(1000.0, 120.0, 60.0)},
        {"flat B-spline slab of 1 m", MakeSplineSlab(1000.0, 0.0, 60.0, 7)},
        {"curved B-spline panel of 1 m", MakeSplineSlab(1000.0, 75.0, 60.0, 7)},
        {"plate of 300 mm with 2,000 holes of 3 mm", MakePerforatedPlate(300.0, 10.0, 2000, 3.0)},
        {"assembly of 5,000 boxes", assembly},
    };
    for (const auto& c : fits) {
        SCOPED_TRACE(c.name);
        const StepMeshPlan plan = Plan(InMemory(c.shape));
        EXPECT_NO_THROW(bv::RequireMemory(plan.bytes, "part.step", "for its mesh"));
        EXPECT_LT(plan.triangles / kStepTrianglesEstimateFactor, double(kStepMaxTriangles));
    }
    EXPECT_NO_THROW(bv::RequireMemory(100e6 * kStepReadingBytesPerFileByte, "assembly.step", "to read"));

    const StepMeshPlan tenMetres = Plan(InMemory(BRepPrimAPI_MakeSphere(5000.0).Shape()));
    EXPECT_THROW(bv::RequireMemory(tenMetres.bytes, "sphere.step", "for its mesh"), bv::Exception);
    EXPECT_THROW(bv::RequireMemory(2e9 * kStepReadingBytesPerFileByte, "huge.step", "to read"), bv::Exception);
}

// Only what the computer cannot hold is refused, and the refusal says how
// much the file needs and for what: a sphere of 100 mm (a 2 KB file) on a
// computer of 64 MB, and a file of 2 GB (its bytes never read) on one of
// 16 GB. On this computer the sphere imports.
TEST(StepMeshEstimate, TooSmallAComputerRefusesWithTheNeed)
{
    TempDir dir;
    const std::string sphere = dir / "sphere.step";
    ASSERT_TRUE(WriteStep(sphere, {BRepPrimAPI_MakeSphere(50.0).Shape()}));
    const std::string huge = dir / "huge.step";
    std::ofstream(huge) << "ISO-10303-21;\n";
    std::filesystem::resize_file(huge, std::uintmax_t(2) << 30);
    // A sanitizer's runtime alone holds more of the worker than a computer of
    // 64 MB has: the worker is ended for its memory before the estimate is made.
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    {
        const bv::ScopedComputerMemory small(std::uint64_t(64) << 20);
        const auto r = ImportStepForTest(sphere);
        EXPECT_EQ(r->result.status, StepImportStatus::TooLarge);
        EXPECT_EQ(r->model.GetObjectCount(), 0);
        EXPECT_EQ(r->result.message.rfind("sphere.step needs about ", 0), 0u) << r->result.message;
        EXPECT_NE(r->result.message.find(" MB for its mesh; this computer has 64 MB."), std::string::npos)
            << r->result.message;
    }
#endif
    {
        const bv::ScopedComputerMemory desktop(std::uint64_t(16) << 30);
        const auto r = ImportStepForTest(huge);
        EXPECT_EQ(r->result.status, StepImportStatus::TooLarge);
        const double need = double(std::uint64_t(2) << 30) * kStepReadingBytesPerFileByte;
        EXPECT_EQ(r->result.message,
                  "huge.step needs about " + bv::FormatMemorySize(need) + " to read; this computer has 16 GB.");
    }
    const auto r = ImportStepForTest(sphere);
    EXPECT_EQ(r->result.status, StepImportStatus::Loaded) << r->result.message;
    EXPECT_TRUE(r->result.message.empty());
}

// On a computer too small for it an import ends naming memory, whether the
// estimate refuses it before meshing (a curved B-spline panel, whose sheets
// are refined far past what their bend asks) or the import's memory outgrows
// the computer on the way (a plate with many holes, read and healed on a
// computer smaller than this process): never a crash, never a mesh that
// took memory the computer did not have.
TEST(StepMeshEstimate, TooSmallAComputerEndsTheImportNamingMemory)
{
    TempDir dir;
    const std::string panel = dir / "panel.step", plate = dir / "plate.step";
    ASSERT_TRUE(WriteStep(panel, {MakeSplineSlab(400.0, 30.0, 20.0, 7)}));
    ASSERT_TRUE(WriteStep(plate, {MakePerforatedPlate(150.0, 2.0, 900, 3.0)}));
    // Before meshing, the estimate names the computer; on the way, the watch
    // names what the computer had left for the import when it began (all of
    // it but the system's margin on a computer played fresh). Which of the
    // two refuses the plate depends on what the worker's runtime holds while
    // it reads (a sanitizer's holds more): each message names its own figure.
    const struct {
        std::string path;
        std::uint64_t computer;
    } cases[] = {
        {panel, std::uint64_t(1) << 30},
        {plate, std::uint64_t(48) << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const bv::ScopedComputerMemory small(c.computer);
        const auto r = ImportStepForTest(c.path);
        EXPECT_EQ(r->result.status, StepImportStatus::TooLarge) << r->result.message;
        EXPECT_EQ(r->model.GetObjectCount(), 0);
        const std::string name = std::filesystem::path(c.path).filename().string();
        const std::string estimated = name + " needs about ";
        const std::string watched = name + " needs more than ";
        if (r->result.message.rfind(estimated, 0) == 0) {
            EXPECT_NE(r->result.message.find(" for its mesh; this computer has " +
                                             bv::FormatMemorySize(double(c.computer)) + "."),
                      std::string::npos)
                << r->result.message;
        } else {
            EXPECT_EQ(r->result.message.rfind(watched, 0), 0u) << r->result.message;
            EXPECT_EQ(r->result.message.find(bv::FormatMemorySize(double(c.computer))), std::string::npos)
                << "the watch named the computer, not what it had left: " << r->result.message;
            EXPECT_EQ(r->result.message.rfind(
                          watched + bv::FormatMemorySize(bv::MemoryRoomForWork(c.computer, double(c.computer))) + " ",
                          0),
                      0u)
                << r->result.message;
        }
    }
}

// The mesher takes an allocation that fails inside a face for a face it
// could not mesh and goes on. The import still ends naming memory, and
// returns no solid short of that face: played with a worker whose address
// space leaves room to read and plan the file, not to mesh it.
TEST(StepMeshEstimate, AllocationsThatFailWhileMeshingNameMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtimes take address space far past the room played here";
#endif
    TempDir dir;
    const std::string panel = dir / "panel.step";
    ASSERT_TRUE(WriteStep(panel, {MakeSplineSlab(400.0, 30.0, 20.0, 7)}));
    const ScopedWorkerAddressSpace room(std::uint64_t(32) << 20);
    const auto r = ImportStepForTest(panel);
    EXPECT_EQ(r->result.status, StepImportStatus::TooLarge) << r->result.message;
    EXPECT_EQ(r->result.message, "panel.step needs more memory to import than this computer had left.");
    EXPECT_EQ(r->model.GetObjectCount(), 0);
    EXPECT_NE(r->log.find(" triangles expected in "), std::string::npos) << "it did not get to meshing";
}

}  // namespace
