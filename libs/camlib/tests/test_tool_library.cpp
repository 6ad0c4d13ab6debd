#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "../../bv/tests/temp_dir.h"
#include "bv/binary_file.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"

namespace {

// One record of the older binary tool file, in its field order.
struct Record {
    int unitFlag = 1;
    double diameter = 0.25, cornerRadius = 0, taperAngle = 0, fluteLength = 0.75,
           shaftDiameter = 0.25, overallLength = 2;
    int toolNumber = 7;
    double feedrate = 30, plungerate = 10, stepover = 0.1, depthPerPass = 0.05, rpm = 12000.2;
};

// Writes the count, the records and, unless told otherwise, the correct trailer.
void WriteBinaryLibrary(const std::string& path, int count, const std::vector<Record>& records,
                        bool goodTrailer = true)
{
    bv::binary_file f;
    ASSERT_TRUE(f.Open(path, true));
    f.WriteInt32(count);
    for (const Record& r : records) {
        f.WriteInt32(r.unitFlag);
        for (double v : {r.diameter, r.cornerRadius, r.taperAngle, r.fluteLength, r.shaftDiameter,
                         r.overallLength})
            f.WriteDouble(v);
        f.WriteInt32(r.toolNumber);
        for (double v : {r.feedrate, r.plungerate, r.stepover, r.depthPerPass, r.rpm})
            f.WriteDouble(v);
    }
    if (goodTrailer)
        f.WriteCRC();
    else
        f.WriteUInt32(f.GetCRC() ^ 1u);
    f.Close();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ToolText(const CTool& tool)
{
    std::string text;
    tool.ToJSON().Write(text);
    return text;
}

// The library holds exactly the fallback 1/8-inch ball mill.
void ExpectOnlyFallbackBall(const CToolLibrary& library)
{
    ASSERT_EQ(library.GetCount(), 1);
    const auto tool = library.GetTool(0);
    EXPECT_EQ(tool->GetUnits(), Dimension::kInch);
    EXPECT_TRUE(tool->IsBall());
    EXPECT_DOUBLE_EQ(tool->GetDiameter(), 0.125);
    EXPECT_EQ(tool->GetToolNumber(), 1);
    EXPECT_EQ(tool->GetNumFlutes(), 2);
    EXPECT_DOUBLE_EQ(tool->GetFluteLength(), 1);
    EXPECT_EQ(tool->GetRPM(), 5000);
    EXPECT_DOUBLE_EQ(tool->GetFeedrate().GetInch(), 5);
    EXPECT_DOUBLE_EQ(tool->GetStepover().GetInch(), 0.01);
    EXPECT_TRUE(tool->GetAutomaticParameters());
}

std::vector<std::string> FilesIn(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ToolLibrary, IndexingAddingAndRemoving)
{
    CToolLibrary library;
    EXPECT_EQ(library.GetCount(), 0);
    EXPECT_TRUE(library.GetPath().empty());
    const auto a = MakeEndMill(1, 0.25, 0.75, 0.25, 2, 2);
    const auto b = MakeBallMill(2, 0.125, 0.5, 0.125, 1.5, 2);
    EXPECT_TRUE(library.AddTool(a));
    EXPECT_TRUE(library.AddTool(b));
    EXPECT_FALSE(library.AddTool(nullptr));
    EXPECT_FALSE(library.AddTool(std::make_shared<CTool>()));  // diameter 0
    EXPECT_EQ(library.GetCount(), 2);

    EXPECT_EQ(library.GetTool(1), b);  // the library's own object
    EXPECT_EQ(library.GetTool(2), nullptr);
    EXPECT_EQ(library.GetTool(-1), nullptr);
    EXPECT_EQ(library.IndexOf(b), 1);
    EXPECT_EQ(library.IndexOf(b->Clone()), -1);  // same tool, other object
    EXPECT_EQ(library.FindIndex(b->Clone()), 1);
    EXPECT_EQ(library.FindIndex(nullptr), -1);

    // Same shape and number: found, not added again.
    EXPECT_EQ(library.FindOrAdd(MakeEndMill(1, 0.25, 0.75, 0.25, 2, 2)), a);
    // An invalid tool that matches nothing comes back and is not added.
    const auto invalid = MakeEndMill(9, -1, 0.75, 0.25, 2, 2);
    EXPECT_EQ(library.FindOrAdd(invalid), invalid);
    EXPECT_EQ(library.GetCount(), 2);

    EXPECT_FALSE(library.Remove(-1));
    EXPECT_FALSE(library.Remove(2));
    EXPECT_TRUE(library.Remove(0));
    EXPECT_EQ(library.GetTool(0), b);
}

TEST(ToolLibrary, BuildersAndTheDefaultSet)
{
    const auto ball = MakeBallMill(5, 0.25, 0.75, 0.25, 1.5, 3);
    EXPECT_EQ(ball->GetUnits(), Dimension::kInch);
    EXPECT_EQ(ball->GetCornerRadius(), 0.125);
    EXPECT_EQ(ball->GetNumFlutes(), 3);
    EXPECT_EQ(ball->GetOverallLength(), 1.5);

    const auto def = GetDefaultTool();
    EXPECT_EQ(def->GetToolNumber(), 102);
    EXPECT_TRUE(def->IsEnd());
    EXPECT_EQ(def->GetFluteLength(), 0.5);
    EXPECT_EQ(def->GetOverallLength(), 1.25);
    EXPECT_TRUE(def->GetAutomaticParameters());
    const auto cutout = DefaultCutoutTool();
    EXPECT_EQ(cutout->GetToolNumber(), 101);
    EXPECT_EQ(cutout->GetNumFlutes(), 3);
    EXPECT_EQ(cutout->GetFluteLength(), 0.75);

    CToolLibrary library;
    AddDefaultTools(library);
    ASSERT_EQ(library.GetCount(), 8);
    const int numbers[] = {101, 102, 111, 112, 121, 122, 201, 202};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(library.GetTool(i)->GetToolNumber(), numbers[i]);
    EXPECT_TRUE(library.GetTool(0)->IsBall());
    EXPECT_TRUE(library.GetTool(6)->IsEnd());
    EXPECT_EQ(library.GetTool(4)->GetDiameter(), 0.03125);
    AddDefaultTools(library);
    EXPECT_EQ(library.GetCount(), 8);
}

TEST(ToolLibrary, JsonFileKeepsValidDistinctTools)
{
    TempDir dir;
    const std::string path = dir / "tools.json";
    CToolLibrary library;

    WriteText(path, "[]");
    EXPECT_TRUE(library.LoadJSON(ToWide(path)));
    EXPECT_EQ(library.GetCount(), 0);

    // Items that differ only in uuid and description are one tool; an item without
    // "uuid" or "displayInch" is dropped; the others load.
    auto first = MakeEndMill(3, 0.25, 0.75, 0.25, 2, 2);
    first->SetDescription(L"first");
    auto twin = first->Clone();
    twin->SetDescription(L"twin");
    json_value items = json_value::Array();
    items.Append(first->ToJSON());
    json_value twinJson = twin->ToJSON();
    twinJson["uuid"].SetString(std::string(64, 'a'));
    items.Append(twinJson);
    for (const char* key : {"uuid", "displayInch"}) {
        json_value partial = MakeEndMill(4, 0.5, 1, 0.5, 3, 2)->ToJSON();
        partial.RemoveMember(key);
        items.Append(partial);
    }
    items.Append(MakeBallMill(6, 0.125, 0.5, 0.125, 1.5, 2)->ToJSON());
    std::string text;
    items.WritePretty(text);  // line ends are dropped on reading
    WriteText(path, text);

    ASSERT_TRUE(library.LoadJSON(ToWide(path)));
    ASSERT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library.GetTool(0)->GetUUID(), first->GetUUID());
    EXPECT_EQ(library.GetTool(0)->GetDescription(), L"first");
    EXPECT_EQ(library.GetTool(1)->GetToolNumber(), 6);

    // A save and a reload give the same tools in the same order.
    ASSERT_TRUE(library.Save());
    CToolLibrary again;
    ASSERT_TRUE(again.LoadJSON(ToWide(path)));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(ToolText(*again.GetTool(1)), ToolText(*library.GetTool(1)));
}

TEST(ToolLibrary, WithNeitherFileTheFallbackBallIsLoadedAndSaved)
{
    TempDir dir;
    const std::wstring json = ToWide(dir / "tools.json");
    CToolLibrary library;
    EXPECT_FALSE(library.LoadJSON(json));
    EXPECT_TRUE(library.Load(ToWide(dir / "tools_v6.txt")));
    ExpectOnlyFallbackBall(library);

    ASSERT_TRUE(library.Save());
    CToolLibrary saved;
    ASSERT_TRUE(saved.LoadJSON(json));
    ExpectOnlyFallbackBall(saved);

    // An empty file is no library either, and nothing is moved aside for it.
    WriteText(dir / "tools.json", "\n");
    EXPECT_FALSE(saved.LoadJSON(json));
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"tools.json"});

    // Without a path, saving writes nothing and succeeds.
    EXPECT_FALSE(CToolLibrary().LoadJSON(L""));
    EXPECT_TRUE(CToolLibrary().Save());
}

