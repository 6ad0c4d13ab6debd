// The machine list, the machine checks, the material, the default tools and the
// unit question, run by name with their dialogs scripted.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "Command.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"
#include "commands/ChoiceQuestion.h"
#include "commands/MachineChoice.h"
#include "commands/MachineConfigChecks.h"
#include "modal_hook.h"

namespace fs = std::filesystem;

namespace {

// One showing of the list: what it showed and how the test answers it.
struct ListPass {
    // A copy of the rows as the command built them for this showing, so a later showing can be
    // compared with it.
    std::vector<std::wstring> labels;
    // The highlight the command passed in, recorded before the scripted answer can move it.
    int row = -1;
};

// Stands in for both dialogs of the machine command. Each showing is recorded first and then
// answered from the front of its queue, so a test scripts the answers, runs the command once and
// reads the recordings afterwards.
class MachineCommandTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
        ForgetMachineList();
        // The row comes by reference and works both ways: the command passes the row to highlight,
        // and the answer writes back the row its button applies to.
        SetMachineListDialogs({[this](const std::vector<std::wstring>& labels, int& row) {
                                   passes.push_back({labels, row});
                                   // With no script left the showing counts as cancelled, so the
                                   // command ends instead of going round again. A test that cares
                                   // about extra showings has to check the number of passes.
                                   if (listAnswers.empty())
                                       return int(wxID_CANCEL);
                                   auto answer = listAnswers.front();
                                   listAnswers.pop_front();
                                   return answer(labels, row);
                               },
                               [this](MachineDefinition& machine, bool displayMM) {
                                   // Copied before the answer edits the machine, so the record
                                   // keeps the values and the uuid the configuration opened with.
                                   configShown.push_back({machine, displayMM});
                                   if (configAnswers.empty())
                                       return int(wxID_CANCEL);
                                   auto answer = configAnswers.front();
                                   configAnswers.pop_front();
                                   return answer(machine);
                               }});
    }
    void TearDown() override
    {
        // The two functions hold a pointer to this fixture, so they have to be taken out before it
        // is destroyed.
        SetMachineListDialogs({});
        // Drops the machines this test left in memory, which would otherwise still be listed in
        // the next test.
        ForgetMachineList();
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }

    // The controller keeps the list from its first reading, and each test has
    // its own home folder: deleting a uuid that names nothing makes it read again.
    static void ForgetMachineList() { CBrenvik::GetInstance().DeleteMachine(""); }
    static fs::path Folder() { return fs::path(ToUtf8(GetMachinesDir())); }
    // The directory iterator throws when the folder does not exist, so this can be asked only once
    // the folder is there.
    static std::vector<std::string> FilesInFolder()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        // A directory is walked in no particular order; sorting lets the result be compared with a
        // written-out list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static void WriteMachineFile(const std::string& name, const std::string& text)
    {
        fs::create_directories(Folder());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and complete before the controller reads it.
        std::ofstream(Folder() / name, std::ios::binary) << text;
    }
    static std::string Compact(const MachineDefinition& machine)
    {
        std::string text;
        machine.ToJSON().Write(text);
        return text;
    }
    static std::string StoredUuid() { return CBrenvik::GetInstance().GetCurrentMachineUuid(); }

    using ListAnswer = std::function<int(const std::vector<std::wstring>&, int&)>;
    // Scripts one press in the list. Answer(wxID_OK, 5) moves the highlight to row 5 and presses
    // OK; without a row the highlight stays where the command put it.
    static ListAnswer Answer(int result, int row = -1)
    {
        return [result, row](const std::vector<std::wstring>&, int& highlighted) {
            if (row >= 0)
                highlighted = row;
            return result;
        };
    }
    // Presses a button on the last row. A test that has added a single machine of its own finds it
    // there: 18 labels give row 17, right after the 17 presets.
    static ListAnswer AnswerAtLast(int result)
    {
        return [result](const std::vector<std::wstring>& labels, int& highlighted) {
            highlighted = static_cast<int>(labels.size()) - 1;
            return result;
        };
    }

    // Consumed from the front, one for each showing of the list; assigning a new queue scripts the
    // next run of the command.
    std::deque<ListAnswer> listAnswers;
    std::deque<std::function<int(MachineDefinition&)>> configAnswers;
    std::vector<ListPass> passes;
    struct ConfigShown {
        MachineDefinition machine;
        bool displayMM;
    };
    std::vector<ConfigShown> configShown;
};

