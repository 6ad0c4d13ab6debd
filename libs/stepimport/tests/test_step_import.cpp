// STEP files through OpenCASCADE into polygon objects.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "StepFixtures.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"
#include "stepimport/StepImport.h"
#include "../../bv/tests/temp_dir.h"

namespace {

// The import's log lines while the object lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_)), saved_(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::info);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(saved_); }
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
    std::shared_ptr<spdlog::logger> saved_;
};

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

struct Imported {
    StepImportStatus status;
    CPolygonModel2 model;
    std::string log;
};

std::unique_ptr<Imported> Import(const std::string& path, StepImportOptions options = {})
{
    auto result = std::make_unique<Imported>();
    LogCapture log;
    result->status = ReadStep(path, result->model, options);
    result->log = log.Text();
    return result;
}

TEST(StepImport, OneBoxSolidFacesOutAndLandsWhereTheFileSays)
{
    TempDir dir;
    const std::string path = dir / "box.step";
    ASSERT_TRUE(WriteStep(path, {MakeBox(1, 2, 3, 10, 20, 30)}));
    const auto r = Import(path);
    EXPECT_EQ(r->status, StepImportStatus::Loaded);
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
    };
    const Case cases[] = {
        {shell, "STEP ok"},
        {dir.Write("text.step", "just some text\n"), ""},
        {dir.Write("empty.step", ""), ""},
        {dir / "missing.step", ""},
        {dir.Write("nodata.step", "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n"), ""},
    };
    for (const Case& c : cases) {
        const auto r = Import(c.path);
        EXPECT_EQ(r->status, StepImportStatus::NoGeometry) << c.path;
        EXPECT_EQ(r->model.GetObjectCount(), 0) << c.path;
        EXPECT_NE(r->log.find(c.logLine), std::string::npos) << c.path << "\n" << r->log;
        const bool statusLine = r->log.find("Not a valid Step file") != std::string::npos ||
                                r->log.find("Reading has failed") != std::string::npos ||
                                r->log.find("Nothing to transfer") != std::string::npos ||
                                r->log.find("STEP ok") != std::string::npos;
        EXPECT_TRUE(statusLine) << c.path << "\n" << r->log;
    }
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

    // A few kilobytes whose surfaces mesh into gigabytes: the estimate counts
    // every kind of surface, and these are refused before meshing starts.
    const std::string splineSphere = dir / "spline_sphere.step", cone = dir / "cone.step";
    ASSERT_TRUE(WriteStep(splineSphere, {BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(25.0).Shape()).Shape()}));
    ASSERT_TRUE(WriteStep(cone, {BRepPrimAPI_MakeCone(1000.0, 0.0, 1000.0).Shape()}));

    StepImportOptions capped;
    capped.maxTriangles = 100'000;  // a 200 mm sphere meshes into some 400,000
    const struct {
        const char* name;
        std::string path;
        StepImportOptions options;
        StepImportStatus status;
        const char* logLine;
    } cases[] = {
        // Once faults are exceptions, the library's transfer catches this one
        // itself and leaves the entity out: no shape, and no crash.
        {"placement without its point", dir.Write("no_point.step", broken), {}, StepImportStatus::NoGeometry,
         "STEP ok"},
        {"sphere past the cap, refused unmeshed", sphere, capped, StepImportStatus::TooLarge, "would mesh into some"},
        {"B-spline sphere of 25 mm", splineSphere, {}, StepImportStatus::TooLarge, "would mesh into some"},
        {"cone of 1000 mm", cone, {}, StepImportStatus::TooLarge, "would mesh into some"},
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
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->model.GetObjectCount(), 0);
        EXPECT_NE(r->log.find(c.logLine), std::string::npos) << r->log;
    }
}

// Real parts stay well inside the bound, whatever their surfaces: a plate with
// filleted edges (as B-splines too, as other programs write them), a cone of
// 100 mm and a B-spline sphere of 10 mm import whole.
TEST(StepImport, PartsOfEveryKindOfSurfaceStillImport)
{
    TempDir dir;
    TopoDS_Shape plate = MakeBox(0, 0, 0, 120, 80, 12);
    BRepFilletAPI_MakeFillet fillet(plate);
    for (TopExp_Explorer e(plate, TopAbs_EDGE); e.More(); e.Next())
        fillet.Add(2.0, TopoDS::Edge(e.Current()));
    plate = fillet.Shape();
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"filleted plate", plate},
        {"filleted plate of B-splines", BRepBuilderAPI_NurbsConvert(plate).Shape()},
        {"cone of 100 mm", BRepPrimAPI_MakeCone(100.0, 0.0, 100.0).Shape()},
        {"B-spline sphere of 10 mm", BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(10.0).Shape()).Shape()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "part.step";
        ASSERT_TRUE(WriteStep(path, {c.shape}));
        const auto r = Import(path);
        EXPECT_EQ(r->status, StepImportStatus::Loaded) << r->log;
        EXPECT_EQ(r->model.GetObjectCount(), 1);
    }
}

TEST(StepImport, CancelAndTriangleCapLeaveTheModelEmpty)
{
    TempDir dir;
    const std::string path = dir / "two.step";
    ASSERT_TRUE(WriteStep(path, {MakeBox(0, 0, 0, 1, 1, 1), BRepPrimAPI_MakeCylinder(5, 10).Shape()}));

    int calls = 0;
    StepImportOptions cancel;
    cancel.progress = [&](double) { return ++calls < 2; };
    const auto cancelled = Import(path, cancel);
    EXPECT_EQ(cancelled->status, StepImportStatus::Cancelled);
    EXPECT_EQ(cancelled->model.GetObjectCount(), 0);

    StepImportOptions small;
    small.maxTriangles = 20;  // the box fits (12), the cylinder does not
    const auto capped = Import(path, small);
    EXPECT_EQ(capped->status, StepImportStatus::TooLarge);
    EXPECT_EQ(capped->model.GetObjectCount(), 0);

    double last = -1;
    StepImportOptions watch;
    watch.progress = [&](double f) {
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
    ASSERT_EQ(ReadStep(box, model, {}), StepImportStatus::Loaded);
    const unsigned triangles = model.GetTriangleCount();

    // Past the reading's share, each ask that repeats the fraction comes
    // without a report in between; the fifth in a row cancels.
    int repeats = 0;
    double last = -1;
    StepImportOptions options;
    options.progress = [&](double f) {
        repeats = f >= 0.3 && f == last ? repeats + 1 : 0;
        last = f;
        return repeats < 5;
    };
    LogCapture log;
    EXPECT_EQ(ReadStep(sphere, model, options), StepImportStatus::Cancelled);
    EXPECT_EQ(repeats, 5);
    EXPECT_LT(last, 1.0);
    EXPECT_NE(log.Text().find("cancelled"), std::string::npos) << log.Text();
    EXPECT_EQ(model.GetObjectCount(), 1);
    EXPECT_EQ(model.GetTriangleCount(), triangles);
}

}  // namespace
