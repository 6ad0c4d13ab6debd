// Saving G-code from an inspection: the prompts per setup, the values every
// file shares, and the files a cancel, a write error or a failing writer leave.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "ProgressWindow.h"
#include "bv/platform/ReplacingFile.h"
#include "bv/testing/PolledBarEndHook.h"
#include "bv/str.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "commands/InspectPipeline.h"
#include "file_bytes.h"
#include "inspect_test_support.h"
#include "modal_hook.h"
#include "progress_window_clicks.h"
#include "temp_dir.h"
#include "watched_progress_window.h"

namespace {

// A definition that shows the home position and every comment and move.
const char kTestPost[] = R"post(DESCRIPTION = "Test (mm)"
FILE_EXTENSION = "nc"
UNITS = mm
FORMAT = [X|#| X|1.3]
FORMAT = [Y|#| Y|1.3]
FORMAT = [Z|#| Z|1.3]
FORMAT = [F|#| F|1.0]
COMMENT_START = "("
COMMENT_END = ")"
START = "HOME[XH][YH][ZH]"
RAPID_RATE_MOVE = "G0[X][Y][Z]"
RETRACT_MOVE = "G0[Z]"
FEED_RATE_MOVE = "G1[X][Y][Z][F]"
END = "M30"
)post";

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

// A file layer whose writes fail after the first few, as on a full disk.
class FailingFile : public bv::ReplacingFile {
public:
    bool Write(const void* data, std::size_t size) override
    {
        if (++writes > 3) {
            MarkFailed();
            return false;
        }
        return bv::ReplacingFile::Write(data, size);
    }
    int writes = 0;
};

class FailingPostOutput : public CPostOutput {
public:
    using CPostOutput::CPostOutput;

protected:
    std::unique_ptr<bv::ReplacingFile> CreateFile() override { return std::make_unique<FailingFile>(); }
};

class InspectSave : public InspectTest {
protected:
    void SetUp() override
    {
        InspectTest::SetUp();
        posts = (folder.path() / "Posts");
        std::filesystem::create_directories(posts);
        std::ofstream(posts / "test.con") << kTestPost;
        services.postsFolder = Wide(posts) + L"/";
    }
    std::shared_ptr<TestOp3D> AddOp(int setup, const char* comment)
    {
        auto op = MovesOp(LineMoves(Pointf(0, 0, 0), Pointf(10, 0, -1)), ToWide(comment));
        op->comment = comment;
        Setup(setup).AddOp(op);
        return op;
    }
    // Everything in the output folder but the definitions.
    std::vector<std::string> OutputFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::wstring Target(const char* name) const { return Wide(folder.path() / name); }

    TempDir folder;
    std::filesystem::path posts;
};

TEST_F(InspectSave, AMissingPostFolderIsSaidAndNothingIsAsked)
{
    AddOp(0, "OpA");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    services.postsFolder = Target("nowhere") + L"/";
    platform().shown.clear();
    Inspect().OnSave();
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Cannot open post processor directory " + services.postsFolder);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_TRUE(saveDialog.requests.empty());
}

TEST_F(InspectSave, OnePromptPerSetupSharingHomeAndCancellingTheFirstStillOffersTheSecond)
{
    LoadBox(true);
    job().SetRetractHeight(5.0);
    AddOp(0, "TopA");
    auto hidden = AddOp(0, "TopHidden");
    auto disabled = AddOp(0, "TopDisabled");
    disabled->SetEnabled(false);
    AddOp(1, "BottomA");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    hidden->SetSelected(false);

    saveDialog.answers = {{Target("top.nc")}, {Target("bottom.nc")}};
    Inspect().OnSave();
    ASSERT_EQ(saveDialog.requests.size(), 2u);
    EXPECT_EQ(saveDialog.requests[0].message, L"Top Setup");
    EXPECT_EQ(saveDialog.requests[1].message, L"Bottom Setup");
    const std::string top = ReadAll((folder.path() / "top.nc").string());
    const std::string bottom = ReadAll((folder.path() / "bottom.nc").string());
    const Point home = SaveHomePosition(job());
    EXPECT_NEAR(home.z, job().GetSafeZ(Setup(0).GetProgramZero()), 1e-12);
    const std::string homeLine = fmt::format("HOMEXH0.000YH0.000ZH{:.3f}", home.z);
    for (const std::string* text : {&top, &bottom}) {
        EXPECT_NE(text->find(homeLine), std::string::npos) << *text;
        EXPECT_EQ(text->substr(text->size() - 4), "M30\n");
    }
    EXPECT_NE(top.find("(TopA)"), std::string::npos) << top;
    EXPECT_EQ(top.find("TopHidden"), std::string::npos);
    EXPECT_EQ(top.find("TopDisabled"), std::string::npos);
    EXPECT_NE(bottom.find("(BottomA)"), std::string::npos) << bottom;
    EXPECT_EQ(Displays(L"Writing Toolpath").size(), 2u);
    EXPECT_TRUE(platform().shown.empty());

    // Cancelling the first prompt: only the bottom file is written.
    std::filesystem::remove((folder.path() / "top.nc"));
    std::filesystem::remove((folder.path() / "bottom.nc"));
    saveDialog.requests.clear();
    saveDialog.answers = {{L""}, {Target("bottom.nc")}};
    Inspect().OnSave();
    EXPECT_EQ(saveDialog.requests.size(), 2u);
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"bottom.nc"});
}

TEST_F(InspectSave, ArcToleranceComesFromTheFirstOperationOfTheFirstSetup)
{
    LoadBox(true);
    EXPECT_NEAR(SaveArcTolerance(job()).GetValue(Dimension::kInch), 0.001, 1e-12);
    EXPECT_TRUE(SaveArcTolerance(job()).IsInch());
    auto bottom = AddOp(1, "Bottom");
    bottom->tolerance = Dimension::FromMM(0.2);
    EXPECT_TRUE(SaveArcTolerance(job()).IsInch());
    auto top = AddOp(0, "Top");
    top->tolerance = Dimension::FromMM(0.05);
    AddOp(0, "Second")->tolerance = Dimension::FromMM(0.5);
    EXPECT_NEAR(SaveArcTolerance(job()).GetMM(), 0.05, 1e-12);
}

TEST_F(InspectSave, ASetupWithoutOperationsFinishesAtOnce)
{
    LoadBox(true);
    AddOp(0, "TopA");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    saveDialog.answers = {{Target("top.nc")}, {Target("bottom.nc")}};
    Inspect().OnSave();  // would wait for ever if the poll only ended on a full fraction
    EXPECT_EQ(Displays(L"Writing Toolpath").size(), 2u);
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"bottom.nc", "top.nc"}));
}

