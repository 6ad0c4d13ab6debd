// Opening STL files and job files through the commands by name, with the
// prompts and the unit question shown for real and answered from inside them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "DisplayPreferences.h"
#include "DocTestSupport.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/json.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "file_bytes.h"
#include "modal_hook.h"
#include "stl_fixtures.h"
#include "toolkit_complaints.h"

namespace {

class OpenFileGui : public AppTest {
protected:
    void SetUp() override
    {
        // Made first: making the controller installs its own preference store.
        CBrenvik::GetInstance();
        AppTest::SetUp();
        controller().ClearQueue();
        ClearStandInRecentFiles();
        doc().SetGeometry(nullptr);
        doc().ClearUndo();
        // Each test opens its files into a document with nothing left to save.
        doc().MarkUnchanged();
        ModalRecorder::Get().drive = [this](wxDialog* dialog) {
            auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
            if (!choice)
                return;
            unitDialogs.push_back(choice->GetTitle().ToStdWstring());
            shownSelection = choice->GetSelection();
            unitLines.clear();
            auto* list = FindList(choice);
            if (list)
                for (unsigned i = 0; i < list->GetCount(); ++i)
                    unitLines.push_back(list->GetString(i).ToStdWstring());
            if (unitAnswer < 0) {
                choice->EndModal(wxID_CANCEL);
                return;
            }
            choice->SetSelection(unitAnswer);
            choice->EndModal(wxID_OK);
        };
    }
    void TearDown() override
    {
        SetFilePromptShownHook({});
        ModalRecorder::Get().Reset();
        controller().ClearQueue();
        AppTest::TearDown();
    }

    static wxListBox* FindList(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* list = dynamic_cast<wxListBox*>(child))
                return list;
            if (auto* found = FindList(child))
                return found;
        }
        return nullptr;
    }
    // Answers the next file prompts with these paths in turn (empty: Cancel).
    void AnswerPrompts(std::vector<std::wstring> paths)
    {
        promptAnswers = std::move(paths);
        SetFilePromptShownHook([this](wxFileDialog& dialog) {
            promptWildcards.push_back(dialog.GetWildcard().ToStdWstring());
            promptFolders.push_back(dialog.GetDirectory().ToStdWstring());
            promptStyles.push_back(dialog.GetWindowStyle());
            promptShown.push_back(dialog.IsShown());
            if (promptAnswers.empty())
                return std::wstring();
            const std::wstring answer = promptAnswers.front();
            promptAnswers.erase(promptAnswers.begin());
            return answer;
        });
    }
    std::vector<std::string> QueuedNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : controller().GetQueue())
            names.push_back(entry.first);
        return names;
    }
    static CBrenvik& controller() { return CBrenvik::GetInstance(); }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static std::shared_ptr<CPolygonModel2> model()
    {
        return std::dynamic_pointer_cast<CPolygonModel2>(doc().GetGeometry());
    }
    static Point ModelSize()
    {
        return model()->GetBoundingBox(false).GetSize();
    }

    int unitAnswer = 1;
    int shownSelection = -1;
    std::vector<std::wstring> unitDialogs, unitLines;
    std::vector<std::wstring> promptAnswers, promptWildcards, promptFolders;
    std::vector<long> promptStyles;
    std::vector<bool> promptShown;
    TempDir dir;
};