// Labels and highlighting are checked as plain functions here, without running the command.
TEST_F(MachineCommandTest, LabelsAndTheHighlightedRowFollowTheListAndTheStoredUuid)
{
    MachineDefinition acme;
    acme.machineCompany = "Acme";
    acme.machineName = "Mill";
    MachineDefinition plain;
    plain.machineName = "*Starred";
    MachineDefinition twin = acme;  // a second entry with the same uuid
    twin.machineName = "Twin";
    const auto& presets = MachineDefinition::GetPresets();
    // The other tests count on this number: presets take rows 0 to 16, so the first machine of the
    // user's own is row 17.
    ASSERT_EQ(presets.size(), 17u);
    // A preset is marked with a star, and company and name are joined by a dash.
    EXPECT_EQ(MachineLabel(presets[0]), L"*" + ToWide(presets[0].machineCompany) + L" - " + ToWide(presets[0].machineName));
    EXPECT_EQ(MachineLabel(acme), L"Acme - Mill");
    // A new machine has a name but no company, so the label is the name alone, without the dash.
    EXPECT_EQ(MachineLabel(MachineDefinition()), L"NEW MACHINE");
    // The star here belongs to the name itself; the label adds none to a machine that is not a
    // preset.
    EXPECT_EQ(MachineLabel(plain), L"*Starred");

    // The rows become 0 to 16 for the presets, 17 for acme, 18 for plain and 19 for twin.
    std::vector<MachineDefinition> list(presets.begin(), presets.end());
    list.push_back(acme);
    list.push_back(plain);
    list.push_back(twin);
    const struct {
        std::string uuid;
        // An empty or unknown uuid falls back to row 0. The uuid shared by rows 17 and 19 gives
        // 19: the last entry with it wins.
        int row;
    } cases[] = {{"", 0}, {"no such machine", 0}, {presets[3].uuid, 3}, {plain.uuid, 18}, {acme.uuid, 19}};
    for (const auto& c : cases)
        EXPECT_EQ(HighlightedMachineRow(list, c.uuid), c.row) << c.uuid;
}