// Cancel half-way, a write error and a failing writer: each leaves an existing
// file byte for byte as it was, no other file, and says the G-code was not saved.
TEST_F(InspectSave, AnUnfinishedWriteLeavesTheExistingFileAsItWas)
{
    auto gated = std::make_shared<GatedOp>();
    gated->moves = LineMoves(Pointf(0, 0, 0), Pointf(10, 0, -1));
    gated->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                          bv::progress&) { return true; };
    Setup(0).AddOp(gated);
    auto exhausting = std::make_shared<ExhaustingOp>();
    Setup(0).AddOp(exhausting);
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::string before = "G0 X1 (the user's earlier program)\n";
    std::ofstream((folder.path() / "part.nc")) << before;

    struct Case {
        const char* name;
        std::function<void()> arrange;
        const wchar_t* title;
        const wchar_t* extra;  // part of the message beyond the path
    };
    const std::vector<Case> cases = {
        {"cancel half-way",
         [&] {
             gated->armed = true;
             cancelAtUpdate = {2};
         },
         L"Warning", L""},
        {"write error",
         [&] {
             services.makeOutput = [](Dimension tolerance) {
                 return std::unique_ptr<CPostOutput>(new FailingPostOutput(tolerance));
             };
         },
         L"Error", L""},
        {"failing writer", [&] { exhausting->failing = true; }, L"Error", L"memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gated->armed = false;
        gated->reachedGate = false;
        exhausting->failing = false;
        services.makeOutput = nullptr;
        cancelAtUpdate.clear();
        c.arrange();
        platform().shown.clear();
        saveDialog.answers = {{Target("part.nc")}};
        Inspect().OnSave();
        EXPECT_EQ(ReadAll((folder.path() / "part.nc").string()), before);
        EXPECT_EQ(OutputFiles(), std::vector<std::string>{"part.nc"});
        // The overwrite question comes first; then the one message.
        ASSERT_EQ(platform().shown.size(), 2u);
        EXPECT_TRUE(platform().shown[0].question);
        const ScriptedPlatform::Shown& said = platform().shown[1];
        EXPECT_EQ(said.title, c.title);
        EXPECT_NE(said.message.find(L"The G-code was not saved"), std::wstring::npos);
        EXPECT_NE(said.message.find(Target("part.nc")), std::wstring::npos);
        EXPECT_NE(said.message.find(c.extra), std::wstring::npos);
    }

    // Nothing in the way: the file is replaced.
    gated->armed = false;
    exhausting->failing = false;
    services.makeOutput = nullptr;
    saveDialog.answers = {{Target("part.nc")}};
    Inspect().OnSave();
    EXPECT_NE(ReadAll((folder.path() / "part.nc").string()), before);
}

