// The machine list: presets, the user's machine files, the chosen machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppFolders.h"
#include "Brenvik.h"
#include "MachineList.h"
#include "app_test_support.h"
#include "bv/json.h"
#include "bv/str.h"
#include "modal_hook.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string CompactJson(const MachineDefinition& machine)
{
    std::string text;
    machine.ToJSON().Write(text);
    return text;
}

MachineDefinition UserMachine(const std::string& name)
{
    MachineDefinition machine;
    machine.machineName = name;
    machine.x = 600.5;
    return machine;
}

class MachineListTest : public AppTest {
protected:
    MachineList List() { return MachineList([this] { return ToWide((dir.path() / "machines").string() + "/"); }); }
    fs::path Folder() const { return dir.path() / "machines"; }
    void WriteFile(const std::string& name, const std::string& text)
    {
        fs::create_directories(Folder());
        std::ofstream(Folder() / name, std::ios::binary) << text;
    }

    TempDir dir;
};

TEST_F(MachineListTest, AMissingFolderReadsAsTheFirstPresetAndIsMadeAgain)
{
    MachineList list = List();
    const auto& presets = MachineDefinition::GetPresets();
    ASSERT_FALSE(presets.empty());
    EXPECT_EQ(list.GetMachines().size(), presets.size());
    EXPECT_EQ(list.GetCurrent("").uuid, presets.front().uuid);
    EXPECT_EQ(list.GetCurrent("no such machine").uuid, presets.front().uuid);
    EXPECT_TRUE(fs::is_directory(Folder()));

    // The user data folder above it may be gone as well.
    const fs::path deeper = dir.path() / "user" / "machines";
    MachineList fresh([&] { return ToWide(deeper.string() + "/"); });
    EXPECT_EQ(fresh.GetCurrent("").uuid, presets.front().uuid);
    EXPECT_TRUE(fs::is_directory(deeper));
}

TEST_F(MachineListTest, ListsCompleteMachineFilesOfAnyNameAfterThePresets)
{
    const MachineDefinition complete = UserMachine("Bench mill");
    WriteFile("bench.json", CompactJson(complete));
    json_value partial = UserMachine("No rounding").ToJSON();
    partial.RemoveMember("roundRPM");
    std::string partialText;
    partial.Write(partialText);
    WriteFile("partial.js", partialText);
    MachineDefinition escaping = UserMachine("Elsewhere");
    escaping.uuid = "../elsewhere";
    WriteFile("escaping.js", CompactJson(escaping));
    WriteFile("junk", "not json");
    // A user file with a preset's uuid is a second entry; the preset stays first.
    MachineDefinition copy = MachineDefinition::GetPresets().front();
    copy.machineName = "My copy";
    WriteFile("copy.js", CompactJson(copy));

    MachineList list = List();
    const auto machines = list.GetMachines();
    const std::size_t presets = MachineDefinition::GetPresets().size();
    ASSERT_EQ(machines.size(), presets + 2);
    EXPECT_EQ(machines[presets].machineName, "Bench mill");
    EXPECT_EQ(machines[presets + 1].machineName, "My copy");
    EXPECT_EQ(list.GetCurrent(copy.uuid).machineName, MachineDefinition::GetPresets().front().machineName);
    EXPECT_EQ(list.GetCurrent(complete.uuid).x, 600.5);
}