// Add opens the configuration, and OK there leads back to the list, so one run of the command
// shows the list twice.
TEST_F(MachineCommandTest, AddingWritesTheFileMakesItCurrentAndHighlightsIt)
{
    listAnswers = {Answer(wxID_ADD), Answer(wxID_CANCEL)};
    configAnswers = {[](MachineDefinition&) { return int(wxID_OK); }};
    // Set so that the unit handed to the configuration can be seen to come from this preference.
    prefs.SetBool("DisplayMM", false);
    ASSERT_TRUE(RunCommandJson("selectmachine"));

    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].labels.size(), 17u);
    EXPECT_EQ(passes[0].row, 0);
    ASSERT_EQ(configShown.size(), 1u);
    EXPECT_FALSE(configShown[0].displayMM);
    EXPECT_EQ(configShown[0].machine.machineName, "NEW MACHINE");
    ASSERT_EQ(passes[1].labels.size(), 18u);
    EXPECT_EQ(passes[1].labels.back(), L"NEW MACHINE");
    // The new machine is appended after the 17 presets and is highlighted because its uuid is now
    // the stored one.
    EXPECT_EQ(passes[1].row, 17);

    // Taken from the record made before the dialog was answered: the uuid is given before the
    // configuration opens, and the store and the file name must both carry that same one.
    const std::string uuid = configShown[0].machine.uuid;
    EXPECT_TRUE(IsMachineUuid(uuid));
    EXPECT_EQ(StoredUuid(), uuid);
    ASSERT_EQ(FilesInFolder(), std::vector<std::string>{uuid + ".js"});
    std::ifstream file(Folder() / (uuid + ".js"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file is written compactly, with no line breaks, tabs or blanks after colons and commas.
    // The default name holds a single blank between two words, so it does not trip this search.
    for (const char* loose : {"\n", ": ", ", ", "\t"})
        EXPECT_EQ(text.find(loose), std::string::npos) << text;
    json_value value;
    ASSERT_TRUE(value.Parse(text));
    // Whole values count too: a power of 750 has to be written so that it parses as a double,
    // because the reader turns away a machine whose x is an integer.
    for (const char* key : {"maxToolDiameter", "maxFeedrate", "x", "y", "z", "spindlePowerWatts"})
        EXPECT_TRUE(value.Get(key).IsDouble()) << key;
    for (const char* key : {"maxRPM", "minRPM", "roundRPM"})
        EXPECT_TRUE(value.Get(key).IsInt()) << key;
    for (const char* key : {"machineCompany", "machineName", "uuid"})
        EXPECT_TRUE(value.Get(key).IsString()) << key;
    // Six doubles, three integers and three strings make twelve, so the file holds no member
    // beyond those checked above.
    EXPECT_EQ(value.MemberCount(), 12);
    EXPECT_FALSE(FindCommand("selectmachine")->IsRunning());
}

// Add and Edit are both broken off in the configuration, and each time the list comes back.
TEST_F(MachineCommandTest, CancelInTheConfigurationChangesNothingAndReturnsToTheList)
{
    const std::string before = StoredUuid();
    listAnswers = {Answer(wxID_ADD), Answer(wxID_EDIT, 2), Answer(wxID_CANCEL)};
    // The name is changed before Cancel is returned. The command hands over a reference, so it
    // must not let the edited machine reach the list or the disk.
    configAnswers = {[](MachineDefinition& m) {
                         m.machineName = "Dropped";
                         return int(wxID_CANCEL);
                     },
                     [](MachineDefinition&) { return int(wxID_CANCEL); }};
    ASSERT_TRUE(RunCommandJson("selectmachine"));
    EXPECT_EQ(passes.size(), 3u);
    // Equal labels show that the dropped name did not get into the list in memory; the folder and
    // the stored uuid are checked separately.
    EXPECT_EQ(passes[2].labels, passes[0].labels);
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_EQ(StoredUuid(), before);
}

// The same machine is edited and then deleted in two runs of the command, the second starting from
// what the first one left.
TEST_F(MachineCommandTest, EditingKeepsOneEntryAndItsFileDeletingRemovesBoth)
{
    MachineDefinition mine;
    mine.machineCompany = "Shop";
    mine.machineName = "Old";
    CBrenvik::GetInstance().AddMachine(mine);
    // Makes the controller read the machine back from its file, so the command edits an entry that
    // came from the disk.
    ForgetMachineList();

    listAnswers = {AnswerAtLast(wxID_EDIT), Answer(wxID_CANCEL)};
    configAnswers = {[](MachineDefinition& m) {
        m.machineName = "Renamed";
        m.x = 812.8;
        return int(wxID_OK);
    }};
    ASSERT_TRUE(RunCommandJson("selectmachine"));
    ASSERT_EQ(passes.size(), 2u);
    // The uuid survives the file and the edit, and it is what ties the list entry, the file name
    // and the stored choice together.
    EXPECT_EQ(configShown.at(0).machine.uuid, mine.uuid);
    EXPECT_EQ(passes[1].labels.size(), 18u);
    EXPECT_EQ(passes[1].labels.back(), L"Shop - Renamed");
    // The renamed machine takes the place of the old entry. A count of 18 alone would not show
    // which of the two labels was kept.
    EXPECT_EQ(std::count(passes[1].labels.begin(), passes[1].labels.end(), L"Shop - Old"), 0);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{mine.uuid + ".js"});
    EXPECT_EQ(StoredUuid(), mine.uuid);
    EXPECT_EQ(CBrenvik::GetInstance().GetCurrentMachine().x, 812.8);

    // Only the recordings are cleared, so the indexes start at 0 again; the controller keeps its
    // machines between the two runs.
    passes.clear();
    listAnswers = {AnswerAtLast(wxID_DELETE), Answer(wxID_CANCEL)};
    ASSERT_TRUE(RunCommandJson("selectmachine"));
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1].labels.size(), 17u);
    EXPECT_TRUE(FilesInFolder().empty());
    // The stored uuid now names nothing: the first row is highlighted.
    EXPECT_EQ(passes[1].row, 0);
}

// No Cancel is scripted after OK, and a single pass shows that the command did not bring the list
// up again.
TEST_F(MachineCommandTest, SelectingARowMakesItCurrentAndEndsTheCommand)
{
    listAnswers = {Answer(wxID_OK, 5)};
    ASSERT_TRUE(RunCommandJson("selectmachine"));
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_EQ(StoredUuid(), MachineDefinition::GetPresets()[5].uuid);
}