TEST_F(InspectSave, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    AddOp(0, "OpA");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    saveDialog.answers = {{Target("part.nc")}};
    Inspect().OnSave();
    std::setlocale(LC_ALL, previous.c_str());
    const std::string text = ReadAll((folder.path() / "part.nc").string());
    EXPECT_NE(text.find("X10.000"), std::string::npos) << text;
    EXPECT_NE(text.find("Z-1.000"), std::string::npos) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << text;
}

// A file of a header and no cut is not passed off as a saved program: the
// user is asked first, and No leaves no file.
TEST_F(InspectSave, SavingGCodeThatCutsNothingAsksFirst)
{
    AddOp(0, "OpA");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    for (const auto& op : AllOps())
        op->SetSelected(false);  // every row unticked

    struct Case {
        bool answer;
        const char* file;
    } cases[] = {{false, "no.nc"}, {true, "yes.nc"}};
    for (const Case& c : cases) {
        platform().shown.clear();
        platform().answers = {c.answer};
        saveDialog.requests.clear();
        saveDialog.answers = {{Target(c.file)}};
        Inspect().OnSave();
        ASSERT_EQ(platform().shown.size(), 1u) << c.file;
        EXPECT_TRUE(platform().shown[0].question);
        EXPECT_EQ(platform().shown[0].title, L"Warning");
        EXPECT_NE(platform().shown[0].message.find(L"would cut nothing"), std::wstring::npos);
        // Enabled, so the list's ticks are what leaves them out, and the question says so.
        EXPECT_NE(platform().shown[0].message.find(L"unticked in the list"), std::wstring::npos);
        EXPECT_EQ(saveDialog.requests.size(), c.answer ? 1u : 0u) << c.file;
        EXPECT_EQ(std::filesystem::exists(folder.path() / c.file), c.answer) << c.file;
    }

    // The real question box: Enter answers no, and nothing is saved.
    platform().realQuestions = true;
    platform().shown.clear();
    ModalRecorder::Get().answers = {wxID_NO};
    saveDialog.requests.clear();
    Inspect().OnSave();
    platform().realQuestions = false;
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_TRUE(ModalRecorder::Get().shown[0].style & wxNO_DEFAULT);
    EXPECT_TRUE(saveDialog.requests.empty());

    // Disabled in the job, the operations are said to be so.
    for (const auto& op : AllOps())
        op->SetEnabled(false);
    platform().shown.clear();
    platform().answers = {false};
    Inspect().OnSave();
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_NE(platform().shown[0].message.find(L"No machine operations enabled"), std::wstring::npos);
    for (const auto& op : AllOps())
        op->SetEnabled(true);

    // Ticked again, the toolpath cuts and is saved without a question.
    for (const auto& op : AllOps())
        op->SetSelected(true);
    platform().shown.clear();
    saveDialog.answers = {{Target("cut.nc")}};
    Inspect().OnSave();
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "cut.nc"));
}

}  // namespace

