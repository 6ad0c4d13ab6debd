#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/ReliefModel.h"
#include "bv/JsonArchive.h"
#include "bv/JsonArchiveList.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/str.h"
#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "test_ops.h"

#include "../../bv/tests/cancel_once_started.h"
#include "../../bv/tests/temp_dir.h"
#include "DocTestSupport.h"
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

struct RegisterOnce {
    RegisterOnce() { RegisterTestOps(); }
};


CPolyline Outline(double x0, double y0, double x1, double y1)
{
    CPolyline p;
    p << Point(x0, y0, 0) << Point(x1, y0, 0) << Point(x1, y1, 0) << Point(x0, y0, 0);
    return p;
}

// A document with something in every member the file stores.
std::shared_ptr<CBrenvikDoc> FullDocument()
{
    static RegisterOnce registered;
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 30, 10)));
    const auto job = doc->GetJob();
    job->GetMachineBoundary().push_back(Outline(1, 2, 30, 20));
    job->GetMachineExclusion().push_back(Outline(5, 5, 8, 9));
    job->SetStock(MakeRectStock(Point(-5, -5, -2), Point(45, 35, 10)));
    job->SetProgramZero(Point(1, 2, 10));
    auto op3 = std::make_shared<TestOp3D>();
    op3->SetRPM(4321);
    op3->SetDescription(L"Roughing");
    job->AddMachineOp(op3);
    job->AddMachineOp(std::make_shared<TestOp2D>());
    job->SetMaxDepth(9);
    job->SetRetractHeight(3.5);
    job->SetMachineMargin(4);
    job->SetTolerance(0.0254);
    MaterialDefinition m("Plastics", "Acetal", 0.01, 500, 200, 3, 0.02, 5);
    doc->SetMaterial(m);
    return doc;
}

std::shared_ptr<CBrenvikDoc> WithModel(std::shared_ptr<CGeometry> model)
{
    auto doc = FullDocument();
    doc->SetGeometry(std::move(model));
    return doc;
}

std::string Inflate(const std::string& packed)
{
    std::string text;
    EXPECT_TRUE(bv::DecompressString(packed, text));
    return text;
}

// The document's file as a JSON tree, to edit before loading it back.
json_value SavedTree(CBrenvikDoc& doc)
{
    TempDir dir;
    const std::wstring path = ToWide(dir / "job.bvf");
    EXPECT_TRUE(SaveJobFile(doc, path));
    std::string packed;
    EXPECT_TRUE(ReadFileToString(path, packed));
    json_value root;
    EXPECT_TRUE(root.Parse(Inflate(packed)));
    return root;
}

std::string Text(const json_value& root)
{
    std::string text;
    root.WritePretty(text);
    return text;
}

std::vector<std::shared_ptr<CMachineOp>> Ops(const CJob& job, int setup = 0)
{
    return job.GetSetup(setup)->GetOps();
}

// What a failed load must leave exactly as it was.
struct Snapshot {
    std::shared_ptr<CGeometry> model;
    std::shared_ptr<CJob> job;
    std::shared_ptr<CStock> stock;
    Point zero;
    std::vector<std::shared_ptr<CMachineOp>> ops;
    std::string material;
    double tolerance, retract;
    std::size_t undo, boundaries;

    explicit Snapshot(const CBrenvikDoc& doc)
        : model(doc.GetGeometry()), job(doc.GetJob()), stock(job->GetStock()), zero(job->GetProgramZero()),
          ops(Ops(*job)), material(doc.GetMaterial().name), tolerance(job->GetTolerance()),
          retract(job->GetRetractHeight()), undo(doc.GetUndoCount()), boundaries(job->GetMachineBoundary().size())
    {
    }
    void ExpectSame(const CBrenvikDoc& doc) const
    {
        EXPECT_EQ(doc.GetGeometry(), model);
        EXPECT_EQ(doc.GetJob(), job);
        EXPECT_EQ(job->GetStock(), stock);
        EXPECT_EQ(job->GetProgramZero(), zero);
        EXPECT_EQ(Ops(*job), ops);
        EXPECT_EQ(doc.GetMaterial().name, material);
        EXPECT_EQ(job->GetTolerance(), tolerance);
        EXPECT_EQ(job->GetRetractHeight(), retract);
        EXPECT_EQ(doc.GetUndoCount(), undo);
        EXPECT_EQ(job->GetMachineBoundary().size(), boundaries);
    }
};

// A plain document with one undo record, the target of the loads below.
std::shared_ptr<CBrenvikDoc> Target()
{
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(BoxModel(Point(0, 0, 0), Point(1, 1, 1)));
    doc->GetJob()->AddMachineOp(std::make_shared<TestOp3D>());
    doc->PushUndo(bvUndoFunction::Create(L"x", [] { return true; }));
    return doc;
}

class CommaLocale {
public:
    CommaLocale() : saved(std::setlocale(LC_ALL, nullptr)) { active = std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    ~CommaLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    bool active;

private:
    std::string saved;
};

} // namespace

