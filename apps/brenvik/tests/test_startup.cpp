// Process start-up without windows: the application folder of a program path,
// the choice of the language folder, the self-check step, the log, the crash
// note's header, and the registrations start-up makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "AppFolders.h"
#include "BrenvikAppChecks.h"
#include "BrenvikAppDir.h"
#include "BrenvikAppLanguage.h"
#include "BrenvikAppLog.h"
#include "CommandTable.h"
#include "Registrations.h"
#include "StartupSelfChecks.h"
#include "bv/dimension.h"
#include "bv/selftest.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "file_bytes.h"

namespace {

// Works on its own copy of the text, so the caller's name stays as it was; the registration tests
// use it to look names up in another letter case.
std::string Upper(std::string text)
{
    // A plain char may be negative, and toupper is undefined for negative values other than EOF,
    // hence the cast to unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST(Startup, ApplicationFolderDropsABuildFolderNameAtTheEndOnly)
{
    // For "/root/x/MyDebug/prog" the program name goes first, then the ending "Debug", which
    // leaves "/root/x/My/". A program path without a slash has no folder and gives an empty text.
    const struct {
        const wchar_t* program;
        const wchar_t* folder;
    } cases[] = {
        {L"/root/x/Debug/prog", L"/root/x/"},
        {L"/root/x/MyDebug/prog", L"/root/x/My/"},  // the end of the text, not a whole folder name
        {L"/root/x/debug/prog", L"/root/x/debug/"},  // letter case counts
        {L"/root/x/Release-NoOpt/prog", L"/root/x/"},
        {L"/root/x/Release-wx2.8.7/prog", L"/root/x/"},
        {L"/root/x/Release-wx2x8x7/prog", L"/root/x/Release-wx2x8x7/"},  // the points are points
        {L"/opt/brenvik/brenvik", L"/opt/brenvik/"},
        {L"/root/Debug/x/prog", L"/root/Debug/x/"},
        {L"prog", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppDirFromExecutable(c.program), c.folder) << ToUtf8(c.program);
}

TEST(Startup, TheFirstKnownLanguageFolderWithACatalogIsChosen)
{
    // Builds the "has a catalog" question from a list of names. The inner lambda holds the list by
    // value because it is used after the parameter is gone.
    const auto withCatalog = [](std::vector<std::string> names) {
        return [names](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    };
    // "xx" is no language even with a catalog; "fr" has none.
    EXPECT_EQ(ChooseLanguageFolder({"xx", "fr", "de"}, withCatalog({"xx", "de"})), "de");
    // Two qualify: the first listed wins.
    EXPECT_EQ(ChooseLanguageFolder({"fr", "de"}, withCatalog({"fr", "de"})), "fr");
    // The same catalogs with the folders listed the other way round: the order of the folder list
    // decides, not that of the catalogs.
    EXPECT_EQ(ChooseLanguageFolder({"de", "fr"}, withCatalog({"fr", "de"})), "de");
    // "xx" has a catalog but is no language and "fr" is a language without one, so nothing
    // qualifies and the answer is empty.
    EXPECT_EQ(ChooseLanguageFolder({"xx", "fr"}, withCatalog({"xx"})), "");
    EXPECT_EQ(ChooseLanguageFolder({}, withCatalog({"de"})), "");
}

// A registered check that fails one case or throws, after the shipped ones.
class FailingCheck : public bv::CTest {
public:
    // Keeps a reference to the caller's list, so that list must outlive the check.
    FailingCheck(const char* name, bool throws, std::vector<std::string>& ran) : CTest(name), throws_(throws), ran_(ran) {}
    bool Run() override
    {
        // Noted before either way of failing, so the list shows that the check was entered even
        // when it throws.
        ran_.push_back(GetName());
        if (throws_)
            throw std::runtime_error("bad unit");
        // The variable's name is part of the expected failure text "inches == 1.0"; renaming it
        // means changing the test below as well.
        const double inches = 2.0;
        BV_SELFCHECK(inches == 1.0);
        return true;
    }

private:
    bool throws_;
    // Shared by both checks of the test, so it also records the order in which they ran.
    std::vector<std::string>& ran_;
};

TEST(Startup, SelfChecksAllRunAndEveryFailureIsNamed)
{
    // Must come before the failing checks are made below, since constructing a check is enough to
    // have it run from then on.
    EXPECT_TRUE(RunStartupChecks().empty()) << "the shipped checks pass";
    std::vector<std::string> names;
    for (const bv::CTest* check : bv::CTest::Registered())
        names.push_back(check->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"tDimensionTest", "tDimensionTest Wide"}))
        << "registered by the one registration call, narrow first";
    EXPECT_TRUE(Dimension().IsMM()) << "lengths made after the checks are in millimetres";

    std::vector<std::string> ran;
    // Made before the throwing check, and the checks run in the order they were made, which the
    // expected list relies on.
    FailingCheck failing("failing", false, ran);
    FailingCheck throwing("throwing", true, ran);
    const std::vector<bv::CTestFailure> failed = RunStartupChecks();
    EXPECT_EQ(ran, (std::vector<std::string>{"failing", "throwing"}));
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].expression, "inches == 1.0");
    // The text is a heading and one line per failure, with no line break after the last. The line
    // number comes from the failure record, so moving the check within the file does not break the
    // test.
    EXPECT_EQ(StartupCheckFailureText(failed),
              "Brenvik cannot start: a built-in self-check failed:\n"
              "failing: inches == 1.0 failed at apps/brenvik/tests/test_startup.cpp:" +
                  std::to_string(failed[0].line) + "\nthrowing: threw: bad unit");