TEST(ToolLibrary, BinaryImportKeepsCompleteValidRecords)
{
    TempDir dir;
    const std::string path = dir / "tools_v6.txt";
    CToolLibrary library;

    Record inch;
    Record zero;
    zero.diameter = 0;
    Record mm;
    mm.unitFlag = 0;  // anything but 1 is millimetres
    mm.diameter = 6;
    mm.cornerRadius = 3;
    mm.fluteLength = 20;
    mm.overallLength = 60;  // flutes no longer than the tool, as for any cutter
    mm.shaftDiameter = 6;
    mm.toolNumber = 4;
    mm.feedrate = 800;
    // A negative number is kept as 0, which no tool editor gives: the tool is
    // left out, named.
    Record unnumbered = mm;
    unnumbered.toolNumber = -4;
    WriteBinaryLibrary(path, 4, {inch, zero, mm, unnumbered});
    ASSERT_TRUE(library.Load(ToWide(path)));
    ASSERT_EQ(library.GetCount(), 2);
    ASSERT_EQ(library.GetLoadRefusals().size(), 1u);
    EXPECT_NE(library.GetLoadRefusals()[0].find(L"Tool Number 0 is not within 1 to 10000"), std::wstring::npos)
        << ToUtf8(library.GetLoadRefusals()[0]);

    const auto a = library.GetTool(0);
    EXPECT_EQ(a->GetUnits(), Dimension::kInch);
    EXPECT_EQ(a->GetDiameter(), 0.25);
    EXPECT_EQ(a->GetToolNumber(), 7);
    EXPECT_EQ(a->GetRPM(), 12001);  // rounded up
    EXPECT_DOUBLE_EQ(a->GetFeedrate().GetInch(), 30);
    EXPECT_DOUBLE_EQ(a->GetDepthPerPass().GetInch(), 0.05);
    EXPECT_EQ(a->GetNumFlutes(), 2);
    EXPECT_TRUE(a->GetAutomaticParameters());
    EXPECT_TRUE(a->GetDescription().empty());

    const auto b = library.GetTool(1);
    EXPECT_EQ(b->GetUnits(), Dimension::kMM);
    EXPECT_TRUE(b->IsBall());
    EXPECT_EQ(b->GetDiameterMM(), 6);
    EXPECT_EQ(b->GetToolNumber(), 4);
    EXPECT_DOUBLE_EQ(b->GetFeedrate().GetMM(), 800);
    EXPECT_NE(a->GetUUID(), b->GetUUID());

    // Count 2 with the second record of diameter 0: one tool.
    WriteBinaryLibrary(path, 2, {inch, zero});
    library.Load(ToWide(path));
    EXPECT_EQ(library.GetCount(), 1);
    EXPECT_EQ(library.GetTool(0)->GetToolNumber(), 7);
}