TEST(JobFile, SaveAndLoadGiveBackTheWholeDocument)
{
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma-decimal locale" : "C locale");
        std::unique_ptr<CommaLocale> locale;
        if (comma) {
            locale = std::make_unique<CommaLocale>();
            if (!locale->active)
                continue;
        }
        auto source = FullDocument();
        TempDir dir;
        const std::wstring path = ToWide(dir / "part.bvf");
        ASSERT_TRUE(SaveJobFile(*source, path));

        auto doc = Target();
        const auto ownJob = doc->GetJob();
        EventCounter events;
        JobFileReport report;
        ASSERT_TRUE(LoadJobFile(*doc, path, report)) << ToUtf8(report.error);
        EXPECT_TRUE(report.warnings.empty());
        EXPECT_EQ(events.geometry, 1);
        const auto job = doc->GetJob();
        EXPECT_EQ(job, ownJob);

        auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetTriangleCount(), 12u);
        ExpectPoint(model->GetBoundingBox(true).max, Point(40, 30, 10), 1e-6);
        ASSERT_EQ(job->GetMachineBoundary().size(), 1u);
        ExpectPoint(job->GetMachineBoundary()[0].GetPoint(2), Point(30, 20, 0));
        ASSERT_EQ(job->GetMachineExclusion().size(), 1u);
        ExpectPoint(job->GetMachineExclusion()[0].GetPoint(1), Point(8, 5, 0));
        const BoundingBox box = BoxOf(job->GetStock());
        ExpectPoint(box.min, Point(-5, -5, -2));
        ExpectPoint(box.max, Point(45, 35, 10));
        ExpectPoint(job->GetProgramZero(), Point(1, 2, 10));
        int ax, ay, az;
        job->GetProgramZeroAnchors(ax, ay, az);
        EXPECT_EQ(ax + ay + az, 9);

        const auto ops = Ops(*job);
        const auto originals = Ops(*source->GetJob());
        ASSERT_EQ(ops.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_STREQ(ops[i]->GetTypeKey(), originals[i]->GetTypeKey());
            EXPECT_EQ(ops[i]->GetUUID(), originals[i]->GetUUID());
            EXPECT_NEAR(ops[i]->GetTolerance().GetMM(), 0.0254, 1e-9);
            EXPECT_TRUE(ops[i]->NeedsCalculation());
        }
        EXPECT_EQ(ops[0]->GetRPM(), 4321);
        EXPECT_EQ(ops[0]->GetDescription(), L"Roughing");

        EXPECT_NEAR(job->GetMaxDepth(), 9, 1e-9);
        EXPECT_NEAR(job->GetRetractHeight(), 3.5, 1e-9);
        EXPECT_FALSE(job->GetMachineWholeStock());
        EXPECT_NEAR(job->GetMachineMargin(), 4, 1e-9);
        EXPECT_NEAR(job->GetTolerance(), 0.0254, 1e-9);
        const MaterialDefinition m = doc->GetMaterial();
        EXPECT_EQ(m.name, "Acetal");
        EXPECT_EQ(m.group, "Plastics");
        EXPECT_NEAR(m.sfm, 500, 1e-9);
        EXPECT_NEAR(m.plungeConstant, 5, 1e-9);
        EXPECT_EQ(doc->GetUndoCount(), 1u);  // the undo list is the caller's
    }
}

// What a saved job says of its model is the part as it is after any edit,
// though the view asked for the extents before it; and the boxes a file gives
// its objects are never believed over their triangles.
TEST(JobFile, TheModelsBoundsAreThoseOfThePartAsItIs)
{
    const auto turnedOver = [](CPolygonModel2& m) {
        CoordFrame frame;
        frame.SetRotation(Point(1, 0, 0), M_PI);
        m.Transform(frame, true);
    };
    const struct {
        const char* name;
        std::function<void(CPolygonModel2&)> edit;
    } cases[] = {
        {"scaled by 1.5", [](CPolygonModel2& m) { m.Scale(1.5, 1.5, 1.5); }},
        {"resized in X only", [](CPolygonModel2& m) { m.Scale(2, 1, 1); }},
        {"moved", [](CPolygonModel2& m) { m.Translate(Point(5, -3, 2)); }},
        {"turned about Z", [](CPolygonModel2& m) { m.RotateZ(Point(0, 0, 0), 90); }},
        {"turned over", turnedOver},
        {"an object added", [](CPolygonModel2& m) { m.AddObject(MakePolygonObject(kPolygonPart, BoxMesh(
                                                       Point(50, 0, 0), Point(60, 10, 25)))); }},
        {"an object removed", [](CPolygonModel2& m) { m.RemoveObject(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = BoxModel(Point(0, 0, 0), Point(40, 30, 10));
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(10, 10, 10), Point(20, 20, 15))));
        auto doc = WithModel(model);
        Point lo, hi;
        model->GetExtents(lo, hi);
        c.edit(*model);
        const BoundingBox box = model->GetBoundingBox(true);
        json_value tree = SavedTree(*doc);
        Point savedLo, savedHi;
        ASSERT_TRUE(JsonArchive(tree["model"]["min"], kJsonArchiveRead, savedLo));
        ASSERT_TRUE(JsonArchive(tree["model"]["max"], kJsonArchiveRead, savedHi));
        ExpectPoint(savedLo, box.min, 1e-5);
        ExpectPoint(savedHi, box.max, 1e-5);

        // A file whose object boxes lie: the loaded objects measure their triangles.
        for (int i = 0; i < tree["model"]["objects"].Size(); ++i) {
            json_value& bounds = tree["model"]["objects"][i]["bounds"];
            bounds["min"] = ToJson(Point(-500, -500, -500));
            bounds["max"] = ToJson(Point(500, 500, 500));
        }
        auto loaded = Target();
        JobFileReport report;
        ASSERT_TRUE(LoadJobFromBytes(*loaded, Text(tree), report)) << ToUtf8(report.error);
        const BoundingBox read = loaded->GetGeometry()->GetBoundingBox(true);
        ExpectPoint(read.min, box.min, 1e-5);
        ExpectPoint(read.max, box.max, 1e-5);
    }
}