TEST_F(OpenFileGui, StlInInchesBecomesTheModelOfAFreshJob)
{
    // The units question's list leaves its scroll bar room.
    ToolkitComplaints complaints;
    SetDisplayMM(true);
    const std::wstring path = ToWide(dir.Write("box.stl", BinaryStl(BoxRecords(1, 2, 3))));
    doc().GetJob()->SetRetractHeight(40);
    // That edit is unsaved: the open asks first and the user lets it go.
    ModalRecorder::Get().answers = {wxID_NO};
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + ToUtf8(path) + "\"}"));

    ASSERT_EQ(unitDialogs, std::vector<std::wstring>{L"Select Units"});
    EXPECT_EQ(shownSelection, 0);
    EXPECT_EQ(unitLines, (std::vector<std::wstring>{L"File is MM: (1.00, 2.00, 3.00 mm)",
                                                    L"File is Inch: (25.40, 50.80, 76.20 mm)"}));
    ASSERT_NE(model(), nullptr);
    ASSERT_EQ(model()->GetObjectCount(), 1);
    const Point size = ModelSize();
    EXPECT_NEAR(size.x, 25.4, 1e-4);
    EXPECT_NEAR(size.y, 50.8, 1e-4);
    EXPECT_NEAR(size.z, 76.2, 1e-4);
    EXPECT_NEAR(doc().GetJob()->GetRetractHeight(), 2.54, 1e-9);  // a new job's height
    EXPECT_EQ(doc().GetUndoCount(), 0u);
    EXPECT_EQ(GetStandInRecentFiles(), std::vector<std::wstring>{path});
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"orientgeometry", "FitToWindow"}));
    bool fixed = false;
    EXPECT_TRUE(controller().GetQueue()[0].second.Get("fileUnitsFixed").GetBool(fixed));
    EXPECT_TRUE(fixed);
    EXPECT_EQ(CountRunningCommands(false), 0);
    const std::vector<std::string> heard = complaints.Heard();
    EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST_F(OpenFileGui, ArgumentsThatSkipOrKeepTheQuestion)
{
    const std::string path = dir.Write("box.stl", BinaryStl(BoxRecords(1, 2, 3)));
    // "MM" is no unit: the question is asked; no_orient whatever its value skips the orientation.
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"MM\", \"no_orient\": false}"));
    EXPECT_EQ(unitDialogs.size(), 1u);
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"FitToWindow"});

    // "replace": true keeps the job (its retract height) and refits the stock; 1 is no true.
    controller().ClearQueue();
    doc().GetJob()->SetRetractHeight(40);
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"mm\", \"replace\": true}"));
    EXPECT_EQ(unitDialogs.size(), 1u);
    EXPECT_EQ(doc().GetJob()->GetRetractHeight(), 40);
    EXPECT_NEAR(ModelSize().z, 3, 1e-6);
    EXPECT_EQ(doc().GetUndoCount(), 0u);
    // A model put in place of another is a change: the open over it asks first.
    ModalRecorder::Get().answers = {wxID_NO};
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"inch\", \"replace\": 1}"));
    EXPECT_NEAR(doc().GetJob()->GetRetractHeight(), 2.54, 1e-9);
    EXPECT_NEAR(ModelSize().z, 76.2, 1e-4);

    // The unit question cancelled: nothing changes.
    unitAnswer = -1;
    doc().SetGeometry(nullptr);
    EXPECT_FALSE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\"}"));
    EXPECT_EQ(doc().GetGeometry(), nullptr);
}

TEST_F(OpenFileGui, DataFormReadsTheBytesAsTheyAre)
{
    // A header with NUL and high bytes, and coordinates whose bytes are too.
    std::string header("solid\0\xff\x80 demo", 13);
    std::vector<StlRecord> records = BoxRecords(1.00001f, 2, 3);
    const std::string bytes = BinaryStl(records, -1, header);
    json_value args = json_value::Object();
    args["data"].SetString(bytes);
    args["units"].SetString("mm");
    args["no_orient"].SetBool(true);
    ASSERT_TRUE(controller().RunCommand("open_stl_file", args));
    PumpUntilIdle();
    EXPECT_TRUE(unitDialogs.empty());
    EXPECT_TRUE(GetStandInRecentFiles().empty());
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"FitToWindow"});
    EXPECT_NEAR(ModelSize().x, 1.00001, 1e-6);
}