TEST(ToolLibrary, DamagedBinaryFilesLeaveOnlyTheFallbackBall)
{
    TempDir dir;
    const std::string path = dir / "tools_v6.txt";
    CToolLibrary library;
    const Record good;

    WriteBinaryLibrary(path, 1, {good}, false);  // trailer does not match
    library.Load(ToWide(path));
    ExpectOnlyFallbackBall(library);

    // A count far beyond the records present: reading stops at the end of the data.
    WriteBinaryLibrary(path, std::numeric_limits<int>::max(), {good});
    library.Load(ToWide(path));
    ExpectOnlyFallbackBall(library);

    WriteBinaryLibrary(path, -5, {});
    library.Load(ToWide(path));
    ExpectOnlyFallbackBall(library);

    // Records whose values no operation could use: skipped like invalid ones.
    Record zeroStep = good, nanLength = good, hugeSpeed = good;
    zeroStep.stepover = 0;
    nanLength.overallLength = std::nan("");
    hugeSpeed.rpm = 1e12;
    WriteBinaryLibrary(path, 3, {zeroStep, nanLength, hugeSpeed});
    library.Load(ToWide(path));
    ExpectOnlyFallbackBall(library);
}

// Values are checked once in millimetres: an inch diameter of 1e308 passed the
// checks, overflowed to infinity, was saved as null and the tool was lost.
TEST(ToolLibrary, BinaryImportChecksValuesAfterUnitConversion)
{
    TempDir dir;
    const std::string path = dir / "tools_v6.txt";
    const Record good;
    Record hugeInch = good, hugeFeed = good, tinyStep = good, metreAndMore = good;
    hugeInch.diameter = 1e308;
    hugeFeed.feedrate = 1e308;
    tinyStep.stepover = 1e-300;
    metreAndMore.unitFlag = 0;
    metreAndMore.overallLength = 1000.5;
    for (const Record& r : {hugeInch, hugeFeed, tinyStep, metreAndMore}) {
        WriteBinaryLibrary(path, 1, {r});
        CToolLibrary library;
        library.Load(ToWide(path));
        ExpectOnlyFallbackBall(library);
    }
}