    // The post-processor check runs first, and its failure counts too.
    ran.clear();
    // Three failures: the one from the callable that returns false, then the two from the checks
    // still registered.
    const std::vector<bv::CTestFailure> postFailed = RunStartupChecks([] { return false; });
    ASSERT_EQ(postFailed.size(), 3u);
    EXPECT_EQ(postFailed[0].Describe(), "PostSelfCheck: returned false");
    // The list was cleared above, so two entries mean that the failed post-processor check did not
    // keep the others from running.
    EXPECT_EQ(ran.size(), 2u);
}

TEST(Startup, TheCrashNoteNamesTheBuildAndTheInstalledMemory)
{
    // The whole text has to match, and the amount must start with a digit from 1 to 9, so a memory
    // size of 0 fails.
    EXPECT_TRUE(std::regex_match(CrashNoteHeader(), std::regex("Brenvik crashed\\.\nBuild 55\nSystem Memory = [1-9][0-9]* MB\n")))
        << CrashNoteHeader();
}

TEST(Startup, TheLogIsTruncatedAndWrittenInItsPattern)
{
    const std::wstring userDir = GetUserDataDir();
    ASSERT_TRUE(CreateFolderIfMissing(userDir, 0700));
    // The name is appended directly, so the folder text has to end in a separator.
    const std::string path = ToUtf8(userDir) + kLogFileName;
    // The temporary stream closes at the end of the statement, so the old text is in the file
    // before the log opens it.
    std::ofstream(path) << "an earlier run\n";
    StartLog(userDir);
    spdlog::warn("second line");
    StopLog();
    spdlog::info("after the log is closed");  // must neither crash nor reach the file

    const std::string text = ReadAll(path);
    // The match covers the whole file: a remainder of the earlier run or the line logged after
    // closing would make it fail. The first line expected is the one StartLog writes itself.
    EXPECT_TRUE(std::regex_match(text, std::regex("\\[\\d\\d:\\d\\d:\\d\\d\\] \\[ I \\] \\[thread \\d+\\] App::OnInit\\(\\) SPDLOG\n"
                                                  "\\[\\d\\d:\\d\\d:\\d\\d\\] \\[ W \\] \\[thread \\d+\\] second line\n")))
        << text;
}

TEST(Registrations, EveryRegisteredCommandIsItsTableRowInTableOrder)
{
    RegisterEverything();
    const std::span<const CommandRow> table = CommandTable();
    // The search for a command starts after the row of the one before it. After a match at row 21
    // it starts at row 22, so rows may be skipped but a command from row 5 would no longer be
    // found.
    std::size_t nextRow = 0;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        CCAMCommand* command = GetCommandAt(i);
        const std::string name = command->GetName();
        const auto row = std::find_if(table.begin() + static_cast<std::ptrdiff_t>(nextRow), table.end(),
                                      [&name](const CommandRow& r) { return name == r.name; });
        ASSERT_NE(row, table.end()) << name << " is outside the table or out of its order";
        nextRow = static_cast<std::size_t>(row - table.begin()) + 1;
        // Checked before the call below, because a row without a registered command has no object
        // function.
        ASSERT_NE(row->object, nullptr) << name << " is registered but not entered at its row";
        // Compares addresses: the row must give the very object that is registered, not another
        // one of the same name.
        EXPECT_EQ(&row->object(), command) << name;
        EXPECT_EQ(command->AllowWhileBusy(), row->allowWhileBusy) << name;
        EXPECT_EQ(command->EnabledFor3Axis(), row->enabledFor3Axis) << name;
        EXPECT_EQ(command->EnabledForFlip(), row->enabledForFlip) << name;
        EXPECT_EQ(command->EnabledForPolygonModel(), row->enabledForPolygonModel) << name;
        EXPECT_EQ(command->EnabledForRelief(), row->enabledForRelief) << name;
        EXPECT_FALSE(command->PreventsClose()) << name;
    }
    // A command entered at its row but refused by the registry (its name taken
    // by another in some letter case) would be missing here.
    for (const CommandRow& row : table) {
        if (row.object)
            EXPECT_EQ(FindCommand(Upper(row.name)), &row.object()) << row.name;
    }
}

TEST(Registrations, TheCommandTableHasSixtyDistinctNames)
{
    const std::span<const CommandRow> table = CommandTable();
    // Ends the test on a wrong size, so the indexed rows below exist.
    ASSERT_EQ(table.size(), 60u);
    EXPECT_STREQ(table.front().name, "add_default_tools");
    EXPECT_STREQ(table[21].name, "Open");
    EXPECT_STREQ(table.back().name, "waterline_finish_toolpath");
    std::vector<std::string> names;
    for (const CommandRow& row : table)
        names.push_back(Upper(row.name));
    // Sorting the upper-case names puts equal ones side by side, where adjacent_find can see them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "names must differ in more than letter case";
}

TEST(Registrations, OperationKindsAreFoundByTheirExactKey)
{
    RegisterEverything();
    const char* const keys[] = {"twod",     "drilling",      "face",          "compositefinish",
                                "parallelfinish", "pencil",  "stockEdgePrep", "parallelrough",
                                "contour",  "pocket",        "waterline"};
    for (const char* key : keys) {
        const auto op = CreateMachineOp(key);
        ASSERT_NE(op, nullptr) << key;
        EXPECT_STREQ(op->GetTypeKey(), key);
        // Each key holds at least one small letter, so its upper-case form is a different text and
        // must find nothing.
        EXPECT_EQ(CreateMachineOp(Upper(key)), nullptr) << key;
    }
    EXPECT_EQ(CreateMachineOp("DRILLING"), nullptr);
    // The one key with a capital inside is tried in small letters too, as upper case alone would
    // not cover that.
    EXPECT_EQ(CreateMachineOp("stockedgeprep"), nullptr);
}