namespace {

// The inspection's saves behind the toolkit's real progress window.
class InspectSaveGui : public InspectSave {
protected:
    void SetUp() override
    {
        InspectSave::SetUp();
        services.makeProgress = nullptr;
    }
    void TearDown() override
    {
        bv::BeforeTheLastAnswer() = nullptr;
        SetProgressWindowFactory(nullptr);
        InspectSave::TearDown();
    }
};

// A Cancel clicked on the real window at its last answer, as the new file is
// about to take the old one's place, keeps the old file; left alone, the
// window takes its Cancel away and says it is finishing while the old file is
// still there, and then the new one goes in.
TEST_F(InspectSaveGui, ACancelAtTheLastAnswerKeepsTheOldFileAndNoneIsOfferedPastIt)
{
    AddOp(0, "OpA");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::string before = "G0 X1 (the user's earlier program)\n";
    const std::string part = (folder.path() / "part.nc").string();
    std::ofstream(part) << before;

    int clicks = 0;
    bool taken = false;
    bv::BeforeTheLastAnswer() = [&] {
        if (wxGenericProgressDialog* dialog = ShownProgressDialog("Writing Toolpath"); dialog && clicks++ == 0)
            taken = ClickCancel(dialog);
    };
    platform().shown.clear();
    saveDialog.answers = {{Target("part.nc")}};
    Inspect().OnSave();
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_EQ(clicks, 1) << "the window was shown after the file had been written";
    EXPECT_TRUE(taken) << "its Cancel took the click";
    EXPECT_EQ(ReadAll(part), before);
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"part.nc"});
    ASSERT_EQ(platform().shown.size(), 2u);
    EXPECT_EQ(platform().shown[1].title, L"Warning");

    bool noted = false;
    bool cancelLive = true;
    std::wstring said;
    std::string bytesThen;
    SetProgressWindowFactory(WatchedProgressWindows([&](const std::wstring&, int) {
        WatchedProgressWindow::Watch watch;
        watch.finishing = [&] {
            wxGenericProgressDialog* dialog = ShownProgressDialog("Writing Toolpath");
            noted = dialog != nullptr;
            if (!dialog)
                return;
            cancelLive = dialog->FindWindow(wxID_CANCEL)->IsEnabled();
            said = dialog->GetMessage().ToStdWstring();
            bytesThen = ReadAll(part);
        };
        return watch;
    }));
    platform().shown.clear();
    saveDialog.answers = {{Target("part.nc")}};
    Inspect().OnSave();
    SetProgressWindowFactory(nullptr);
    ASSERT_TRUE(noted);
    EXPECT_FALSE(cancelLive) << "Cancel offered while the file went in";
    EXPECT_EQ(said, L"Finishing\u2026");
    EXPECT_EQ(bytesThen, before) << "the file was replaced while Cancel was offered";
    EXPECT_NE(ReadAll(part).find("M30"), std::string::npos);
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"part.nc"});
}

}  // namespace

// A value refused before calculating, or before the G-code is saved, is named
// with its range in the unit the user reads: a stock of 450 in, which the inch
// stock dialog refuses too, in inches; the same in millimetres for a user of
// millimetres.
TEST_F(InspectSave, ARefusedValueIsNamedInTheUsersUnit)
{
    AddOp(0, "TopA");
    const std::shared_ptr<CStock> stock = job().GetStock();
    for (const bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "mm" : "in");
        prefs.SetBool("DisplayMM", mm);
        job().SetStock(MakeRectStock(Point(0, 0, 0), Point(450 * 25.4, 40, 12)));
        platform().shown.clear();
        RunCommandJson("InspectToolpath");
        std::wstring said;
        for (const auto& shown : platform().shown)
            said += shown.message + L"\n";
        EXPECT_NE(said.find(mm ? L"Stock must be between '0.000' and '10000.000'"
                               : L"Stock must be between '0.0000' and '393.7000'"),
                  std::wstring::npos)
            << ToUtf8(said);
        if (Inspect().IsRunning())
            Inspect().Finish();
        job().SetStock(stock);
    }

    prefs.SetBool("DisplayMM", false);
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    job().SetRetractHeight(1e308);
    platform().shown.clear();
    Inspect().OnSave();
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message,
              L"The G-code was not saved:\nRetract Height must be above '0.0000' and at most '393.7000'");
    EXPECT_TRUE(OutputFiles().empty());
}