TEST_F(OpenFileGui, FailedReadsAreReportedAndChangeNothing)
{
    std::string shortRecords = BinaryStl({}, 3) + std::string(30, '\x01');
    // Half a box behind a header of text: binary by its count, and refused whole.
    std::vector<StlRecord> halfBox = BoxRecords(10, 10, 10);
    halfBox.resize(6);
    const std::string halfBoxBytes = BinaryStl(halfBox, 12, "solid box") + std::string(17, '\x01');
    const std::pair<std::string, std::wstring> cases[] = {
        {shortRecords, L"Error loading STL file:\nError reading face data.\n" + ToWide(dir / "bad.stl") +
                           L"\nFacet records declared by the header: 3, complete in the file: 0."
                           L"\nThe data ends at byte 114."},
        {halfBoxBytes, L"Error loading STL file:\nError reading face data.\n" + ToWide(dir / "bad.stl") +
                           L"\nFacet records declared by the header: 12, complete in the file: 6."
                           L"\nThe data ends at byte 401."},
        {"", L"Error loading STL file:\nError in STL header.\n" + ToWide(dir / "bad.stl")},
        {"solid x\nfacet normal 0 0 1\nouter loop\nvertex 1,5 2 3\n",
         L"Error loading STL file:\nASCII STL Error on line:4\nText that is no STL keyword, name or number: \",5\"\n" +
             ToWide(dir / "bad.stl")},
        {BinaryStl({{{0, 0, 1}, {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}}}),
         L"Error loading STL file:\nThe file holds no usable facet."
         L"\nFacets of no area, two of whose corners are one point at the file's precision, left out: 1\n" +
             ToWide(dir / "bad.stl")},
        // Corners a float's step apart are one corner of the weld, in either
        // form of the file: nothing is left to open, and no unit is asked for.
        {BinaryStl({{{0, 0, 1}, {{1, 1, 1}, {std::nextafter(1.0f, 2.0f), 1, 1}, {1, 2, 1}}},
                    {{0, 0, 1}, {{5, 5, 5}, {5, 6, 5}, {5, 6, std::nextafter(5.0f, 6.0f)}}}}),
         L"Error loading STL file:\nThe file holds no usable facet."
         L"\nFacets of no area, two of whose corners are one point at the file's precision, left out: 2\n" +
             ToWide(dir / "bad.stl")},
        {"solid x\nfacet normal 0 0 1\nouter loop\nvertex 1 1 1\nvertex 1.0000001 1 1\nvertex 1 2 1\nendloop\n"
         "endfacet\nendsolid x\n",
         L"Error loading STL file:\nThe file holds no usable facet."
         L"\nFacets of no area, two of whose corners are one point at the file's precision, left out: 1\n" +
             ToWide(dir / "bad.stl")},
        // Text before "solid" is text all the same: the text reader says where it stops.
        {"# made by hand\nsolid x\n",
         L"Error loading STL file:\nASCII STL Error on line:1\nText that is no STL keyword, name or number: \"#\"\n" +
             ToWide(dir / "bad.stl")},
        // Every facet left out: said how many and why.
        {BinaryStl({{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, std::numeric_limits<float>::infinity(), 0}}}}),
         L"Error loading STL file:\nThe file holds no usable facet."
         L"\nFacets with a corner coordinate that is no finite number: 1\n" +
             ToWide(dir / "bad.stl")},
        // Read whole, but no job can place it, in any unit.
        {BinaryStl({{{0, 0, 1}, {{0, 0, 0}, {1e6f, 0, 0}, {0, 1, 0}}}}),
         L"Error loading STL file:\nThe model reaches 39370.1 in from the origin, farther than the 3937.0 in "
         L"within which a job places its parts. Move it nearer the origin in the program that made the file.\n" +
             ToWide(dir / "bad.stl")},
    };
    for (const auto& [bytes, message] : cases) {
        platform().shown.clear();
        const std::string path = dir.Write("bad.stl", bytes);
        EXPECT_FALSE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\"}"));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, message);
        EXPECT_EQ(platform().shown[0].title, L"Error");
        EXPECT_EQ(doc().GetGeometry(), nullptr);
        EXPECT_TRUE(unitDialogs.empty());
        EXPECT_EQ(controller().GetQueueLength(), 0u);
        EXPECT_EQ(CountRunningCommands(false), 0);
    }
}