TEST(JobFile, WrittenFormIsOneLevelNineStreamOfSortedPrettyJson)
{
    auto doc = FullDocument();
    TempDir dir;
    const std::wstring path = ToWide(dir / "a.bvf");
    ASSERT_TRUE(SaveJobFile(*doc, path));
    std::string packed;
    ASSERT_TRUE(ReadFileToString(path, packed));
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA);  // the maximum compression level
    const std::string text = Inflate(packed);
    const char* order[] = {"\"isPoly\"",   "\"jobType\"",  "\"machineBoundary\"", "\"machineExclusion\"",
                           "\"machineMargin\"", "\"machineOps\"", "\"machineWholeStock\"", "\"magic\"",
                           "\"material\"", "\"maxDepth\"", "\"model\"", "\"programZero\"",
                           "\"retract\"",  "\"stock\"",    "\"tolerance\"", "\"units\"", "\"version\""};
    json_value root;
    ASSERT_TRUE(root.Parse(text));
    ASSERT_EQ(root.MemberCount(), 17);
    std::size_t last = 0;
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ("\"" + root.GetKey(i) + "\"", order[i]);
        const std::size_t at = text.find(std::string("\n") + order[i] + ":");
        ASSERT_NE(at, std::string::npos) << order[i];
        EXPECT_GT(at, last) << order[i];
        last = at;
    }
    EXPECT_NE(text.find("0.025400"), std::string::npos);
    EXPECT_NE(text.find("\"BVV1\""), std::string::npos);
}

TEST(JobFile, FlipAndQuickFlipJobsComeBackWithTheirSetups)
{
    auto source = FullDocument();
    source->GetJob()->MakeFlipJob();
    source->GetJob()->SetStock(MakeRectStock(Point(0, 0, 0), Point(50, 40, 12)));
    source->GetJob()->AddMachineOp(std::make_shared<TestOp3D>());
    JobFileReport report;
    auto doc = Target();
    ASSERT_TRUE(LoadJobFromBytes(*doc, Text(SavedTree(*source)), report));
    auto job = doc->GetJob();
    ASSERT_TRUE(job->IsFlipJob());
    ASSERT_EQ(job->GetSetupCount(), 2);
    ASSERT_EQ(Ops(*job, 1).size(), 1u);
    EXPECT_EQ(Ops(*job, 1)[0]->GetUUID(), Ops(*job, 0)[0]->GetUUID());
    EXPECT_NE(Ops(*job, 1)[0], Ops(*job, 0)[0]);

    // A quick flip job: the bottom setup keeps its own stock, zero, depth and operations.
    source->GetJob()->MakeQuickFlipJob();
    source->GetJob()->SetStock(MakeRectStock(Point(0, 0, 0), Point(50, 40, 12)));
    auto top = std::make_shared<TestOp3D>();
    source->GetJob()->AddMachineOp(top);
    const auto bottomSetup = source->GetJob()->GetSetup(1);
    bottomSetup->ClearOps();
    auto bottomOp = std::make_shared<TestOp2D>();
    bottomOp->SetRPM(777);
    bottomSetup->AddOp(bottomOp);
    bottomSetup->SetStock(MakeRectStock(Point(0, 0, 0), Point(50, 40, 6)));
    bottomSetup->SetProgramZero(ProgramZero::FromAxes(Point(3, 4, 5), Point(1, 0, 0), Point(0, -1, 0)));
    bottomSetup->SetMaxDepth(4);
    json_value tree = SavedTree(*source);
    int type = -1;
    tree.Get("jobType").GetInt(type);
    EXPECT_EQ(type, 2);
    ASSERT_TRUE(LoadJobFromBytes(*doc, Text(tree), report)) << ToUtf8(report.error);
    job = doc->GetJob();
    ASSERT_TRUE(job->IsQuickFlipJob());
    ASSERT_EQ(Ops(*job, 0).size(), 1u);
    EXPECT_EQ(Ops(*job, 0)[0]->GetUUID(), top->GetUUID());
    const auto bottom = job->GetSetup(1);
    ASSERT_EQ(bottom->GetOpCount(), 1u);
    EXPECT_EQ(bottom->GetOp(0)->GetUUID(), bottomOp->GetUUID());
    EXPECT_EQ(bottom->GetOp(0)->GetRPM(), 777);
    EXPECT_NEAR(bottom->GetOp(0)->GetTolerance().GetMM(), 0.0254, 1e-9);
    ExpectPoint(BoxOf(bottom->GetStock()).max, Point(50, 40, 6));
    ExpectPoint(BoxOf(job->GetStock()).max, Point(50, 40, 12));
    ExpectPoint(bottom->GetProgramZero().GetOrigin(), Point(3, 4, 5));
    ExpectPoint(bottom->GetProgramZero().GetZAxis(), Point(0, 0, -1));
    EXPECT_NEAR(bottom->GetMaxDepth(), 4, 1e-9);
    EXPECT_NEAR(job->GetMaxDepth(), 9, 1e-9);
}

TEST(JobFile, AReliefComesBackAsARelief)
{
    auto source = FullDocument();
    source->SetGeometry(std::make_shared<bvReliefModel>());
    json_value tree = SavedTree(*source);
    bool isPoly = true;
    EXPECT_TRUE(tree.Get("isPoly").GetBool(isPoly));
    EXPECT_FALSE(isPoly);
    EXPECT_TRUE(tree.Get("relief").IsObject());
    EXPECT_FALSE(tree.HasMember("model"));
    auto doc = Target();
    JobFileReport report;
    ASSERT_TRUE(LoadJobFromBytes(*doc, Text(tree), report)) << ToUtf8(report.error);
    auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc->GetGeometry());
    ASSERT_TRUE(relief);
    auto original = std::dynamic_pointer_cast<bvReliefModel>(source->GetGeometry());
    EXPECT_EQ(relief->GetWidth(), original->GetWidth());
    EXPECT_EQ(relief->GetDx(), original->GetDx());
}

TEST(JobFile, PlainJsonAndLenientVersionsLoad)
{
    auto source = FullDocument();
    json_value tree = SavedTree(*source);
    const json_value versions[] = {json_value::Int(1), json_value::Bool(true), json_value::Double(1.5),
                                   json_value::String("1")};
    for (const json_value& version : versions) {
        tree["version"] = version;
        auto doc = Target();
        JobFileReport report;
        EXPECT_TRUE(LoadJobFromBytes(*doc, Text(tree), report)) << ToUtf8(report.error);
        EXPECT_EQ(Ops(*doc->GetJob()).size(), 2u);
    }
}