// Every tool the import accepts survives the library's own save and load: random
// records over the whole range of magnitudes, in both units.
TEST(ToolLibrary, EveryImportedToolSurvivesSaveAndLoad)
{
    std::mt19937_64 random(66);
    std::uniform_real_distribution<double> exponent(-5.0, 3.3), unit01(0.0, 1.0);
    auto value = [&] {
        const double sign = unit01(random) < 0.02 ? -1.0 : 1.0;
        return unit01(random) < 0.02 ? 0.0 : sign * std::pow(10.0, exponent(random));
    };
    TempDir dir;
    const std::string binary = dir / "tools_v6.txt";
    const std::wstring json = ToWide(dir / "tools.json");
    int accepted = 0;
    // A cutter's size, in the record's unit: most records hold a tool an
    // editor makes, so that the library keeps some.
    const auto size = [&](double leastMM, double mostMM, bool inch) {
        return (leastMM + unit01(random) * (mostMM - leastMM)) / (inch ? 25.4 : 1.0);
    };
    for (int round = 0; round < 100; ++round) {
        std::vector<Record> records(5);
        for (Record& r : records) {
            r.unitFlag = unit01(random) < 0.5 ? 1 : 0;
            for (double* v : {&r.diameter, &r.cornerRadius, &r.fluteLength, &r.shaftDiameter, &r.overallLength,
                              &r.feedrate, &r.plungerate, &r.stepover, &r.depthPerPass, &r.rpm})
                *v = value();
            r.taperAngle = unit01(random) * 85.0;
            if (unit01(random) < 0.5) {
                const bool inch = r.unitFlag == 1;
                r.diameter = size(0.01, 100, inch);
                r.cornerRadius = r.diameter * unit01(random) / 2;
                r.fluteLength = size(0.1, 100, inch);
                r.overallLength = r.fluteLength + size(0, 100, inch);
                r.shaftDiameter = size(1, 40, inch);
                r.stepover = r.depthPerPass = r.diameter / 4;
                r.feedrate = r.plungerate = size(1, 10000, inch);
                r.rpm = 100 + unit01(random) * 30000;
            }
        }
        WriteBinaryLibrary(binary, 5, records);
        CToolLibrary library;
        library.LoadJSON(json);
        library.Load(ToWide(binary));
        ASSERT_TRUE(library.Save());
        CToolLibrary again;
        ASSERT_TRUE(again.LoadJSON(json));
        ASSERT_EQ(again.GetCount(), library.GetCount());
        for (int i = 0; i < library.GetCount(); ++i) {
            EXPECT_TRUE(again.GetTool(i)->IsSame(*library.GetTool(i))) << ToolText(*library.GetTool(i));
            EXPECT_TRUE(again.GetTool(i)->IsValid());
        }
        accepted += library.GetCount();
    }
    EXPECT_GT(accepted, 100);  // more than one fallback ball a round: records were accepted
}