// Facets whose corners are no finite numbers are left out, in either form of
// the file, and the user is told how many before the part is made of the
// rest; No leaves the document as it was.
TEST_F(OpenFileGui, FacetsLeftOutAreToldAndThePartIsMadeOfTheRestOnYes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<StlRecord> records = BoxRecords(10, 10, 10);
    records.push_back({{0, 0, 1}, {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    records.push_back({{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, std::numeric_limits<float>::infinity(), 0}}});
    std::string ascii = "solid box\n";
    for (const StlRecord& r : records) {
        // Text has no word for NaN or infinity: a number beyond single precision stands for them.
        const auto number = [](float v) { return std::isfinite(v) ? fmt::format("{}", v) : std::string("1e39"); };
        const auto text = [&](const float* p) { return number(p[0]) + " " + number(p[1]) + " " + number(p[2]); };
        ascii += AsciiFacet(text(r.normal), text(r.v[0]), text(r.v[1]), text(r.v[2]));
    }
    ascii += "endsolid box\n";
    for (const std::string& bytes : {BinaryStl(records), ascii}) {
        const std::string path = dir.Write("far.stl", bytes);
        const std::wstring question =
            L"These facets of the mesh are left out of the part:"
            L"\nFacets with a corner coordinate that is no finite number: 2"
            L"\n\nMake the part from the rest of the mesh?\n" +
            ToWide(path);
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(yes ? "yes" : "no");
            doc().SetGeometry(nullptr);
            doc().MarkUnchanged();
            platform().shown.clear();
            platform().answers = {yes};
            EXPECT_EQ(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"mm\"}"), yes);
            ASSERT_EQ(platform().shown.size(), 1u);
            EXPECT_EQ(platform().shown[0].message, question);
            EXPECT_TRUE(platform().shown[0].question);
            if (!yes) {
                EXPECT_EQ(doc().GetGeometry(), nullptr);
                EXPECT_EQ(controller().GetQueueLength(), 0u);
                continue;
            }
            ASSERT_NE(model(), nullptr);
            const Point size = ModelSize();
            EXPECT_NEAR(size.x, 10, 1e-4);
            EXPECT_NEAR(size.y, 10, 1e-4);
            EXPECT_NEAR(size.z, 10, 1e-4);
            controller().ClearQueue();
        }
    }
}

// A model far from the origin is read whole: it opens with every facet where a
// job can place it, and past that reach (in the unit chosen) it is refused
// naming how far it reaches and the limit, before the unit question when no
// unit can place it; both forms of the file alike.
TEST_F(OpenFileGui, AFarModelOpensWholeOrIsRefusedNamingTheReach)
{
    const auto boxAt = [](float x) {
        std::vector<StlRecord> records = BoxRecords(10, 10, 10);
        for (StlRecord& r : records)
            for (auto& corner : r.v)
                corner[0] += x;
        return records;
    };
    const auto ascii = [](const std::vector<StlRecord>& records) {
        std::string text = "solid far\n";
        const auto corner = [](const float* p) { return fmt::format("{:.9g} {:.9g} {:.9g}", p[0], p[1], p[2]); };
        for (const StlRecord& r : records)
            text += AsciiFacet(corner(r.normal), corner(r.v[0]), corner(r.v[1]), corner(r.v[2]));
        return text + "endsolid far\n";
    };
    // Said in the interface's unit, here inches.
    const auto refusal = [](const char* reach) {
        return L"Error loading STL file:\nThe model reaches " + ToWide(reach) +
               L" in from the origin, farther than the 3937.0 in within which a job places its parts. Move it "
               L"nearer the origin in the program that made the file.\n";
    };
    const struct {
        const char* what;
        float at;
        const char* units;  // nullptr: asked
        const char* reach;  // inches; nullptr: opens
        bool asked;
    } cases[] = {
        {"at the reach in mm", 99990.0f, "mm", nullptr, false},
        {"at the reach, asked", 99990.0f, nullptr, nullptr, true},
        {"in inches past it", 99990.0f, "inch", "100000.0", false},
        {"past it in any unit", 100001.0f, nullptr, "3937.4", false},
        {"survey coordinates", 612345.0f, "mm", "24108.5", false},
    };
    for (const auto& c : cases)
        for (const bool text : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (text ? " text" : " binary"));
            const std::vector<StlRecord> records = boxAt(c.at);
            const std::string path = dir.Write("far.stl", text ? ascii(records) : BinaryStl(records));
            doc().SetGeometry(nullptr);
            doc().MarkUnchanged();
            platform().shown.clear();
            unitDialogs.clear();
            unitAnswer = 0;
            const std::string units = c.units ? fmt::format(R"(, "units": "{}")", c.units) : "";
            const std::string args = fmt::format(R"({{"filename": "{}"{}, "no_orient": true}})", path, units);
            EXPECT_EQ(RunCommandJson("open_stl_file", args), c.reach == nullptr);
            EXPECT_EQ(unitDialogs.size(), c.asked ? 1u : 0u);
            if (c.reach) {
                ASSERT_EQ(platform().shown.size(), 1u);
                EXPECT_EQ(platform().shown[0].message, refusal(c.reach) + ToWide(path));
                EXPECT_EQ(doc().GetGeometry(), nullptr);
                EXPECT_EQ(controller().GetQueueLength(), 0u);
            } else {
                EXPECT_TRUE(platform().shown.empty());
                ASSERT_NE(model(), nullptr);
                EXPECT_EQ(model()->GetTriangleCount(), records.size());
                EXPECT_NEAR(model()->GetBoundingBox(false).max.x, c.at + 10, 0.01);
            }
            controller().ClearQueue();
        }
}

