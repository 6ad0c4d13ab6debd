// The Open command's dispatch by extension, its small services and the
// commands that refuse to run without a polygon model.

#include <gtest/gtest.h>

#include <filesystem>

#include "Brenvik.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/json.h"
#include "bv/str.h"
#include "commands/CMDOpen.h"
#include "commands/CMDReplaceGeometry.h"
#include "commands/FileDispatch.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/StlUnits.h"
#include "modal_hook.h"

namespace {

// Feeds file paths to the Open and ReplaceGeometry entry points and reads the outcome back from
// the controller's command queue, so no import runs and no file content is parsed. The extension
// picks the command's name, and the path travels with it as a JSON argument. Refusals are read
// from the recorded message boxes instead. The controller, its queue and its document outlive a
// single test, so the fixture empties the queue on both sides of each one.
class OpenDispatch : public AppTest {
protected:
    void SetUp() override
    {
        // Made first: making the controller installs its own preference store.
        CBrenvik::GetInstance();
        AppTest::SetUp();
        CBrenvik::GetInstance().ClearQueue();
        // With no geometry in the document, Append and ReplaceGeometry have to take their refusal
        // branch.
        CBrenvik::GetInstance().GetDoc()->SetGeometry(nullptr);
    }
    void TearDown() override
    {
        // Queued opens are dropped unrun: they name files in a TempDir local to the test body that
        // has already ended.
        CBrenvik::GetInstance().ClearQueue();
        AppTest::TearDown();
    }
    // One byte is enough, as queueing looks at the path and not at the content.
    static std::wstring Path(const TempDir& dir, const std::string& name) { return ToWide(dir.Write(name, "x")); }
};

TEST(OpenDispatchTable, ExtensionsPickTheirCommand)
{
    // Extensions come without their dot, and the mixed spellings (JPG, Bmp, STL) require a lookup
    // that ignores case.
    const std::pair<const wchar_t*, const char*> rows[] = {
        {L"png", "open_image_file"}, {L"JPG", "open_image_file"}, {L"jpeg", "open_image_file"},
        {L"Bmp", "open_image_file"}, {L"stl", "open_stl_file"},   {L"STL", "open_stl_file"},
        {L"bvf", "open_bvf_file"},   {L"bsf", "open_bsf_file"},   {L"dxf", "Extrude2D"},
        {L"svg", "Extrude2D"},       {L"step", "open_step_file"}, {L"stp", "open_step_file"},
    };
    for (const auto& [extension, command] : rows) {
        ASSERT_NE(ImportCommandForExtension(extension), nullptr) << ToUtf8(extension);
        EXPECT_STREQ(ImportCommandForExtension(extension), command);
    }
    // "stl2" and "st" are one letter longer and shorter than a known extension, so a prefix match
    // either way would fail here.
    for (const wchar_t* other : {L"tif", L"stl2", L"", L"st"})
        EXPECT_EQ(ImportCommandForExtension(other), nullptr) << ToUtf8(other);
}

TEST_F(OpenDispatch, QueuesTheCommandWithThePathUnchanged)
{
    TempDir dir;
    const std::wstring bracket = Path(dir, "Bracket.STL");
    EXPECT_TRUE(GetOpenCommand().OpenFile(bracket));
    EXPECT_TRUE(CCMDReplaceGeometry::OpenFile(bracket));
    const auto& queue = CBrenvik::GetInstance().GetQueue();
    ASSERT_EQ(queue.size(), 2u);
    for (const auto& [name, args] : queue) {
        EXPECT_EQ(name, "open_stl_file");
        std::wstring filename;
        EXPECT_TRUE(args.Get("filename").GetString(filename));
        EXPECT_EQ(filename, bracket);
    }
    // Entries keep call order: the first is the plain open, which carries no "replace" member at
    // all, the second the replacing one with it set to true.
    EXPECT_FALSE(queue[0].second.HasMember("replace"));
    bool replace = false;
    EXPECT_TRUE(queue[1].second.Get("replace").GetBool(replace));
    EXPECT_TRUE(replace);
    EXPECT_FALSE(GetOpenCommand().IsRunning());
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
}

// Without a main window the recent list is the stand-in's, which keeps each
// path once, in its plain spelling, whatever letters it holds.
TEST_F(OpenDispatch, TheStandInRecentListKeepsNamesBeyondAscii)
{
    ClearStandInRecentFiles();
    // "/./" drops out and "sub/.." cancels itself, so both spellings reduce to the same path and
    // leave one entry.
    for (const wchar_t* spelling : {L"/home/Jörg/図面/./pièce 1.stl", L"/home/Jörg/図面/sub/../pièce 1.stl"})
        FinishDocumentChange(spelling);
    EXPECT_EQ(GetStandInRecentFiles(), std::vector<std::wstring>{L"/home/Jörg/図面/pièce 1.stl"});
    ClearStandInRecentFiles();
}

TEST_F(OpenDispatch, RefusedPathsQueueNothing)
{
    TempDir dir;
    const std::wstring vanished = Path(dir, "gone.stl");
    // Path() has just created the file; removing it leaves a known extension with nothing behind
    // it.
    std::filesystem::remove(ToUtf8(vanished));
    // A folder with a known extension exists on disk, so a bare existence check would let it
    // through.
    std::filesystem::create_directory(dir / "folder.stl");
    for (const std::wstring& silent : {Path(dir, "scan.tif"), vanished, ToWide(dir / "folder.stl"), std::wstring()}) {
        EXPECT_FALSE(GetOpenCommand().OpenFile(silent)) << ToUtf8(silent);
        EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << ToUtf8(silent);
    }
    // Comes after the silent paths, because this refusal records a message and their checks need
    // an empty record.
    EXPECT_FALSE(GetOpenCommand().OpenFile(Path(dir, "noextension")));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"No Extension - Cannot determine type");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 0u);
}