TEST(ToolLibrary, UnreadableJsonFileIsMovedAsideNotOverwritten)
{
    TempDir dir;
    const std::string path = dir / "tools.json";
    for (const std::string& damaged : {std::string("[{\"displayInch\":true,"), std::string("{\"a\":1}")}) {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        WriteText(path, damaged);

        CToolLibrary library;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(library.LoadJSON(ToWide(path)));
        const std::string printed = testing::internal::GetCapturedStdout();
        const bool parseError = damaged[0] == '[';
        EXPECT_EQ(printed.rfind("ERROR: the JSON document is not well-formed:\n", 0) == 0, parseError)
            << printed;

        // The user's text survives under a name of its own; the import and the next
        // save then write a fresh file beside it.
        auto names = FilesIn(dir);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("tools.json.bad-", 0), 0u) << names[0];
        EXPECT_EQ(ReadText(dir / names[0]), damaged);

        library.Load(ToWide(dir / "tools_v6.txt"));
        ASSERT_TRUE(library.Save());
        names = FilesIn(dir);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "tools.json");
        EXPECT_EQ(ReadText(dir / names[1]), damaged);
    }
}

TEST(ToolLibrary, FailedSaveIsReportedAndLeavesNoPartialFile)
{
    TempDir dir;
    CToolLibrary library;
    EXPECT_FALSE(library.LoadJSON(ToWide(dir / "missing-folder/tools.json")));
    AddDefaultTools(library);
    EXPECT_FALSE(library.Save());
    EXPECT_TRUE(FilesIn(dir).empty());
}

TEST(ToolLibrary, SomethingUnreadableAtThePathIsNeverReplaced)
{
    TempDir dir;
    const std::string path = dir / "tools.json";
    std::filesystem::create_directory(path);
    WriteText(dir / "tools.json/keep", "user data");
    CToolLibrary library;
    EXPECT_FALSE(library.LoadJSON(ToWide(path)));
    library.Load(ToWide(dir / "tools_v6.txt"));
    EXPECT_FALSE(library.Save());
    EXPECT_EQ(ReadText(dir / "tools.json/keep"), "user data");
}

// A library an earlier build saved, whose tool the editors now refuse (a 300 mm
// overall length): the other tools load, the user is told which tool and why,
// and the file as it was stays beside the library after the next save.
TEST(ToolLibrary, ToolsAnEarlierBuildKeptAreLeftOutNamedAndTheFileKept)
{
    TempDir dir;
    const std::string path = dir / "tools.json";
    json_value items = json_value::Array();
    items.Append(MakeEndMill(1, 0.25, 0.75, 0.25, 2, 2)->ToJSON());
    json_value longOne = MakeEndMill(2, 0.5, 1, 0.5, 3, 2)->ToJSON();
    longOne["overallLength"].SetDouble(300);
    items.Append(longOne);
    items.Append(MakeBallMill(3, 0.125, 0.5, 0.125, 1.5, 2)->ToJSON());
    std::string text;
    items.Write(text);
    WriteText(path, text);

    CToolLibrary library;
    ASSERT_TRUE(library.LoadJSON(ToWide(path)));
    ASSERT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library.GetTool(0)->GetToolNumber(), 1);
    EXPECT_EQ(library.GetTool(1)->GetToolNumber(), 3);
    ASSERT_EQ(library.GetLoadRefusals().size(), 1u);
    const std::string said = ToUtf8(library.GetLoadRefusals()[0]);
    // Named in the tool's own unit (inches): 300 mm, against 0.1 mm to 8 in.
    EXPECT_NE(said.find("Tool 2"), std::string::npos) << said;
    EXPECT_NE(said.find("Overall Length 11.811 in is not within 0.005 in to 8 in"), std::string::npos) << said;

    ASSERT_TRUE(library.Save());
    EXPECT_EQ(ReadText(ToUtf8(library.GetRefusedCopy())), text);
    EXPECT_EQ(FileCount(dir), 2u);
    CToolLibrary again;
    ASSERT_TRUE(again.LoadJSON(ToWide(path)));
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(again.GetLoadRefusals().empty());

    // Nothing is added that the library would not read back: the writer holds
    // to the same ranges.
    auto wide = MakeEndMill(4, 0.25, 0.75, 0.25, 2, 2);
    wide->SetDiameter(4.01);
    EXPECT_FALSE(again.AddTool(wide));
    const auto why = CToolLibrary::RefusalOf(*wide);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find(L"Flute Diameter 4.01 in is not within"), std::wstring::npos) << ToUtf8(*why);
}