// A model drawn in metres keeps every facet in either unit, however small its
// facets are there, and the user is told the part is too small to be one; a
// facet that repeats a corner is the only one left out, and said.
TEST_F(OpenFileGui, AModelInMetresKeepsEveryFacetAndIsSaidToBeSmall)
{
    // A sheet 0.06 across of 2 x 60 x 60 facets a thousandth wide, and a
    // facet of no area.
    std::vector<StlRecord> records = GridRecords(60);
    for (StlRecord& r : records)
        for (auto& corner : r.v)
            for (float& c : corner)
                c *= 0.001f;
    const std::size_t apart = records.size();
    records.push_back({{0, 0, 1}, {{0.01f, 0.01f, 0}, {0.01f, 0.01f, 0}, {0.02f, 0.01f, 0}}});
    const std::string path = dir.Write("metres.stl", BinaryStl(records));
    for (const char* units : {"mm", "inch"}) {
        SCOPED_TRACE(units);
        doc().SetGeometry(nullptr);
        doc().MarkUnchanged();
        platform().shown.clear();
        const std::string args = fmt::format(R"({{"filename": "{}", "units": "{}", "no_orient": true}})", path, units);
        ASSERT_TRUE(RunCommandJson("open_stl_file", args));
        ASSERT_NE(model(), nullptr);
        EXPECT_EQ(model()->GetTriangleCount(), apart);
        ASSERT_EQ(platform().shown.size(), 1u);
        const std::wstring& note = platform().shown[0].message;
        EXPECT_EQ(note.find(L"The part is only ") == 0, std::string(units) == "mm") << note;
        EXPECT_NE(note.find(L"left out: 1\n" + ToWide(path)), std::wstring::npos) << note;
        controller().ClearQueue();
    }
}

TEST_F(OpenFileGui, AsciiWithAUtf8NameAndBinaryWithLowBytesBothRead)
{
    const std::string ascii = "solid pi\xc3\xa8" "ce\n" +
                              AsciiFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") + "endsolid\n";
    const std::string binary = BinaryStl({UnitTriangle(0, 0, 1, 2)});
    for (const std::string& bytes : {ascii, binary}) {
        doc().SetGeometry(nullptr);
        doc().MarkUnchanged();
        const std::string path = dir.Write("part.stl", bytes);
        EXPECT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"mm\"}"));
        EXPECT_NE(model(), nullptr);
    }
}