// Unusable files are passed over one by one: the rest of the folder is still listed, and nothing
// is reported for them here.
TEST_F(MachineCommandTest, OnlyFilesHoldingAUsableMachineAreListed)
{
    MachineDefinition good;
    good.machineName = "Good";
    WriteMachineFile(good.uuid + ".js", Compact(good));
    MachineDefinition likePreset;
    likePreset.uuid = MachineDefinition::GetPresets()[0].uuid;
    likePreset.machineName = "Shadow";
    // The file name need not match the uuid inside. This machine also shares its uuid with the
    // first preset, and that does not keep it off the list.
    WriteMachineFile("shadow.js", Compact(likePreset));

    // Each hostile file is the good one with one thing changed.
    auto variant = [&](const std::function<void(json_value&)>& change) {
        // Each variant starts from a new machine with a uuid of its own, so it cannot be dropped
        // as a double of another. It also keeps the default name, which would show up among the
        // names below if it were listed.
        MachineDefinition other;
        json_value value = other.ToJSON();
        change(value);
        std::string text;
        value.Write(text);
        return text;
    };
    // The cases cover a missing member, a number of the wrong type, a uuid that is a path, values
    // out of range, text that is not JSON and a number too large for a double.
    const std::pair<const char*, std::string> hostile[] = {
        {"no-round.js", variant([](json_value& v) { v.RemoveMember("roundRPM"); })},
        {"fraction.js", variant([](json_value& v) { v["minRPM"].SetDouble(10000.5); })},
        {"integer-x.js", variant([](json_value& v) { v["x"].SetInt(400); })},
        {"outside.js", variant([](json_value& v) { v["uuid"].SetString("../outside"); })},
        {"round-zero.js", variant([](json_value& v) { v["roundRPM"].SetInt(0); })},
        {"negative.js", variant([](json_value& v) { v["y"].SetDouble(-406.4); })},
        {"upside-down.js", variant([](json_value& v) {
             // Both speeds lie within their own ranges; only their order is wrong.
             v["minRPM"].SetInt(20000);
             v["maxRPM"].SetInt(12000);
         })},
        {"not-json.js", "this is no machine"},
        {"infinite.js", [&] {
             // 76.25 has an exact binary value, so it is written with just these digits and can be
             // found and replaced. Were it not found, the text would stay a usable machine and the
             // count of 19 below would fail.
             std::string text = variant([](json_value& v) { v["z"].SetDouble(76.25); });
             const std::size_t at = text.find("76.25");
             return at == std::string::npos ? text : text.replace(at, 5, "1e999");
         }()},
    };
    for (const auto& [name, text] : hostile)
        WriteMachineFile(name, text);
    // A folder with a matching extension must not be taken for a machine file.
    fs::create_directories(Folder() / "sub.js");

    // The controller keeps its first reading, so the files have to be in place before this call.
    const std::vector<MachineDefinition> machines = CBrenvik::GetInstance().GetMachines();
    // The 17 presets, Good and Shadow.
    ASSERT_EQ(machines.size(), 19u);
    std::vector<std::string> names;
    for (std::size_t i = 17; i < machines.size(); ++i)
        names.push_back(machines[i].machineName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Good", "Shadow"}));
    // A stored preset uuid highlights the last entry with it, while the
    // machine in use is the first, the preset.
    EXPECT_EQ(machines[18].machineName, "Shadow");
    EXPECT_EQ(HighlightedMachineRow(machines, likePreset.uuid), 18);
    prefs.SetString("MachineDefinitionUuid", ToWide(likePreset.uuid));
    EXPECT_EQ(CBrenvik::GetInstance().GetCurrentMachine().machineName, machines[0].machineName);
}

// The command is run twice, first with the folder blocked and then with the way clear.
TEST_F(MachineCommandTest, AMachinesFolderThatCannotBeMadeEndsTheCommandWithAnError)
{
    const fs::path folder = Folder().parent_path();  // without the trailing separator
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    // An ordinary file under the folder's own name makes creating the folder fail.
    std::ofstream(folder) << "a file where the folder was";
    // Not used by the first run, which fails before the list is shown. It stays in the queue and
    // answers the second run.
    listAnswers = {Answer(wxID_OK, 0)};
    EXPECT_FALSE(RunCommandJson("selectmachine"));
    EXPECT_TRUE(passes.empty());
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(L"machines"), std::wstring::npos);
    // The failing way out has to clear the running state as well; the command is started again
    // just below.
    EXPECT_FALSE(FindCommand("selectmachine")->IsRunning());
    fs::remove(folder);
    EXPECT_TRUE(RunCommandJson("selectmachine"));
    EXPECT_EQ(passes.size(), 1u);
}