TEST_F(MachineListTest, AnAddedMachineIsReadBackAfterARestartAndAnEditReplacesIt)
{
    MachineDefinition mine = UserMachine("Garage mill");
    {
        MachineList list = List();
        const std::size_t before = list.GetMachines().size();
        EXPECT_TRUE(list.Add(mine));
        mine.machineName = "Garage mill, new spindle";
        EXPECT_TRUE(list.Add(mine));
        EXPECT_EQ(list.GetMachines().size(), before + 1);
        EXPECT_EQ(list.GetCurrent(mine.uuid).machineName, "Garage mill, new spindle");
    }
    std::ifstream in(Folder() / (mine.uuid + ".js"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, CompactJson(mine));

    MachineList restarted = List();
    EXPECT_EQ(restarted.GetCurrent(mine.uuid).machineName, "Garage mill, new spindle");
    EXPECT_EQ(restarted.GetMachines().size(), MachineDefinition::GetPresets().size() + 1);
}

TEST_F(MachineListTest, DeletingRemovesOnlyTheFileTheMachineCameFrom)
{
    const MachineDefinition kept = UserMachine("Kept");
    const MachineDefinition gone = UserMachine("Gone");
    WriteFile("kept.json", CompactJson(kept));
    WriteFile("gone.json", CompactJson(gone));
    WriteFile("notes.txt", "keep me");

    MachineList list = List();
    ASSERT_EQ(list.GetCurrent(gone.uuid).machineName, "Gone");
    list.Delete(gone.uuid);
    EXPECT_FALSE(fs::exists(Folder() / "gone.json"));
    EXPECT_TRUE(fs::exists(Folder() / "kept.json"));
    EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));
    EXPECT_EQ(list.GetCurrent(gone.uuid).uuid, MachineDefinition::GetPresets().front().uuid);
    EXPECT_EQ(list.GetCurrent(kept.uuid).machineName, "Kept");

    // A preset has no file and stays listed.
    const std::string preset = MachineDefinition::GetPresets().front().uuid;
    list.Delete(preset);
    EXPECT_EQ(list.GetCurrent(preset).uuid, preset);
}

TEST_F(MachineListTest, AMachineThatCannotBeWrittenStaysListedForThisRun)
{
    // The folder's place is taken by a file, so nothing can be written there.
    std::ofstream(Folder()) << "in the way";
    MachineList list = List();
    const MachineDefinition mine = UserMachine("Unsaved");
    EXPECT_FALSE(list.Add(mine));
    EXPECT_EQ(list.GetCurrent(mine.uuid).machineName, "Unsaved");
}

// Through the controller, which keeps the choice in the preferences.
class ControllerMachines : public AppTest {
protected:
    void SetUp() override
    {
        // Made first, so that the test's store replaces the one it installs.
        CBrenvik::GetInstance();
        AppTest::SetUp();
    }
};

TEST_F(ControllerMachines, TheChosenMachineIsCurrentUntilItIsDeleted)
{
    CBrenvik& controller = CBrenvik::GetInstance();
    const MachineDefinition mine = UserMachine("Chosen");
    controller.AddMachine(mine);
    controller.SetCurrentMachine(mine.uuid);
    std::wstring stored;
    ASSERT_TRUE(prefs.GetString("MachineDefinitionUuid", stored));
    EXPECT_EQ(ToUtf8(stored), mine.uuid);
    EXPECT_EQ(controller.GetCurrentMachineUuid(), mine.uuid);
    EXPECT_EQ(controller.GetCurrentMachine().machineName, "Chosen");
    EXPECT_TRUE(fs::exists(ToUtf8(GetMachinesDir()) + mine.uuid + ".js"));

    controller.DeleteMachine(mine.uuid);
    EXPECT_FALSE(fs::exists(ToUtf8(GetMachinesDir()) + mine.uuid + ".js"));
    EXPECT_EQ(controller.GetCurrentMachine().uuid, MachineDefinition::GetPresets().front().uuid);
    for (const MachineDefinition& machine : controller.GetMachines())
        EXPECT_NE(machine.uuid, mine.uuid);
}

TEST_F(ControllerMachines, AFailedWriteIsReportedAsAnError)
{
    CBrenvik& controller = CBrenvik::GetInstance();
    std::wstring machines = GetMachinesDir();
    machines.pop_back();
    fs::create_directories(ToUtf8(GetUserDataDir()));
    fs::remove_all(ToUtf8(machines));
    std::ofstream(ToUtf8(machines)) << "in the way";

    const MachineDefinition mine = UserMachine("Unwritable");
    controller.AddMachine(mine);
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(L"Unwritable"), std::wstring::npos);
    controller.SetCurrentMachine(mine.uuid);
    EXPECT_EQ(controller.GetCurrentMachine().machineName, "Unwritable");
    controller.DeleteMachine(mine.uuid);
}

}  // namespace