TEST_F(OpenFileGui, OpenPromptsAndRemembersTheFolder)
{
    const std::wstring path = ToWide(dir.Write("part.stl", BinaryStl({UnitTriangle()})));
    AnswerPrompts({path});
    ASSERT_TRUE(RunCommandJson("Open"));
    ASSERT_EQ(promptWildcards.size(), 1u);
    EXPECT_EQ(promptWildcards[0].substr(0, 18), L"All Brenvik Files|");
    EXPECT_EQ(promptShown, std::vector<bool>{true});
    std::wstring last;
    EXPECT_TRUE(prefs.GetString("LastOpenPath", last));
    EXPECT_EQ(std::filesystem::path(last), dir.path());
    ASSERT_EQ(QueuedNames(), std::vector<std::string>{"open_stl_file"});

    // With a file name no prompt shows and the folder stays.
    prefs.SetString("LastOpenPath", L"/elsewhere");
    ASSERT_TRUE(RunCommandJson("Open", "{\"filename\": \"" + ToUtf8(path) + "\"}"));
    EXPECT_EQ(promptWildcards.size(), 1u);
    EXPECT_TRUE(prefs.GetString("LastOpenPath", last));
    EXPECT_EQ(last, L"/elsewhere");

    // Cancelled prompts: Open is false and the folder stays; OpenSamples leaves the samples folder.
    AnswerPrompts({L"", L""});
    EXPECT_FALSE(RunCommandJson("Open"));
    EXPECT_TRUE(prefs.GetString("LastOpenPath", last));
    EXPECT_EQ(last, L"/elsewhere");
    EXPECT_FALSE(RunCommandJson("OpenSamples"));
    EXPECT_TRUE(prefs.GetString("LastOpenPath", last));
    EXPECT_EQ(last, GetSamplesDir());
    EXPECT_EQ(CountRunningCommands(false), 0);
}

TEST_F(OpenFileGui, SavedJobOpensAgain)
{
    const std::string stl = dir.Write("box.stl", BinaryStl(BoxRecords(10, 20, 30)));
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + stl + "\", \"units\": \"mm\"}"));
    const std::wstring job = ToWide(dir / "job.bvf");
    AnswerPrompts({job, job});
    ASSERT_TRUE(RunCommandJson("SaveJob"));
    ASSERT_TRUE(std::filesystem::exists(ToUtf8(job)));
    EXPECT_EQ(promptWildcards.at(0), L"Brenvik Job (*.bvf)|*.bvf");
    EXPECT_TRUE(promptStyles.at(0) & wxFD_OVERWRITE_PROMPT);

    doc().SetGeometry(nullptr);
    controller().ClearQueue();
    ClearStandInRecentFiles();
    // The model taken away is unsaved: the open asks first and the user lets it go.
    ModalRecorder::Get().answers = {wxID_NO};
    ASSERT_TRUE(RunCommandJson("open_bvf_file"));
    EXPECT_EQ(promptWildcards.at(1), L"Brenvik Job (*.bvf)|*.bvf");
    ASSERT_NE(model(), nullptr);
    EXPECT_NEAR(ModelSize().z, 30, 1e-4);
    EXPECT_EQ(GetStandInRecentFiles(), std::vector<std::wstring>{job});
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"FitToWindow"});
}

TEST_F(OpenFileGui, AJobSavedUnderAnotherExtensionOpensAgain)
{
    const std::string stlBytes = BinaryStl(BoxRecords(10, 20, 30));
    const std::string stl = dir.Write("box.stl", stlBytes);
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + stl + "\", \"units\": \"mm\"}"));
    // A name of another kind, and the very model file the job was made from.
    const struct {
        std::string typed, written;
    } cases[] = {{"part.txt", "part.txt.bvf"}, {"box.stl", "box.stl.bvf"}, {"upper.BVF", "upper.BVF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AnswerPrompts({ToWide(dir / c.typed)});
        ASSERT_TRUE(RunCommandJson("SaveJob"));
        ASSERT_TRUE(std::filesystem::exists(dir / c.written));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "part.txt"));
    EXPECT_EQ(ReadAll(stl), stlBytes) << "the model file is left as it was";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        doc().SetGeometry(nullptr);
        doc().MarkUnchanged();
        controller().ClearQueue();
        // Opened as the user does, by File > Open with its name.
        ASSERT_TRUE(RunCommandJson("Open", "{\"filename\": \"" + (dir / c.written) + "\"}"));
        ASSERT_EQ(QueuedNames(), std::vector<std::string>{"open_bvf_file"});
        controller().ClearQueue();
        ASSERT_TRUE(RunCommandJson("open_bvf_file", "{\"filename\": \"" + (dir / c.written) + "\"}"));
        ASSERT_NE(model(), nullptr);
        EXPECT_NEAR(ModelSize().z, 30, 1e-4);
    }
}

