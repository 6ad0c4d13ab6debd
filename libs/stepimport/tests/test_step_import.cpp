// STEP files through OpenCASCADE into polygon objects.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <fstream>
#include <iterator>
#include <sstream>

#include "StepFixtures.h"
#include "StepImportTesting.h"
#include "StepWorkFixtures.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"
#include "stepimport/StepImport.h"
#include "../../bv/tests/temp_dir.h"

namespace {

BoundingBox Box(const bvPolygonObject& object)
{
    BoundingBox box;
    object.ForEachTriangle([&](const CFace2& f) {
        for (const Pointf& v : f.v)
            box.Extend(Point(v.x, v.y, v.z));
        return true;
    });
    return box;
}

void ExpectBox(const bvPolygonObject& object, Point min, Point max)
{
    const BoundingBox box = Box(object);
    EXPECT_NEAR(box.min.x, min.x, 3e-3);
    EXPECT_NEAR(box.min.y, min.y, 3e-3);
    EXPECT_NEAR(box.min.z, min.z, 3e-3);
    EXPECT_NEAR(box.max.x, max.x, 3e-3);
    EXPECT_NEAR(box.max.y, max.y, 3e-3);
    EXPECT_NEAR(box.max.z, max.z, 3e-3);
}

// Positive for a closed mesh whose normals point out.
double SignedVolume(const bvPolygonObject& object)
{
    double volume = 0;
    object.ForEachTriangle([&](const CFace2& f) {
        const Point a(f.v[0].x, f.v[0].y, f.v[0].z), b(f.v[1].x, f.v[1].y, f.v[1].z), c(f.v[2].x, f.v[2].y, f.v[2].z);
        volume += a.Dot(b.Cross(c)) / 6.0;
        const Point n = (b - a).Cross(c - a);
        EXPECT_GT(n.Dot(Point(f.normal.x, f.normal.y, f.normal.z)), 0.0) << "order disagrees with the normal";
        return true;
    });
    return volume;
}

std::unique_ptr<StepImported> Import(const std::string& path, StepImportOptions options = {})
{
    return ImportStepForTest(path, std::move(options));
}

TEST(StepImport, OneBoxSolidFacesOutAndLandsWhereTheFileSays)
{
    TempDir dir;
    const std::string path = dir / "box.step";
    ASSERT_TRUE(WriteStep(path, {MakeBox(1, 2, 3, 10, 20, 30)}));
    const auto r = Import(path);
    EXPECT_EQ(r->result.status, StepImportStatus::Loaded);
    EXPECT_NE(r->log.find("STEP ok"), std::string::npos);
    ASSERT_EQ(r->model.GetObjectCount(), 1);
    const bvPolygonObject& box = *r->model.GetObject(0);
    ExpectBox(box, {1, 2, 3}, {11, 22, 33});
    EXPECT_NEAR(SignedVolume(box), 6000.0, 1e-2);
    // The twelve box edges, each met from both of its faces.
    EXPECT_EQ(box.GetOpenPolylines().size() + box.GetClosedPolylines().size(), 24u);
}

TEST(StepImport, SolidsInExplorerAndRootOrder)
{
    TempDir dir;
    const std::string compound = dir / "compound.step";
    ASSERT_TRUE(WriteStep(compound, {MakeCompound({MakeBox(0, 0, 0, 1, 1, 1), MakeBox(10, 0, 0, 1, 1, 1),
                                                    MakeBox(20, 0, 0, 1, 1, 1)})}));
    const std::string roots = dir / "roots.step";
    ASSERT_TRUE(WriteStep(roots, {MakeBox(5, 0, 0, 1, 1, 1), MakeBox(-5, 0, 0, 1, 1, 1)}));

    const auto c = Import(compound);
    ASSERT_EQ(c->model.GetObjectCount(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectBox(*c->model.GetObject(i), {10.0 * i, 0, 0}, {10.0 * i + 1, 1, 1});

    const auto r = Import(roots);
    ASSERT_EQ(r->model.GetObjectCount(), 2);
    ExpectBox(*r->model.GetObject(0), {5, 0, 0}, {6, 1, 1});
    ExpectBox(*r->model.GetObject(1), {-5, 0, 0}, {-4, 1, 1});
}

TEST(StepImport, LocatedInstancesLandAtTheirOwnPlaces)
{
    TempDir dir;
    const std::string path = dir / "instances.step";
    const TopoDS_Shape part = MakeBox(0, 0, 0, 2, 2, 2);
    ASSERT_TRUE(WriteStep(path, {MakeCompound({Moved(part, 100, 0, 0), Moved(part, 0, 50, 7)})}));
    const auto r = Import(path);
    ASSERT_EQ(r->model.GetObjectCount(), 2);
    ExpectBox(*r->model.GetObject(0), {100, 0, 0}, {102, 2, 2});
    ExpectBox(*r->model.GetObject(1), {0, 50, 7}, {2, 52, 9});
    EXPECT_GT(SignedVolume(*r->model.GetObject(1)), 0.0);
    // Edge polylines follow the same placement.
    for (const CPolylinef& p : r->model.GetObject(0)->GetOpenPolylines())
        for (const Pointf& v : p.points)
            EXPECT_GE(v.x, 100.0f - 1e-3f);
}

TEST(StepImport, CylinderSeamAndCircles)
{
    TempDir dir;
    const std::string path = dir / "cylinder.step";
    ASSERT_TRUE(WriteStep(path, {BRepPrimAPI_MakeCylinder(5, 10).Shape()}));
    const auto r = Import(path);
    ASSERT_EQ(r->model.GetObjectCount(), 1);
    const bvPolygonObject& cyl = *r->model.GetObject(0);
    ExpectBox(cyl, {-5, -5, 0}, {5, 5, 10});
    EXPECT_GT(SignedVolume(cyl), 0.0);
    // Seam: met twice in the side face. Circles: once in the side, once in a cap.
    EXPECT_EQ(cyl.GetOpenPolylines().size(), 2u);
    EXPECT_EQ(cyl.GetClosedPolylines().size(), 4u);
}

TEST(StepImport, NothingUsableGivesAnEmptyModelAndItsLogLine)
{
    TempDir dir;
    const std::string shell = dir / "shell.step";
    ASSERT_TRUE(WriteStep(shell, {BRepPrimAPI_MakeBox(1, 1, 1).Shell()}));
    struct Case {
        std::string path;
        const char* logLine;
        StepImportStatus status;
    };
    // A file the reader fails on (text, nothing, a header without its
    // entries) is said to be unread, not to hold no geometry.
    const Case cases[] = {
        {shell, "STEP ok", StepImportStatus::NoGeometry},
        {dir.Write("text.step", "just some text\n"), "Reading has failed", StepImportStatus::Broken},
        {dir.Write("empty.step", ""), "Reading has failed", StepImportStatus::Broken},
        {dir / "missing.step", "", StepImportStatus::NoGeometry},
        {dir.Write("nodata.step", "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n"),
         "Reading has failed", StepImportStatus::Broken},
    };
    for (const Case& c : cases) {
        const auto r = Import(c.path);
        EXPECT_EQ(r->result.status, c.status) << c.path << " " << r->result.message;
        if (c.status == StepImportStatus::Broken)
            EXPECT_NE(r->result.message.find("could not be read: the STEP reader failed on it"), std::string::npos)
                << r->result.message;
        EXPECT_EQ(r->model.GetObjectCount(), 0) << c.path;
        EXPECT_NE(r->log.find(c.logLine), std::string::npos) << c.path << "\n" << r->log;
        const bool statusLine = r->log.find("Not a valid Step file") != std::string::npos ||
                                r->log.find("Reading has failed") != std::string::npos ||
                                r->log.find("Nothing to transfer") != std::string::npos ||
                                r->log.find("STEP ok") != std::string::npos;
        EXPECT_TRUE(statusLine) << c.path << "\n" << r->log;
    }
}

// A file the reader fails on is said to be unread, never to hold no geometry:
// a file cut short (the reader's own failure) and one that is no STEP.
TEST(StepImport, AFileCutShortIsSaidToHaveFailedReading)
{
    TempDir dir;
    const std::string whole = dir / "box.step";
    ASSERT_TRUE(WriteStep(whole, {MakeBox(0, 0, 0, 40, 30, 10)}));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const double kept : {0.3, 0.6, 0.95}) {
        const std::string path = dir.Write("cut.step", bytes.substr(0, std::size_t(double(bytes.size()) * kept)));
        const auto r = Import(path);
        SCOPED_TRACE(kept);
        EXPECT_EQ(r->model.GetObjectCount(), 0);
        EXPECT_EQ(r->result.status, StepImportStatus::Broken) << r->log;
        EXPECT_NE(r->result.message.find("cut.step could not be read: the STEP reader failed on it"), std::string::npos)
            << r->result.message;
    }
}

// A solid the mesher fails on is left out of the model and counted, with the
// file's other solids, in words for the user; the rest of the file opens.
TEST(StepImport, SolidsTheMesherFailsOnAreLeftOutAndSaid)
{
    TempDir dir;
    const std::string oneBad = dir / "one_bad.step", allBad = dir / "all_bad.step", twoBad = dir / "two_bad.step",
                      good = dir / "good.step";
    ASSERT_TRUE(WriteStep(oneBad, {MakeBox(0, 0, 0, 40, 30, 10), MakeUnmeshableCube(50, 0, 0, 10)}));
    ASSERT_TRUE(WriteStep(allBad, {MakeUnmeshableCube(0, 0, 0, 10)}));
    ASSERT_TRUE(WriteStep(twoBad, {MakeUnmeshableCube(0, 0, 0, 10), MakeBox(0, 0, 0, 40, 30, 10),
                                   MakeUnmeshableCube(60, 0, 0, 10)}));
    ASSERT_TRUE(WriteStep(good, {MakeBox(0, 0, 0, 40, 30, 10)}));
    // A box a hundredth across a kilometre out lies inside one cell of the
    // floats there: every triangle of its mesh repeats a corner, and the
    // model's check leaves it none. It is no object of the model.
    const std::string oneEmpty = dir / "one_empty.step", allEmpty = dir / "all_empty.step";
    ASSERT_TRUE(WriteStep(oneEmpty, {MakeBox(1e6, 1e6, 1e6, 0.01, 0.01, 0.01), MakeBox(0, 0, 0, 40, 30, 10)}));
    ASSERT_TRUE(WriteStep(allEmpty, {MakeBox(1e6, 1e6, 1e6, 0.01, 0.01, 0.01), MakeBox(-1e6, 1e6, 1e6, 0.02, 0.01, 0.01)}));
    struct Case {
        std::string path;
        StepImportStatus status;
        std::uint64_t solids, leftOut;
        const char* text;
    };
    const Case cases[] = {
        {oneBad, StepImportStatus::Loaded, 2, 1, "1 of 2 solids could not be meshed and is left out."},
        {twoBad, StepImportStatus::Loaded, 3, 2, "2 of 3 solids could not be meshed and are left out."},
        {allBad, StepImportStatus::NoGeometry, 1, 1, "1 of 1 solids could not be meshed and is left out."},
        {good, StepImportStatus::Loaded, 1, 0, ""},
        {oneEmpty, StepImportStatus::Loaded, 2, 1, "1 of 2 solids could not be meshed and is left out."},
        {allEmpty, StepImportStatus::NoGeometry, 2, 2, "2 of 2 solids could not be meshed and are left out."},
    };
    for (const Case& c : cases) {
        const auto r = Import(c.path);
        EXPECT_EQ(r->result.status, c.status) << c.path;
        EXPECT_EQ(r->result.solids, c.solids) << c.path;
        EXPECT_EQ(r->result.solidsLeftOut, c.leftOut) << c.path;
        EXPECT_EQ(StepLeftOutText(r->result), c.text) << c.path;
        if (c.status == StepImportStatus::Loaded) {
            ASSERT_EQ(r->model.GetObjectCount(), 1) << c.path;
            ExpectBox(*r->model.GetObject(0), {0, 0, 0}, {40, 30, 10});
        } else {
            EXPECT_EQ(r->model.GetObjectCount(), 0) << c.path;
        }
    }
    // Large counts are written in groups of three digits.
    StepImportResult many;
    many.solids = 1'234'567;
    many.solidsLeftOut = 1'000;
    EXPECT_EQ(StepLeftOutText(many), "1,000 of 1,234,567 solids could not be meshed and are left out.");
    many.solids = 5'000;
    many.solidsLeftOut = 1;
    EXPECT_EQ(StepLeftOutText(many), "1 of 5,000 solids could not be meshed and is left out.");
}

// Files that made the library fault or spend minutes and gigabytes: each is
// refused with its status and log line, and the model stays empty.
TEST(StepImport, HostileFilesAreRefusedWithAReason)
{
    TempDir dir;
    const std::string sphere = dir / "sphere.step";
    ASSERT_TRUE(WriteStep(sphere, {BRepPrimAPI_MakeSphere(100.0).Shape()}));
    std::ifstream in(sphere);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sphere's placement with an empty list where its point belongs: the
    // library reads through the missing point.
    const std::size_t surface = text.find("SPHERICAL_SURFACE('',#");
    ASSERT_NE(surface, std::string::npos);
    const std::string id = text.substr(surface + 21, text.find(',', surface + 21) - surface - 21);
    const std::string head = id + " = AXIS2_PLACEMENT_3D('',";
    const std::size_t point = text.find(head) + head.size();
    ASSERT_GT(point, head.size());
    std::string broken = text;
    broken.replace(point, text.find(',', point) - point, "()");
    ASSERT_NE(broken, text);

    // A ball whose B-spline knots are scaled past any parameter: healing it
    // searched that range for minutes; it is refused before.
    const std::string ball = dir / "ball.step";
    ASSERT_TRUE(WriteStep(ball, {MakeSplineBall(25.0)}));
    std::ifstream ballIn(ball);
    const std::string ballText((std::istreambuf_iterator<char>(ballIn)), std::istreambuf_iterator<char>());
    // Two kilobytes that ask for a sphere two kilometres across: refused
    // before meshing, with what its mesh would need.
    const std::string huge = dir / "huge_sphere.step";
    ASSERT_TRUE(WriteStep(huge, {BRepPrimAPI_MakeSphere(1e6).Shape()}));

    StepImportOptions capped;
    capped.maxTriangles = 100'000;  // a 200 mm sphere meshes into some 400,000
    const struct {
        const char* name;
        std::string path;
        StepImportOptions options;
        StepImportStatus status;
        const char* logLine;
        const char* message;
    } cases[] = {
        // Once faults are exceptions, the library's transfer catches this one
        // itself and leaves the entity out: no shape, and no crash.
        {"placement without its point", dir.Write("no_point.step", broken), {}, StepImportStatus::NoGeometry,
         "STEP ok", ""},
        {"sphere past the cap, refused unmeshed", sphere, capped, StepImportStatus::TooLarge, "would mesh into some",
         "sphere.step would mesh into some "},
        {"B-spline knots at 1e300", dir.Write("knots.step", ScaleSurfaceKnots(ballText, 1e300)), {},
         StepImportStatus::Broken, "refused", "knots.step: entity #22 is a B-spline with a knot at 8.37758e+300"},
        {"sphere of two kilometres", huge, {}, StepImportStatus::TooLarge, "refused",
         "huge_sphere.step needs about "},
    };
#if defined(__SANITIZE_THREAD__)
    // The first case faults inside the library on purpose, and the library's
    // signal handler throws the fault on as an exception: ThreadSanitizer
    // reports each step of that unwinding as unsafe inside a signal handler,
    // so the case is left out of its build.
    const std::size_t first = 1;
#else
    const std::size_t first = 0;
#endif
    for (std::size_t i = first; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto r = Import(c.path, c.options);
        EXPECT_EQ(r->result.status, c.status);
        EXPECT_EQ(r->model.GetObjectCount(), 0);
        EXPECT_NE(r->log.find(c.logLine), std::string::npos) << r->log;
        EXPECT_EQ(r->result.message.rfind(c.message, 0), 0u) << r->result.message;
    }
}

// Knots are refused only where the library takes them for infinite: a ball
// parametrised by length (knots in the thousands) imports, and one whose
// knots reach just below 1e100 passes the check (the mesher makes nothing of
// it, so nothing is added).
TEST(StepImport, KnotsShortOfTheLibrarysInfinityPassTheCheck)
{
    TempDir dir;
    const std::string ball = dir / "ball.step";
    ASSERT_TRUE(WriteStep(ball, {MakeSplineBall(5.0)}));
    std::ifstream in(ball);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto byLength = Import(dir.Write("by_length.step", ScaleSurfaceKnots(text, 1e3)));
    EXPECT_EQ(byLength->result.status, StepImportStatus::Loaded) << byLength->result.message;
    // The largest knot of the ball is 8.38 before scaling.
    const auto farOut = Import(dir.Write("far_out.step", ScaleSurfaceKnots(text, 1e99)));
    EXPECT_NE(farOut->result.status, StepImportStatus::Broken) << farOut->result.message;
    EXPECT_TRUE(farOut->result.message.empty()) << farOut->result.message;
}

// Real parts stay well inside the bound, whatever their surfaces: a plate with
// filleted edges (as B-splines too, as other programs write them), a cone of
// 100 mm and a B-spline sphere of 10 mm import whole.
TEST(StepImport, PartsOfEveryKindOfSurfaceStillImport)
{
    TempDir dir;
    const TopoDS_Shape plate = MakeFilletedBlock(120, 80, 12, 2.0);
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"filleted plate", plate},
        {"filleted plate of B-splines", BRepBuilderAPI_NurbsConvert(plate).Shape()},
        {"cone of 100 mm", BRepPrimAPI_MakeCone(100.0, 0.0, 100.0).Shape()},
        {"B-spline sphere of 10 mm", MakeSplineBall(10.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "part.step";
        ASSERT_TRUE(WriteStep(path, {c.shape}));
        const auto r = Import(path);
        EXPECT_EQ(r->result.status, StepImportStatus::Loaded) << r->log;
        EXPECT_EQ(r->model.GetObjectCount(), 1);
    }
}

// A sphere half a metre across (a 2 KB file whose mesh is a million
// triangles) and a B-spline ball of 50 mm were refused by a fixed cap on the
// meshing's memory; each fits a desktop and imports, within its estimate.
TEST(StepImportLargest, SpheresOfHalfAMetreAndBSplineBallsImport)
{
    TempDir dir;
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"sphere of 500 mm", BRepPrimAPI_MakeSphere(250.0).Shape()},
        {"B-spline ball of 50 mm", MakeSplineBall(25.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "ball.step";
        ASSERT_TRUE(WriteStep(path, {c.shape}));
        const auto r = Import(path);
        EXPECT_EQ(r->result.status, StepImportStatus::Loaded) << r->result.message << "\n" << r->log;
        ASSERT_EQ(r->model.GetObjectCount(), 1);
        EXPECT_GT(r->model.GetTriangleCount(), 200'000u);
    }
}

TEST(StepImport, CancelAndTriangleCapLeaveTheModelEmpty)
{
    TempDir dir;
    const std::string path = dir / "two.step";
    ASSERT_TRUE(WriteStep(path, {MakeBox(0, 0, 0, 1, 1, 1), BRepPrimAPI_MakeCylinder(5, 10).Shape()}));

    int calls = 0;
    StepImportOptions cancel;
    cancel.progress = [&](StepImportPhase, double) { return ++calls < 2; };
    const auto cancelled = Import(path, cancel);
    EXPECT_EQ(cancelled->result.status, StepImportStatus::Cancelled);
    EXPECT_EQ(cancelled->model.GetObjectCount(), 0);

    StepImportOptions small;
    small.maxTriangles = 20;  // the box fits (12), the cylinder does not
    const auto capped = Import(path, small);
    EXPECT_EQ(capped->result.status, StepImportStatus::TooLarge);
    EXPECT_EQ(capped->model.GetObjectCount(), 0);

    double last = -1;
    StepImportOptions watch;
    watch.progress = [&](StepImportPhase, double f) {
        EXPECT_GE(f, last);
        last = f;
        return true;
    };
    EXPECT_EQ(Import(path, watch)->model.GetObjectCount(), 2);
    EXPECT_GT(last, 0.5);
}

// A 200 mm sphere is one face, which the library meshes for seconds with no
// report. The caller is asked all along all the same (the same fraction again
// and again), so a cancel pressed then ends the import: it says Cancelled,
// never Loaded, and the model keeps what it had.
TEST(StepImport, CancelWhileOneLargeFaceMeshesKeepsTheModel)
{
    TempDir dir;
    const std::string box = dir / "box.step", sphere = dir / "sphere.step";
    ASSERT_TRUE(WriteStep(box, {MakeBox(0, 0, 0, 1, 1, 1)}));
    ASSERT_TRUE(WriteStep(sphere, {BRepPrimAPI_MakeSphere(100.0).Shape()}));
    CPolygonModel2 model;
    ASSERT_EQ(ReadStep(box, model, {}).status, StepImportStatus::Loaded);
    const unsigned triangles = model.GetTriangleCount();

    // Past the reading's share, each ask that repeats the fraction comes
    // without a report in between; the fifth in a row cancels.
    int repeats = 0;
    double last = -1;
    StepImportOptions options;
    options.progress = [&](StepImportPhase, double f) {
        repeats = f >= 0.3 && f == last ? repeats + 1 : 0;
        last = f;
        return repeats < 5;
    };
    LogCapture log;
    EXPECT_EQ(ReadStep(sphere, model, options).status, StepImportStatus::Cancelled);
    EXPECT_EQ(repeats, 5);
    EXPECT_LT(last, 1.0);
    EXPECT_NE(log.Text().find("cancelled"), std::string::npos) << log.Text();
    EXPECT_EQ(model.GetObjectCount(), 1);
    EXPECT_EQ(model.GetTriangleCount(), triangles);
}

}  // namespace