// The dialog's eight checks in their order, then the speed order.
TEST(MachineConfigChecks, TheFirstRefusedValueIsReportedInTheUnitShown)
{
    using F = MachineField;
    // One change to a default machine and what the check must say about it. An empty field means
    // the values are accepted; the unit flag chooses the ranges as well as the wording.
    struct Case {
        const char* what;
        bool mm;
        std::function<void(MachineDefinition&)> change;
        std::optional<F> field;
        std::wstring message;
    };
    // Power is cut to whole watts before it is compared: 0.5 becomes 0 and is refused, 11250.9
    // becomes 11250 and passes. The two units have their own limits: a feed of 25400 mm/min is
    // over 25000 in millimetres, yet is accepted in inches, where it reads 1000 in/min.
    const Case cases[] = {
        {"defaults", true, [](MachineDefinition&) {}, std::nullopt, L""},
        {"power cut to 0", true, [](MachineDefinition& m) { m.spindlePowerWatts = 0.5; }, F::Power,
         L"Spindle Power must be between '1' and '11250'"},
        {"power 11250.9", true, [](MachineDefinition& m) { m.spindlePowerWatts = 11250.9; }, std::nullopt, L""},
        {"min rpm 99", true, [](MachineDefinition& m) { m.minRPM = 99; }, F::MinRPM,
         L"Minimum RPM must be between '100' and '50000'"},
        {"min rpm 100 and 50000", true,
         [](MachineDefinition& m) {
             m.minRPM = 100;
             m.maxRPM = 50000;
         },
         std::nullopt, L""},
        {"max rpm", true, [](MachineDefinition& m) { m.maxRPM = 150001; }, F::MaxRPM,
         L"Maximum RPM must be between '100' and '150000'"},
        {"rounding", true, [](MachineDefinition& m) { m.roundRPM = 0; }, F::RoundRPM,
         L"RPM Rounding must be between '1' and '5000'"},
        {"feed in mm", true, [](MachineDefinition& m) { m.maxFeedrate = 25400; }, F::Feedrate,
         L"Feedrate must be between '10.000' and '25000.000'"},
        {"feed 1000 in/min", false, [](MachineDefinition& m) { m.maxFeedrate = 25400; }, std::nullopt, L""},
        // In inches as far as the 10,000 mm a job keeps, and no farther.
        {"x 393.7 in", false, [](MachineDefinition& m) { m.x = 393.7 * 25.4; }, std::nullopt, L""},
        {"x 450 in", false, [](MachineDefinition& m) { m.x = 450 * 25.4; }, F::XTravel,
         L"X Travel must be between '1.0000' and '393.7000'"},
        {"y", true, [](MachineDefinition& m) { m.y = 9.99; }, F::YTravel,
         L"Y Travel must be between '10.000' and '10000.000'"},
        {"z", true, [](MachineDefinition& m) { m.z = 10000.5; }, F::ZTravel,
         L"Z Travel must be between '10.000' and '10000.000'"},
        {"only the first", true,
         [](MachineDefinition& m) {
             // Three values are out of range, and the minimum speed is reported because it is
             // checked before the other two, whatever order they were set in.
             m.maxRPM = 1;
             m.z = -1;
             m.minRPM = 5;
         },
         F::MinRPM, L"Minimum RPM must be between '100' and '50000'"},
        {"min above max", true,
         [](MachineDefinition& m) {
             // Each speed is within its own range, so the checks of single values pass and only
             // the comparison at the end refuses them. It is reported on the minimum.
             m.minRPM = 24000;
             m.maxRPM = 12000;
         },
         F::MinRPM, L"Minimum RPM must not be greater than Maximum RPM"},
        {"empty name", true, [](MachineDefinition& m) { m.machineName.clear(); }, std::nullopt, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineDefinition machine;
        c.change(machine);
        const auto problem = CheckMachineValues(machine, c.mm);
        // Stops here when only one side has a value, so both optionals can be read below.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (!problem)
            continue;
        EXPECT_EQ(problem->field, static_cast<int>(*c.field));
        EXPECT_EQ(problem->message, c.message);
    }
}

// ---------------------------------------------------------------------------

class ChoiceCommandTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        // Stands in for the choice dialog: it records the question and returns the chosen row, or
        // -1 for Cancel, which is also the answer once the script is used up.
        SetChoiceRunner([this](const ChoiceQuestion& question) {
            asked.push_back(question);
            if (answers.empty())
                return -1;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture and has to go before the fixture does.
        SetChoiceRunner({});
        AppTest::TearDown();
    }

    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static std::wstring StoredMaterial(const CPreferences& store)
    {
        std::wstring text;
        store.GetString("Material", text);
        return text;
    }

    std::vector<ChoiceQuestion> asked;
    std::deque<int> answers;
};

// The question is asked three times: cancelled, answered, and cancelled again with a material the
// table does not know.
TEST_F(ChoiceCommandTest, AChosenMaterialReachesTheDocumentAndTheStoreCancelKeepsBoth)
{
    const auto& table = CBrenvik::GetInstance().GetMaterials();
    ASSERT_EQ(table.size(), 13u);
    doc().SetMaterial(table[6]);  // "Plastic - HDPE"
    prefs.SetString("Material", L"Plastic - HDPE");
    // The job is written out as text before and after, to show that choosing a material changes
    // nothing in the job itself.
    std::string jobBefore;
    doc().GetJob()->ToJSON().Write(jobBefore);

    EXPECT_TRUE(RunCommandJson("selectmaterial"));  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, L"Select Material");
    EXPECT_EQ(asked[0].message, L"");
    ASSERT_EQ(asked[0].choices.size(), 13u);
    EXPECT_EQ(asked[0].choices.front(), L"Wood - Hard");
    EXPECT_EQ(asked[0].choices.back(), L"Metal - Brass");
    // The row of the current material in the table, so confirming at once would keep it.
    EXPECT_EQ(asked[0].initial, 6);
    EXPECT_EQ(doc().GetMaterial().desc, "Plastic - HDPE");
    EXPECT_EQ(StoredMaterial(prefs), L"Plastic - HDPE");

    answers = {12};
    EXPECT_TRUE(RunCommandJson("selectmaterial"));
    EXPECT_EQ(doc().GetMaterial().desc, "Metal - Brass");
    EXPECT_EQ(StoredMaterial(prefs), L"Metal - Brass");
    std::string jobAfter;
    doc().GetJob()->ToJSON().Write(jobAfter);
    EXPECT_EQ(jobAfter, jobBefore);

    // A material from a job file that the table does not hold highlights the first row.
    MaterialDefinition foreign = table[3];
    // Only the description differs from row 3, and row 3 is still not highlighted: the rest of the
    // copied material does not count as a match.
    foreign.desc = "Stone - Granite";
    doc().SetMaterial(foreign);
    EXPECT_TRUE(RunCommandJson("selectmaterial"));
    // The store still names the last row, Metal - Brass, from the choice above. Row 0 shows that
    // the highlight follows the document's material and not the store.
    EXPECT_EQ(asked.back().initial, 0);
    EXPECT_FALSE(FindCommand("selectmaterial")->IsRunning());
}