TEST(JobFile, AFileThatFailsItsChecksChangesNothing)
{
    auto source = FullDocument();
    const json_value good = SavedTree(*source);
    using Edit = void (*)(json_value&);
    struct Case {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        {"units false", [](json_value& t) { t["units"] = json_value::Bool(false); }},
        {"units 0", [](json_value& t) { t["units"] = json_value::Int(0); }},
        {"units missing", [](json_value& t) { t.RemoveMember("units"); }},
        {"version 2", [](json_value& t) { t["version"] = json_value::Int(2); }},
        {"version missing", [](json_value& t) { t.RemoveMember("version"); }},
        {"magic", [](json_value& t) { t["magic"] = json_value::String("BVV2"); }},
        {"model missing", [](json_value& t) { t.RemoveMember("model"); }},
        {"model kind unreadable", [](json_value& t) { t["isPoly"] = json_value::String("yes"); }},
        {"model damaged", [](json_value& t) { t["model"]["objects"][0]["triangles"] = json_value::Int(3); }},
        {"model vertex infinite",
         [](json_value& t) { t["model"]["objects"][0]["triangles"][0][0] = json_value::Double(1e308 * 10); }},
        {"outline unreadable", [](json_value& t) { t["machineBoundary"][0] = json_value::String("x"); }},
        {"outlines missing", [](json_value& t) { t.RemoveMember("machineExclusion"); }},
        {"job type unreadable", [](json_value& t) { t["jobType"] = json_value::Array(); }},
        {"not an object", [](json_value& t) { t = json_value::Array(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json_value tree = good;
        c.edit(tree);
        auto doc = Target();
        const Snapshot before(*doc);
        EventCounter events;
        JobFileReport report;
        EXPECT_FALSE(LoadJobFromBytes(*doc, Text(tree), report));
        EXPECT_FALSE(report.error.empty());
        before.ExpectSame(*doc);
        EXPECT_EQ(events.Total(), 0);
    }
    for (const std::string& bytes : {std::string("not json at all"), std::string(), std::string("{\"version\":")}) {
        auto doc = Target();
        const Snapshot before(*doc);
        JobFileReport report;
        EXPECT_FALSE(LoadJobFromBytes(*doc, bytes, report));
        EXPECT_FALSE(report.error.empty());
        before.ExpectSame(*doc);
    }
    auto doc = Target();
    EXPECT_FALSE(LoadJobFile(*doc, L"/no/such/folder/job.bvf"));
}

// The file of a job whose relief has more heights than the least count checked,
// all zero: the shortest values the program writes.
std::string ZeroReliefJobFile()
{
    auto doc = FullDocument();
    auto relief = std::make_shared<bvReliefModel>();
    EXPECT_TRUE(relief->SetImage(ReliefImage(400, 300), 0.1, 1.0, false, nullptr));
    doc->SetGeometry(relief);
    TempDir dir;
    const std::wstring path = ToWide(dir / "relief.bvf");
    EXPECT_TRUE(SaveJobFile(*doc, path));
    std::string packed;
    EXPECT_TRUE(ReadFileToString(path, packed));
    return packed;
}

// Reads the bytes into a fresh document, which either loads them or refuses
// them for holding far more values than a job can and stays as it was.
std::shared_ptr<CBrenvikDoc> LoadOrRefuseForItsValues(const std::string& bytes, bool loads)
{
    auto doc = Target();
    const Snapshot before(*doc);
    JobFileReport report;
    EXPECT_EQ(LoadJobFromBytes(*doc, bytes, report), loads) << ToUtf8(report.error);
    if (!loads) {
        // Far more values than a job of its text holds, or than a file of its size.
        EXPECT_NE(report.error.find(L"far more"), std::wstring::npos) << ToUtf8(report.error);
        before.ExpectSame(*doc);
    }
    return doc;
}

// A flat list of zeros costs some 32 times its text as a tree: a few hundred
// kilobytes of zlib would ask gigabytes. Such texts are refused before they are
// parsed; a job as written is read, a relief's long list of zero heights too.
TEST(JobFile, TextsWithFarMoreValuesThanAJobAreRefusedUnparsed)
{
    std::string zeros = "[0";
    for (int i = 0; i < 1'000'000; ++i)
        zeros += ",0";
    zeros += "]";
    std::string packed;
    ASSERT_TRUE(bv::CompressString(zeros, packed));
    std::string wrapped = "{\"version\": 1, \"model\": " + zeros + "}";
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"packed flat list", packed, false},
        {"plain flat list", zeros, false},
        {"flat list inside an object", wrapped, false},
        {"job as written", Text(SavedTree(*FullDocument())), true},
        {"relief of zero heights as written", ZeroReliefJobFile(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadOrRefuseForItsValues(c.bytes, c.loads);
    }
}

// The file of a job with a relief of the given size, its heights all zero.
std::string ReliefJobFile(int width, int height)
{
    auto doc = FullDocument();
    auto relief = std::make_shared<bvReliefModel>();
    EXPECT_TRUE(relief->SetImage(ReliefImage(width, height), 0.1, 1.0, false, nullptr));
    doc->SetGeometry(relief);
    json_value tree = SavedTree(*doc);
    std::string packed;
    EXPECT_TRUE(bv::CompressString(Text(tree), packed));
    return packed;
}

// A list of millions of "0.0" passes the count of values against the text
// (four bytes a value, as a relief's zero heights take) and would cost some
// 64 bytes each as a tree. Only a relief's heights and a model's triangles may
// be that many, and those are read straight from the text; millions of values
// anywhere else are refused before their tree is built. A relief with more
// heights than that bound still loads.
TEST(JobFile, FloodsOfSmallValuesOutsideTheModelsBulkAreRefused)
{
    const std::string job = Text(SavedTree(*FullDocument()));
    const std::size_t brace = job.find('{');
    ASSERT_NE(brace, std::string::npos);
    std::string flood = "[0.0";
    for (int i = 1; i < 4'500'000; ++i)
        flood += ",0.0";
    flood += "]";
    const auto pack = [](const std::string& text) {
        std::string packed;
        EXPECT_TRUE(bv::CompressString(text, packed));
        return packed;
    };
    const auto with = [&](const std::string& member) {
        std::string text = job;
        text.insert(brace + 1, member + ",");
        return pack(text);
    };
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"flood under a key of its own", with("\"padding\": " + flood), false},
        {"flood as a second boundary", with("\"machineBoundary\": [" + flood + "]"), false},
        {"relief of more heights than the tree takes", ReliefJobFile(2100, 2000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = LoadOrRefuseForItsValues(c.bytes, c.loads);
        if (c.loads) {
            auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc->GetGeometry());
            ASSERT_TRUE(relief);
            EXPECT_EQ(relief->GetWidth(), 2100);
            EXPECT_EQ(relief->GetHeight(), 2000);
        }
    }
}

// A megabyte of zlib inflates to a gigabyte of blanks: the text is gauged as
// it is inflated, and one with far more text outside its strings than its
// values take (blanks, a number of millions of digits) is refused there. A job
// as written, with some padding, still loads.
TEST(JobFile, TextsOfFarMoreBlanksOrDigitsThanValuesAreRefusedWhileInflating)
{
    const std::string job = Text(SavedTree(*FullDocument()));
    const std::string blanks(std::size_t(8) << 20, ' ');
    const auto pack = [](const std::string& text) {
        std::string packed;
        EXPECT_TRUE(bv::CompressString(text, packed));
        return packed;
    };
    std::string longNumber = job;
    const std::size_t brace = longNumber.find('{');
    ASSERT_NE(brace, std::string::npos);
    longNumber.insert(brace + 1, "\"padding\": 1" + std::string(std::size_t(4) << 20, '0') + ",");
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"packed blanks alone", pack(blanks), false},
        {"packed job followed by blanks", pack(job + blanks), false},
        {"plain job followed by blanks", job + blanks, false},
        {"packed job led by blanks", pack(blanks + job), false},
        {"packed job with a number of millions of digits", pack(longNumber), false},
        {"packed job with some padding", pack(job + std::string(100000, ' ')), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Target();
        const Snapshot before(*doc);
        JobFileReport report;
        EXPECT_EQ(LoadJobFromBytes(*doc, c.bytes, report), c.loads) << ToUtf8(report.error);
        if (!c.loads) {
            EXPECT_NE(report.error.find(L"far more text"), std::wstring::npos) << ToUtf8(report.error);
            before.ExpectSame(*doc);
        }
    }
}

namespace {

// The text with the string "@name@" it holds replaced by `text`.
std::string Replaced(std::string out, const std::string& name, const std::string& text)
{
    const std::string marker = "\"@" + name + "@\"";
    const std::size_t at = out.find(marker);
    EXPECT_NE(at, std::string::npos);
    out.replace(at, marker.size(), text);
    return out;
}

std::string Replaced(const json_value& tree, const std::string& name, const std::string& text)
{
    return Replaced(Text(tree), name, text);
}

std::string JoinedCopies(const std::string& first, const std::string& more, std::size_t count)
{
    std::string out;
    out.reserve(first.size() + more.size() * count);
    out += first;
    for (std::size_t i = 1; i < count; ++i)
        out += more;
    return out;
}

std::string Packed(const std::string& text)
{
    std::string packed;
    EXPECT_TRUE(bv::CompressString(text, packed));
    return packed;
}

// A flat square of the given number of tiles a side, two faces each.
std::shared_ptr<CPolygonModel2> TiledModel(int side)
{
    std::vector<CFace2> faces;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (const CFace2& f : RectangleMesh(i, j, i + 1, j + 1, 0))
                faces.push_back(f);
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, faces));
    return model;
}

} // namespace