TEST_F(OpenDispatch, AppendAndReplaceNeedAPolygonModel)
{
    EXPECT_FALSE(RunCommandJson("Append"));
    EXPECT_FALSE(RunCommandJson("ReplaceGeometry"));
    const auto& shown = ModalRecorder::Get().shown;
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.message, L"There is no polygon geometry loaded.  Please load a file first.");
        EXPECT_EQ(box.caption, L"Error");
    }
    EXPECT_EQ(CountRunningCommands(false), 0);
}

TEST_F(OpenDispatch, RetractHeightFromThePreference)
{
    EXPECT_EQ(GetRetractHeight(), Dimension::FromInch(0.1));
    prefs.SetString("RetractHeight", L"5 mm");
    EXPECT_EQ(GetRetractHeight(), Dimension::FromMM(5));
    // The length keeps the unit it was written in.
    EXPECT_FALSE(GetRetractHeight().IsInch());
    // Text that does not parse gives the 0.1 inch default again, not zero or the earlier 5 mm.
    prefs.SetString("RetractHeight", L"no length");
    EXPECT_EQ(GetRetractHeight(), Dimension::FromInch(0.1));
}

TEST(OpenPrompt, FilterListsEveryTypeInItsOrder)
{
    EXPECT_EQ(OpenCommandWildcard(),
              L"All Brenvik Files|*.bmp;*.jpg;*.jpeg;*.png;*.stl;*.step;*.dxf;*.svg;*.bvf|STEP Files |*.step;*.stp"
              L"|Brenvik Files |*.bvf;*.bsf|3D Files |*.stl|2D Files |*.svg;*.dxf|Image Files |*.bmp;*.jpg;*.png;");
}

TEST(StlUnitQuestion, ExtentsInTheInterfaceUnit)
{
    const Point box(1, 2, 3);
    // File numbers have no unit, so each choice shows the size under one reading: 2 read as inches
    // is 2 x 25.4 = 50.80 mm.
    EXPECT_EQ(StlUnitChoices(box, true),
              (std::vector<std::wstring>{L"File is MM: (1.00, 2.00, 3.00 mm)", L"File is Inch: (25.40, 50.80, 76.20 mm)"}));
    // The other way round, 3 read as millimetres is 3 / 25.4 = 0.118, shown as 0.12 in.
    EXPECT_EQ(StlUnitChoices(box, false),
              (std::vector<std::wstring>{L"File is MM: (0.04, 0.08, 0.12 in)", L"File is Inch: (1.00, 2.00, 3.00 in)"}));
}

}  // namespace