// Three runs share one store: cancelled, answered with inches, and then not asked at all.
TEST_F(ChoiceCommandTest, TheUnitQuestionIsAskedUntilItIsAnswered)
{
    // Cancel: nothing stored but the unanswered mark, so it comes again.
    EXPECT_TRUE(RunCommandJson("SetDefaultUnits"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, L"What units would you like to use?");
    EXPECT_EQ(asked[0].caption, L"Select Units");
    EXPECT_EQ(asked[0].choices, (std::vector<std::wstring>{L"MM", L"Inch"}));
    // Both start as the opposite of what is expected, so a read that writes nothing cannot pass.
    bool answered = true, mm = true;
    EXPECT_TRUE(prefs.GetBool("DID_SET_DEFAULT_UNITS", answered));
    EXPECT_FALSE(answered);
    // Cancelling must not settle on a unit by default.
    EXPECT_FALSE(prefs.HasKey("DisplayMM"));

    // Row 1 is Inch, which is stored as false under DisplayMM.
    answers = {1};
    EXPECT_TRUE(RunCommandJson("SetDefaultUnits"));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(prefs.GetBool("DisplayMM", mm));
    EXPECT_FALSE(mm);
    EXPECT_TRUE(prefs.GetBool("DID_SET_DEFAULT_UNITS", answered));
    EXPECT_TRUE(answered);

    // The mark is now true, so the command succeeds without asking and the count stays at 2.
    EXPECT_TRUE(RunCommandJson("SetDefaultUnits"));
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ChoiceCommandTest, MillimetresAreStoredWhenChosen)
{
    // A mark stored as false asks the question just as a missing one does.
    prefs.SetBool("DID_SET_DEFAULT_UNITS", false);
    answers = {0};
    EXPECT_TRUE(RunCommandJson("SetDefaultUnits"));
    bool mm = false;
    EXPECT_TRUE(prefs.GetBool("DisplayMM", mm));
    EXPECT_TRUE(mm);
}

// ---------------------------------------------------------------------------

class DefaultToolsTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        // The library belongs to the document of the one controller that the tests share, so it is
        // emptied before and after each of them.
        Library() = CToolLibrary();
    }
    void TearDown() override
    {
        Library() = CToolLibrary();
        AppTest::TearDown();
    }
    static CToolLibrary& Library() { return CBrenvik::GetInstance().GetDoc()->GetToolLibrary(); }
};