// What a job holds is weighed while its text is inflated, before the text is
// kept whole: a relief's heights and picture against the size it states, a
// list at the heights' or the triangles' place in any form but the one read
// straight from the text against the tree it would build, and strings against
// the most a job's names take. Jobs as written, with big models, still load.
TEST(JobFile, FloodsBeyondWhatAJobHoldsAreRefusedWhileInflating)
{
    const auto small = std::make_shared<bvReliefModel>();
    ASSERT_TRUE(small->SetImage(ReliefImage(4, 3), 0.1, 1.0, false, nullptr));
    json_value heights = SavedTree(*WithModel(small));
    heights["relief"]["relief"]["data"] = json_value::String("@heights@");
    json_value picture = SavedTree(*WithModel(small));
    picture["relief"]["image"]["data"] = json_value::String("@picture@");
    // A picture of as many pixels as the flood has heights, so that only the
    // list's form is at fault.
    json_value large = heights;
    large["relief"]["image"]["w"] = json_value::Int(2100);
    large["relief"]["image"]["h"] = json_value::Int(2200);
    large["relief"]["image"]["data"] = json_value::String("@picture@");
    large["relief"]["relief"]["w"] = json_value::Int(2100);
    large["relief"]["relief"]["h"] = json_value::Int(2200);
    const std::string largePicture = "\"" + std::string(std::size_t(4) * 2100 * 2200, 'A') + "\"";
    json_value faces = SavedTree(*FullDocument());
    faces["model"]["objects"][0]["triangles"] = json_value::String("@faces@");
    json_value padded = SavedTree(*FullDocument());
    padded["padding"] = json_value::String("@padding@");
    const std::string zeros = JoinedCopies("[0.0", ",0.0", 4'500'000);
    const std::string point = "{\"z\": 0, \"y\": 0, \"x\": 0}";
    const std::string face = "[" + point + "," + point + "," + point + "," + point + "]";
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* refusal;  // null: loads
    } cases[] = {
        {"more heights than the relief's size", Packed(Replaced(heights, "heights", JoinedCopies("[0.0", ",0.0", 13) + "]")),
         L"more heights or picture than its size"},
        {"millions of heights for a small relief", Packed(Replaced(heights, "heights", zeros + "]")),
         L"more heights or picture than its size"},
        {"picture longer than the relief's size", Packed(Replaced(picture, "picture", "\"" + std::string(1 << 20, 'A') + "\"")),
         L"more heights or picture than its size"},
        {"heights that end in a string",
         Packed(Replaced(Replaced(large, "picture", largePicture), "heights", zeros + ",\"a\"]")),
         L"than a file of its size"},
        {"faces of points in another order", Packed(Replaced(faces, "faces", JoinedCopies("[" + face, "," + face, 150'000) + "]")),
         L"than a file of its size"},
        {"a string of tens of megabytes", Packed(Replaced(padded, "padding", "\"" + std::string(std::size_t(70) << 20, 'a') + "\"")),
         L"far more text"},
        {"model of many faces as written", Packed(Text(SavedTree(*WithModel(TiledModel(280))))), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Target();
        const Snapshot before(*doc);
        JobFileReport report;
        EXPECT_EQ(LoadJobFromBytes(*doc, c.bytes, report), c.refusal == nullptr) << ToUtf8(report.error);
        if (c.refusal) {
            EXPECT_NE(report.error.find(c.refusal), std::wstring::npos) << ToUtf8(report.error);
            before.ExpectSame(*doc);
        }
    }
}

TEST(JobFile, OperationsThatCannotBeReadAreDroppedAlone)
{
    auto source = FullDocument();
    source->GetJob()->AddMachineOp(std::make_shared<TestOp3D>());
    json_value tree = SavedTree(*source);
    tree["machineOps"][0]["type"] = json_value::String("nosuchkind");
    tree["machineOps"][1]["rpm"] = json_value::Double(1e308 * 10);
    auto doc = Target();
    JobFileReport report;
    ASSERT_TRUE(LoadJobFromBytes(*doc, Text(tree), report));
    const auto ops = Ops(*doc->GetJob());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]->GetUUID(), Ops(*source->GetJob())[2]->GetUUID());
    ASSERT_EQ(report.warnings.size(), 2u);
    EXPECT_NE(report.warnings[0].find(L"nosuchkind"), std::wstring::npos);
    EXPECT_NE(report.warnings[0].find(L"Operation 1"), std::wstring::npos);
    EXPECT_NE(report.warnings[1].find(L"Operation 2"), std::wstring::npos);
}

TEST(JobFile, RefusedValuesKeepTheCurrentOnesAndAreReported)
{
    auto source = FullDocument();
    const json_value good = SavedTree(*source);
    const double inf = 1e308 * 10;
    struct Case {
        const char* key;
        json_value value;
    };
    const Case cases[] = {
        {"tolerance", json_value::Double(0)},     {"tolerance", json_value::Double(-0.1)},
        {"tolerance", json_value::Double(inf)},   {"tolerance", json_value::String("fine")},
        {"machineMargin", json_value::Double(-1)}, {"maxDepth", json_value::Double(-3)},
        {"retract", json_value::Double(-inf)},    {"machineWholeStock", json_value::Double(inf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        json_value tree = good;
        tree[c.key] = c.value;
        auto doc = Target();
        const auto job = doc->GetJob();
        job->SetMachineMargin(6);
        job->SetMaxDepth(5);
        job->SetTolerance(0.05);
        job->SetRetractHeight(2);
        JobFileReport report;
        ASSERT_TRUE(LoadJobFromBytes(*doc, Text(tree), report)) << ToUtf8(report.error);
        ASSERT_EQ(report.warnings.size(), 1u);
        EXPECT_NE(report.warnings[0].find(ToWide(c.key)), std::wstring::npos);
        const std::string key = c.key;
        EXPECT_NEAR(job->GetTolerance(), key == "tolerance" ? 0.05 : 0.0254, 1e-12);
        EXPECT_NEAR(job->GetMachineMargin(), key == "machineMargin" ? 6 : 4, 1e-12);
        EXPECT_NEAR(job->GetMaxDepth(), key == "maxDepth" ? 5 : 9, 1e-12);
        EXPECT_NEAR(job->GetRetractHeight(), key == "retract" ? 2 : 3.5, 1e-12);
        for (const auto& op : Ops(*job))
            EXPECT_NEAR(op->GetTolerance().GetMM(), job->GetTolerance(), 1e-12);
    }

    // Infinity as the reader meets it in a text (it reads "0e999" as the 0
    // it is).
    for (const char* number : {"1e999", "-1e999"}) {
        SCOPED_TRACE(number);
        std::string text = Text(good);
        const std::string key = "\n\"machineMargin\":";
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        const std::size_t start = at + key.size();
        text.replace(start, text.find_first_of(",\n", start) - start, number);
        auto doc = Target();
        JobFileReport report;
        ASSERT_TRUE(LoadJobFromBytes(*doc, text, report));
        EXPECT_EQ(report.warnings.size(), 1u);
        EXPECT_NEAR(doc->GetJob()->GetMachineMargin(), 8.0, 1e-12);
    }

    json_value tree = good;
    tree["material"]["chipload"] = json_value::Double(0);
    auto doc = Target();
    JobFileReport report;
    ASSERT_TRUE(LoadJobFromBytes(*doc, Text(tree), report));
    EXPECT_EQ(doc->GetMaterial().chipload, MaterialDefinition().chipload);
    EXPECT_EQ(doc->GetMaterial().name, "Acetal");
    EXPECT_EQ(report.warnings.size(), 1u);
}

TEST(JobFile, AMissingToleranceHandsTheCurrentOneToEveryOperation)
{
    json_value tree = SavedTree(*FullDocument());
    tree.RemoveMember("tolerance");
    auto doc = Target();
    doc->GetJob()->SetTolerance(0.07);
    JobFileReport report;
    ASSERT_TRUE(LoadJobFromBytes(*doc, Text(tree), report));
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_EQ(doc->GetJob()->GetTolerance(), 0.07);
    for (const auto& op : Ops(*doc->GetJob()))
        EXPECT_NEAR(op->GetTolerance().GetMM(), 0.07, 1e-12);
}

TEST(JobFile, ATextInflatingPastTheCapIsRefused)
{
    json_value tree = SavedTree(*FullDocument());
    std::string text = Text(tree);
    text.append(200000, ' ');  // padding compresses to almost nothing
    std::string packed;
    ASSERT_TRUE(bv::CompressString(text, packed));
    ASSERT_LT(packed.size(), 20000u);
    auto doc = Target();
    const Snapshot before(*doc);
    JobFileReport report;
    EXPECT_FALSE(LoadJobFromBytes(*doc, packed, report, 100000));
    EXPECT_NE(report.error.find(L"too large"), std::wstring::npos);
    before.ExpectSame(*doc);
    // The same text as plain JSON is held to the cap as well.
    EXPECT_FALSE(LoadJobFromBytes(*doc, text, report, 100000));
    EXPECT_TRUE(LoadJobFromBytes(*doc, packed, report, text.size()));
}

namespace {

std::string TreeText(CBrenvikDoc& doc);

// A model of `count` copies of one face, or of one edge of `count` copies of
// one point: a few hundred kilobytes of file that ask for seconds of reading.
std::shared_ptr<CPolygonModel2> RepeatedBulk(std::size_t faces, std::size_t points)
{
    const CFace2 face(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
    CPolylinef edge;
    for (std::size_t i = 0; i < points; ++i)
        edge.Add(Pointf(Point(1, 2, 0)));
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, std::vector<CFace2>(faces, face), {}, {edge}));
    return model;
}

// The wavy mesh as a model: a real mesh's text, which deflates far less than copies of one face.
std::shared_ptr<CPolygonModel2> WavySurface(int cells)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, WavyMesh(cells)));
    return model;
}

} // namespace