TEST_F(OpenFileGui, JobFileFailuresAreReported)
{
    // A save under a regular file fails whoever runs the test.
    const std::string blocker = dir.Write("plain", "x");
    AnswerPrompts({ToWide(blocker + "/job.bvf"), L""});
    EXPECT_FALSE(RunCommandJson("SaveJob"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Error saving job.\nThe file could not be written.");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Save Job");
    // Cancel is no failure and writes nothing.
    EXPECT_TRUE(RunCommandJson("SaveJob"));
    EXPECT_EQ(ModalRecorder::Get().shown.size(), 1u);

    const std::string broken = dir.Write("broken.bvf", "not a job file");
    EXPECT_FALSE(RunCommandJson("open_bvf_file", "{\"filename\": \"" + broken + "\"}"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_NE(platform().shown[0].message.find(ToWide(broken)), std::wstring::npos);
    EXPECT_EQ(doc().GetGeometry(), nullptr);
    EXPECT_TRUE(GetStandInRecentFiles().empty());
    EXPECT_EQ(controller().GetQueueLength(), 0u);
    EXPECT_EQ(CountRunningCommands(false), 0);
}

// A job whose operation holds a value its dialog refuses opens with that
// value replaced, and the user is told which, what it was and what is used.
TEST_F(OpenFileGui, JobValuesRefusedOnOpeningAreShownOnceOpen)
{
    RegisterMachineOps();
    CBrenvikDoc source;
    source.SetGeometry(BoxModel(Point(0, 0, 0), Point(20, 16, 6)));
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeEndMill(1, 0.125, 0.5, 0.125, 1.5, 2));
    finish->SetStepover(Dimension::FromMM(1.5));
    finish->SetDescription(L"Finish");
    source.GetJob()->AddMachineOp(finish);
    const std::string saved = dir.Write("good.bvf", "");
    ASSERT_TRUE(SaveJobFile(source, ToWide(saved)));
    std::string packed, text;
    ASSERT_TRUE(ReadFileToString(ToWide(saved), packed));
    ASSERT_TRUE(bv::DecompressString(packed, text));
    const std::string member = "\n\t\t\"stepover\":";
    const std::size_t at = text.find(member) + member.size();
    text.replace(at, text.find(',', at) - at, "1e308");
    const std::string path = dir.Write("stepover.bvf", text);

    ASSERT_TRUE(RunCommandJson("open_bvf_file", "{\"filename\": \"" + path + "\"}"));
    ASSERT_EQ(platform().shown.size(), 1u);
    const std::wstring& notice = platform().shown[0].message;
    EXPECT_EQ(platform().shown[0].title, L"Warning");
    // In the unit the user reads: inches, the program's own default.
    EXPECT_NE(notice.find(L"Operation 1 (Finish): Stepover 3.93701e+306 in is not within 0.00125 to 0.125 in"),
              std::wstring::npos)
        << ToUtf8(notice);
    const auto ops = doc().GetJob()->GetSetup(0)->GetOps();
    ASSERT_EQ(ops.size(), 1u);
    const auto opened = std::dynamic_pointer_cast<bvOpParallelFinish>(ops[0]);
    ASSERT_TRUE(opened);
    EXPECT_LE(opened->GetStepover().GetMM(), 3.175);
}

}  // namespace