// The command runs three times on one library: into an empty one, after changes that do not count,
// and after one that does.
TEST_F(DefaultToolsTest, TheEightInchToolsAreAddedOnceAndAChangedOneAgain)
{
    // The program shows millimetres here, and the tools must still be made in inches.
    prefs.SetBool("DisplayMM", true);
    ASSERT_TRUE(RunCommandJson("add_default_tools"));
    // Listed in the order the tools are added. A corner radius of half the diameter, as 0.0625 on
    // 0.125, makes a ball end, and 0 a flat one. The sizes are exact in binary, so they are
    // compared without a tolerance.
    const struct {
        int number;
        double diameter, corner, flute, shaft, overall;
    } table[] = {
        {101, 0.125, 0.0625, 0.375, 0.125, 1.0},      {102, 0.125, 0, 0.375, 0.125, 1.0},
        {111, 0.0625, 0.03125, 0.125, 0.125, 1.0},    {112, 0.0625, 0, 0.125, 0.125, 1.0},
        {121, 0.03125, 0.015625, 0.0625, 0.125, 1.0}, {122, 0.03125, 0, 0.0625, 0.125, 1.0},
        {201, 0.25, 0, 0.75, 0.25, 1.5},              {202, 0.25, 0.125, 0.75, 0.25, 1.5},
    };
    ASSERT_EQ(Library().GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto tool = Library().GetTool(i);
        SCOPED_TRACE(table[i].number);
        EXPECT_EQ(tool->GetToolNumber(), table[i].number);
        EXPECT_EQ(tool->GetUnits(), Dimension::kInch);
        EXPECT_EQ(tool->GetDiameter(), table[i].diameter);
        EXPECT_EQ(tool->GetCornerRadius(), table[i].corner);
        EXPECT_EQ(tool->GetFluteLength(), table[i].flute);
        EXPECT_EQ(tool->GetShaftDiameter(), table[i].shaft);
        EXPECT_EQ(tool->GetOverallLength(), table[i].overall);
        EXPECT_EQ(tool->GetNumFlutes(), 2);
    }
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Default tools added.");
    EXPECT_EQ(platform().shown[0].title, L"Brenvik");

    // Differences IsSame does not look at: nothing added.
    Library().GetTool(0)->SetShaftDiameter(0.25);
    Library().GetTool(0)->SetRPM(12000);
    Library().GetTool(0)->SetDescription(L"my ball mill");
    Library().GetTool(0)->SetFeedrate(Dimension::FromInch(40));
    ASSERT_TRUE(RunCommandJson("add_default_tools"));
    EXPECT_EQ(Library().GetCount(), 8);
    // The message comes up even when nothing was added, so it tells nothing about the count.
    EXPECT_EQ(platform().shown.size(), 2u);
    EXPECT_EQ(platform().shown[1].message, L"Default tools added.");

    // Flute length does count. Tool 102 at 0.5 no longer matches the default of 0.375, so the
    // default is added as a ninth tool beside the changed one, and the library then holds number
    // 102 twice.
    Library().GetTool(1)->SetFluteLength(0.5);
    ASSERT_TRUE(RunCommandJson("add_default_tools"));
    ASSERT_EQ(Library().GetCount(), 9);
    EXPECT_EQ(Library().GetTool(8)->GetToolNumber(), 102);
    EXPECT_EQ(Library().GetTool(8)->GetFluteLength(), 0.375);
    EXPECT_FALSE(FindCommand("add_default_tools")->IsRunning());
}

}  // namespace