// Faces and points are read straight from the text, at little cost each, but a
// flood of copies of one deflates to next to nothing: they are weighed against
// the bytes of file that real ones take at the least, as the text is inflated.
// Real meshes, regular grids included, still load; a save of such a flood is
// refused before it is written, as the load would refuse it.
TEST(JobFile, FacesAndPointsBeyondWhatTheFilesSizeHoldsAreRefused)
{
    const auto packedText = [](std::shared_ptr<CGeometry> model) { return Packed(TreeText(*WithModel(model))); };
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"copies of one face", packedText(RepeatedBulk(600'000, 0)), false},
        {"copies of one point", packedText(RepeatedBulk(0, 2'000'000)), false},
        {"wavy surface", packedText(WavySurface(300)), true},
        {"grid of whole numbers", packedText(TiledModel(400)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Target();
        const Snapshot before(*doc);
        JobFileReport report;
        EXPECT_EQ(LoadJobFromBytes(*doc, c.bytes, report), c.loads) << ToUtf8(report.error);
        if (!c.loads) {
            EXPECT_NE(report.error.find(L"than a file of its size"), std::wstring::npos) << ToUtf8(report.error);
            before.ExpectSame(*doc);
        }
    }

    TempDir dir;
    const std::wstring path = ToWide(dir / "keep.bvf");
    ASSERT_TRUE(WriteStringToFile(path, "old contents"));
    std::wstring why;
    EXPECT_FALSE(SaveJobFile(*WithModel(RepeatedBulk(600'000, 0)), path, why));
    // The user is told why before anything is written.
    EXPECT_NE(why.find(L"could not be opened again"), std::wstring::npos) << ToUtf8(why);
    std::string contents;
    ASSERT_TRUE(ReadFileToString(path, contents));
    EXPECT_EQ(contents, "old contents");
}

TEST(JobFile, AFailedOrCancelledSaveLeavesTheOldFileAndNoTemporary)
{
    auto doc = FullDocument();
    TempDir dir;
    const std::wstring path = ToWide(dir / "keep.bvf");
    ASSERT_TRUE(WriteStringToFile(path, "old contents"));

    // Enough triangles for the compression to take many steps, so the cancel lands mid-way.
    auto model = std::make_shared<CPolygonModel2>();
    for (int i = 0; i < 800; ++i)
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(i, 0, 0), Point(i + 0.5, 1, 1))));
    doc->SetGeometry(model);
    auto cancelled = bv::progress::Create();
    EXPECT_FALSE(RunCancelledOnceStarted(cancelled, [&] { return SaveJobFile(*doc, path, cancelled); }));

    std::filesystem::create_directory(dir.path() / "folder.bvf");
    EXPECT_FALSE(SaveJobFile(*doc, ToWide(dir / "folder.bvf")));
    std::wstring why;
    EXPECT_FALSE(SaveJobFile(*doc, ToWide(dir / "missing/x.bvf"), why));
    EXPECT_EQ(why, L"The file could not be written.");

    std::string contents;
    ASSERT_TRUE(ReadFileToString(path, contents));
    EXPECT_EQ(contents, "old contents");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.bvf", "keep.bvf"}));

    auto progress = bv::progress::Create();
    EXPECT_TRUE(SaveJobFile(*doc, path, progress));
    EXPECT_TRUE(LoadJobFile(*Target(), path));
}

namespace {

// The file as it was written before the text was streamed: the whole tree,
// its pretty text, then one zlib stream.
std::string TreeText(CBrenvikDoc& doc)
{
    json_value root;
    EXPECT_TRUE(JsonArchive(root, 0, doc));
    return Text(root);
}

// The document's text but for the ids of the model's edges, which a load
// draws afresh for every edge its rebuild changed.
std::string WithoutEdgeIds(CBrenvikDoc& doc)
{
    json_value root;
    EXPECT_TRUE(JsonArchive(root, 0, doc));
    json_value& objects = root["model"]["objects"];
    for (int i = 0; i < objects.Size(); ++i) {
        json_value& edges = objects[i]["edges"];
        for (int e = 0; e < edges.Size(); ++e)
            edges[e].RemoveMember("uuid");
    }
    return Text(root);
}

std::shared_ptr<CPolygonModel2> ManyBoxes(int count, const std::wstring& name)
{
    auto model = std::make_shared<CPolygonModel2>();
    for (int i = 0; i < count; ++i) {
        auto object = MakePolygonObject(i % 7 == 3 ? kPolygonSupport : kPolygonPart,
                                        BoxMesh(Point(i * 0.37, i % 13 * 1.1, 0), Point(i * 0.37 + 0.3, 9.75, 1 + i % 5)));
        object->SetName(name + std::to_wstring(i));
        model->AddObject(object);
    }
    return model;
}

} // namespace

// The save streams the triangle lists and deflates on several threads; the
// text is still the whole tree's, byte for byte, and a small file is the very
// stream the tree gave.
TEST(JobFile, StreamedSaveWritesTheTextOfTheWholeTree)
{
    auto relief = std::make_shared<bvReliefModel>();
    ASSERT_TRUE(relief->SetImage(ReliefImage(40, 30), 0.1, 1.0, false, nullptr));
    auto flip = FullDocument();
    flip->GetJob()->MakeFlipJob();
    auto quickFlip = FullDocument();
    quickFlip->GetJob()->MakeQuickFlipJob();
    quickFlip->GetJob()->GetSetup(1)->AddOp(std::make_shared<TestOp2D>());
    auto named = WithModel(ManyBoxes(3, L"Pi\u00e8ce \u00e9t\u00e9 \u6a21\u578b \"quoted\" \\ "));
    Ops(*named->GetJob())[0]->SetDescription(L"D\u00e9grossissage \u7c97\u52a0\u5de5");
    const struct {
        const char* name;
        std::shared_ptr<CBrenvikDoc> doc;
    } cases[] = {
        {"polygon model", FullDocument()},
        {"model with a support", WithModel(BoxModel(Point(0, 0, 0), Point(40, 30, 10), true))},
        {"empty polygon model", WithModel(std::make_shared<CPolygonModel2>())},
        {"relief", WithModel(relief)},
        {"flip job", flip},
        {"quick flip job", quickFlip},
        {"non-ASCII names", named},
        {"many objects, several blocks", WithModel(ManyBoxes(1500, L"box "))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = TreeText(*c.doc);
        TempDir dir;
        const std::wstring path = ToWide(dir / "job.bvf");
        ASSERT_TRUE(SaveJobFile(*c.doc, path));
        std::string packed;
        ASSERT_TRUE(ReadFileToString(path, packed));
        // Compared whole: a line diff of megabytes of text would take gigabytes.
        EXPECT_TRUE(Inflate(packed) == expected);
        std::string whole;
        ASSERT_TRUE(bv::CompressString(expected, whole));
        if (expected.size() < (std::size_t(1) << 20))
            EXPECT_TRUE(packed == whole);
        else
            EXPECT_LT(packed.size(), whole.size() + whole.size() / 50);
        // The load, which reads the triangle lists straight from the text,
        // gives the document a read through the whole tree gives.
        // A text longer than the load keeps while it scans is inflated again
        // once it has passed, and reads the same.
        auto loaded = Target(), fromTree = Target(), inflatedTwice = Target();
        JobFileReport report;
        ASSERT_TRUE(LoadJobFile(*loaded, path, report)) << ToUtf8(report.error);
        ASSERT_TRUE(LoadJobFromBytes(*inflatedTwice, packed, report, kJobTextUncapped, 4096)) << ToUtf8(report.error);
        json_value tree;
        ASSERT_TRUE(tree.Parse(expected));
        ASSERT_TRUE(JsonArchive(tree, 1, *fromTree));
        EXPECT_TRUE(WithoutEdgeIds(*loaded) == WithoutEdgeIds(*fromTree));
        EXPECT_TRUE(WithoutEdgeIds(*inflatedTwice) == WithoutEdgeIds(*fromTree));
    }
}

// A model's faces are written as four point objects each, the form every
// job has had; only an object too large for that form writes them flat,
// twelve numbers a face. A job of either form opens the same.
TEST(JobFile, FacesAsPointObjectsOrFlatLoadTheSame)
{
    auto doc = WithModel(ManyBoxes(3, L"box "));
    json_value tree = SavedTree(*doc);
    json_value& objects = tree["model"]["objects"];
    std::size_t faces = 0;
    for (int i = 0; i < objects.Size(); ++i) {
        json_value& list = objects[i]["triangles"];
        ASSERT_TRUE(list.Size() > 0 && list[0].Size() == 4);
        for (int f = 0; f < list.Size(); ++f) {
            CFace2 face;
            ASSERT_TRUE(JsonArchive(list[f], 1, face));
            json_value flat = json_value::Array();
            for (const Pointf* p : {&face.v[0], &face.v[1], &face.v[2], &face.normal})
                for (const float c : {p->x, p->y, p->z})
                    flat.Append(json_value::Double(c));
            list[f] = flat;
            ++faces;
        }
    }
    auto loaded = Target();
    JobFileReport report;
    ASSERT_TRUE(LoadJobFromBytes(*loaded, Packed(Text(tree)), report)) << ToUtf8(report.error);
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(loaded->GetGeometry());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetTriangleCount(), faces);
    auto asPoints = Target();
    ASSERT_TRUE(LoadJobFromBytes(*asPoints, Packed(Text(SavedTree(*doc))), report)) << ToUtf8(report.error);
    EXPECT_TRUE(WithoutEdgeIds(*loaded) == WithoutEdgeIds(*asPoints));
}