// The cutting data an operation takes from a tool whose automatic flag is off
// are held to the tool editors' ranges, each in the tool's own unit (written
// out here from the editors' description): a file's value past an end is left
// out with the tool, named in that unit, the rest of the library kept; the
// ends themselves are kept. With the flag on the values reach no operation and
// are kept as they stand.
TEST(ToolLibrary, CuttingDataAreHeldToTheEditorsRangesWhileTheToolTakesThem)
{
    const struct {
        const char* key;
        bool inch;
        bool automatic;
        double stored;  // the file's value: millimetres (per minute), a speed, or for the stepover its share in %
        const char* said;  // empty: kept
    } cases[] = {
        {"feedrate", false, false, 10000, ""},
        {"feedrate", false, false, 1, ""},
        {"feedrate", false, false, 10000.01, "Feedrate 10000.01 mm/min is not within 1 mm/min to 10000 mm/min"},
        {"feedrate", false, false, 0.99, "Feedrate 0.99 mm/min is not within 1 mm/min"},
        {"feedrate", true, false, 25400, ""},
        {"feedrate", true, false, 2.54, ""},
        {"feedrate", true, false, 25401, "Feedrate 1000.04 in/min is not within 0.1 in/min to 1000 in/min"},
        {"feedrate", false, true, 0, ""},
        {"feedrate", false, true, 60000, ""},
        {"plungerate", false, false, 0, ""},
        {"plungerate", false, false, 10001, "Plunge Rate 10001 mm/min is not within 0 mm/min to 10000 mm/min"},
        {"plungerate", true, false, 25400.5, "Plunge Rate 1000.02 in/min is not within"},
        {"rpm", false, false, 100, ""},
        {"rpm", true, false, 100000, ""},
        {"rpm", false, false, 99, "RPM 99 is not within 100 to 100000"},
        {"rpm", false, false, 100001, "RPM 100001 is not within 100 to 100000"},
        {"rpm", false, true, 120000, ""},
        {"stepover", false, false, 1, ""},
        {"stepover", false, false, 100, ""},
        {"stepover", false, false, 0.9, "Stepover 0.054 mm is not within 0.06 mm to 6 mm"},
        {"stepover", true, false, 101, "Stepover 0.2525 in is not within 0.0025 in to 0.25 in"},
        {"stepover", false, true, 0, ""},
        {"depthPerPass", false, false, 0.001, ""},
        {"depthPerPass", false, false, 50, ""},
        {"depthPerPass", false, false, 50.01, "Depth per Pass 50.01 mm is not within 0.001 mm to 50 mm"},
        {"depthPerPass", true, false, 2.01 * 25.4, "Depth per Pass 2.01 in is not within 0.0001 in to 2 in"},
        {"depthPerPass", true, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} {} automatic {}", c.key, c.stored, c.inch ? "in" : "mm", c.automatic));
        TempDir dir;
        const std::string path = dir / "tools.json";
        json_value items = json_value::Array();
        items.Append(MakeEndMill(1, 0.25, 0.75, 0.25, 2, 2)->ToJSON());
        // A 6 mm (or quarter-inch) end mill.
        auto tool = MakeEndMill(2, 0.25, 0.75, 0.25, 2, 2);
        if (!c.inch) {
            tool->SetUnits(Dimension::kMM);
            for (auto set : {&CTool::SetDiameter, &CTool::SetShaftDiameter})
                (tool.get()->*set)(6);
            tool->SetFluteLength(19);
            tool->SetOverallLength(50);
            tool->SetStepover(Dimension::FromMM(2.4));
            tool->SetDepthPerPass(Dimension::FromMM(1));
        }
        tool->SetAutomaticParameters(c.automatic);
        json_value form = tool->ToJSON();
        const std::string key = c.key;
        if (key == "rpm")
            form["rpm"].SetInt(static_cast<int>(c.stored));
        else if (key == "stepover")
            form["stepover"].SetDouble(tool->GetDiameterMM() * c.stored / 100);
        else
            form[c.key].SetDouble(c.stored);
        items.Append(form);
        std::string text;
        items.Write(text);
        WriteText(path, text);

        CToolLibrary library;
        ASSERT_TRUE(library.LoadJSON(ToWide(path)));
        if (std::string(c.said).empty()) {
            EXPECT_EQ(library.GetCount(), 2);
            EXPECT_TRUE(library.GetLoadRefusals().empty()) << ToUtf8(library.GetLoadRefusals().at(0));
            continue;
        }
        ASSERT_EQ(library.GetCount(), 1);
        ASSERT_EQ(library.GetLoadRefusals().size(), 1u);
        const std::string said = ToUtf8(library.GetLoadRefusals()[0]);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        ASSERT_TRUE(library.Save());
        EXPECT_EQ(ReadText(ToUtf8(library.GetRefusedCopy())), text);
    }
}
