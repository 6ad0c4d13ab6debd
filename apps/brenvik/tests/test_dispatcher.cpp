// Running commands by name: the refusals, the "Error" box for every kind of
// failure, the queue, and the controller itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "AppFolders.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/Exception.h"
#include "bv/JsonArchive.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "app_test_support.h"
#include "command_fixtures.h"
#include "log_capture.h"
#include "modal_hook.h"
#include "temp_dir.h"

namespace {

CBrenvik& App() { return CBrenvik::GetInstance(); }

// Ends the expected text of the failure boxes below. The messages are compared whole, so a change
// of wording in the program has to be made here too.
const std::wstring kTail = L"\nProgram may be in an unstable state.\nPlease exit and restart.\n";

// A refusal is a plain false: the target does not run, no box is shown, nothing is logged and the
// window gets no call. Each row arranges one reason for it.
TEST(Dispatcher, RefusesSilently)
{
    struct Case {
        const char* what;
        std::function<void(TestCommand& target, TestCommand& blocker)> arrange;
        const char* name;
    };
    // The last row asks for "TARGET" in capitals. Names are matched without regard to case, as
    // "Echo" shows further down, so the refusal there comes from the running blocker and not from
    // an unknown name.
    const Case cases[] = {
        {"an unknown name", [](TestCommand&, TestCommand&) {}, "no_such_command"},
        {"a disabled command", [](TestCommand& t, TestCommand&) { t.Disable(); }, "target"},
        {"a blocking command is running", [](TestCommand&, TestCommand& b) { b.SetRunning(true); }, "TARGET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow window;
        // Constructing a TestCommand is enough to make its name runnable. Both are built anew for
        // each row, so a Disable or SetRunning from one row does not reach the next.
        TestCommand target("target");
        TestCommand blocker("blocker");
        c.arrange(target, blocker);
        // Capturing starts after the arranging, so that the empty log speaks for RunCommand alone.
        LogCapture log;
        EXPECT_FALSE(App().RunCommand(c.name));
        EXPECT_EQ(target.runs, 0);
        EXPECT_TRUE(ModalRecorder::Get().shown.empty());
        EXPECT_EQ(log.Text(), "");
        EXPECT_TRUE(window.calls.empty());
    }
}

TEST(Dispatcher, RunsAWhileBusyCommandBesideABlockingOne)
{
    TestCommand blocker("blocker");
    // The third argument lets a command run beside a blocking one. The target in RefusesSilently
    // lacks it and is refused in the same situation. An empty function counts as a command that
    // succeeds.
    TestCommand viewer("viewer", {}, true);
    blocker.SetRunning(true);
    EXPECT_TRUE(App().RunCommand("viewer"));
    EXPECT_EQ(viewer.runs, 1);
}

TEST(Dispatcher, PassesTheArgumentsAndTheResultAndUpdatesTheUndoItem)
{
    RecordingWindow window;
    // One body covers three things: it reads "answer" from the arguments, writes "seen" back into
    // them, and returns the answer, so the result of RunCommand can be steered by the caller.
    TestCommand echo("echo", [](TestCommand&, json_value& args) {
        bool answer = false;
        args.Get("answer").GetBool(answer);
        args["seen"].SetBool(true);
        return answer;
    });
    json_value args;
    args["answer"].SetBool(true);
    EXPECT_TRUE(App().RunCommand("Echo", args));
    EXPECT_TRUE(args.Get("seen").IsBool()) << "the command gets the caller's own object";
    // Compared before the further runs, which would add to the same record. "undo" comes last,
    // after the panel has been refreshed.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"setup", "toolpaths", "undo"}));

    // A false returned by the command itself comes back as false too, so callers cannot tell it
    // from a refusal by the result.
    args["answer"].SetBool(false);
    EXPECT_FALSE(App().RunCommand("echo", args));
    EXPECT_TRUE(RunCommandJson("echo", R"({"answer": true})"));
}

TEST(Dispatcher, LeavesAWindowBeingDestroyedAlone)
{
    RecordingWindow window;
    // The flag is set inside the body, so RunCommand has to look at the window after the command
    // has ended, not before. The command returns true, yet the caller gets false and the "undo"
    // call is left out.
    TestCommand closing("closing", [&](TestCommand&, json_value&) {
        window.destroying = true;
        return true;
    });
    EXPECT_FALSE(App().RunCommand("closing"));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"setup", "toolpaths"}));
}

TEST(Dispatcher, ShowsEveryFailureInOneErrorBox)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::wstring text;
    };
    // The order of catching matters: length_error is itself a std::exception but needs its own
    // prefix. An int carries no text, so the box has the bare "Error: " and the tail. In the last
    // row the bytes c3 a4 must arrive as the single character U+00E4, which shows that what() is
    // read as UTF-8.
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("disk full"); }, L"Error: disk full" + kTail},
        {"length_error", [] { throw std::length_error("vector"); }, L"Memory Allocation Error: vector" + kTail},
        {"bv::Exception", [] { throw bv::Exception("Invalid Map Data"); }, L"Error: Invalid Map Data" + kTail},
        {"json_archive_error", [] { throw json_archive_error(L"Cannot Read Double"); },
         L"Error: Cannot Read Double" + kTail},
        {"a C string", [] { throw "Illegal Index"; }, L"Error: Illegal Index" + kTail},
        {"any other type", [] { throw 42; }, L"Error: " + kTail},
        {"UTF-8 text", [] { throw std::runtime_error("Datei \xc3\xa4"); }, L"Error: Datei \u00e4" + kTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second run at the end of the loop shows a box as well, so without this the next row
        // would find more than one.
        ModalRecorder::Get().Reset();
        RecordingWindow window;
        TestCommand failing("failing", [&](TestCommand&, json_value&) -> bool {
            c.fail();
            // Not reached, since the fail function of every row throws; it gives the lambda its
            // bool result.
            return true;
        });
        EXPECT_FALSE(App().RunCommand("failing"));
        // The running mark has to be taken back while the exception unwinds, otherwise a blocking
        // command that failed would keep others from running.
        EXPECT_FALSE(failing.IsRunning());
        ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
        const auto& box = ModalRecorder::Get().shown[0];
        EXPECT_EQ(box.caption, L"Error");
        EXPECT_EQ(box.message, c.text);
        // The style is tested bit by bit, so further flags in it do not matter.
        EXPECT_TRUE(box.style & wxOK);
        EXPECT_TRUE(box.style & wxCENTRE);
        EXPECT_EQ(box.parent, nullptr);
        // The guard refreshed the panel; the Undo item was left alone.
        EXPECT_EQ(window.calls, (std::vector<std::string>{"setup", "toolpaths"}));
        EXPECT_EQ(App().RunCommand("failing"), false) << "a failed command can run again";
    }
}

// A progress_exception means the user stopped the work. It ends the command with false and a line
// in the log, but must not reach the handlers that show the error box.
TEST(Dispatcher, EndsACancelledCommandQuietly)
{
    TestCommand cancelled("cancelled", [](TestCommand&, json_value&) -> bool { throw bv::progress_exception(); });
    LogCapture log;
    EXPECT_FALSE(App().RunCommand("cancelled"));
    EXPECT_FALSE(cancelled.IsRunning());
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
    EXPECT_NE(log.Text().find("cancelled"), std::string::npos);
}

TEST(CommandQueue, RunsInOrderDropsTheUnknownAndRunsWhatIsQueuedMeanwhile)
{
    std::vector<std::string> order;
    // Makes a command body that notes its name and the "tag" argument. The name is captured by
    // value because the returned lambda outlives this call; the order list is shared by reference.
    // Without a "tag" the string stays empty and the bare name is noted.
    auto record = [&](const char* name) {
        return [&order, name](TestCommand&, json_value& args) {
            std::string tag;
            args.Get("tag").GetString(tag);
            order.push_back(name + tag);
            return true;
        };
    };
    TestCommand first("first", record("first"));
    TestCommand third("third", record("third"));
    // Notes itself first and then queues "third" while the queue is being worked off. The new
    // entry goes to the end, behind the "first" that was already waiting.
    TestCommand chain("chain", [&](TestCommand& self, json_value& args) {
        record("chain")(self, args);
        App().QueueCommand("third");
        return true;
    });
    json_value tagged;
    tagged["tag"].SetString("#1");
    App().QueueCommand("first", tagged);
    App().QueueCommand("nobody");
    App().QueueCommand("chain");
    App().QueueCommand("first");
    App().RunQueuedCommands();
    // The tag of the first entry does not leak into the later "first", which was queued without
    // arguments. "nobody" is dropped without stopping the entries behind it.
    EXPECT_EQ(order, (std::vector<std::string>{"first#1", "chain", "first", "third"}));
    EXPECT_EQ(App().GetQueueLength(), 0u);
}

// The queue is stricter than RunCommand: even a command that may run beside others holds it back.
// The entry stays queued, and the next RunQueuedCommands after the command has ended picks it up.
TEST(CommandQueue, WaitsWhileAnyCommandRuns)
{
    TestCommand background("background", {}, true);
    TestCommand later("later");
    background.SetRunning(true);
    App().QueueCommand("later");
    App().RunQueuedCommands();
    EXPECT_EQ(later.runs, 0);
    EXPECT_EQ(App().GetQueueLength(), 1u);
    background.SetRunning(false);
    App().RunQueuedCommands();
    EXPECT_EQ(later.runs, 1);
}

TEST(Controller, IsOneObjectAndThePlatform)
{
    // The test program registers a scripted platform first unless told not to
    // (the CTest case app.controller_is_platform).
    const bool slotFree = std::getenv("BRENVIK_TEST_FREE_PLATFORM") != nullptr;
    CBrenvik& one = CBrenvik::GetInstance();
    EXPECT_EQ(&one, &GetController());
    // The platform can be compared with the controller just when the slot was left free; otherwise
    // the scripted platform holds it.
    if (slotFree)
        EXPECT_EQ(GetPlatform(), static_cast<GuiPlatform*>(&one));
    ASSERT_NE(one.GetDoc(), nullptr);
    EXPECT_EQ(&GetPrefs(), static_cast<CPreferences*>(&CBrenvik::GetPrefs()));
}

TEST(Controller, ValidatesCommandNames)
{
    TestCommand known("known");
    // The name comes back as the caller wrote it, not in the spelling it was registered with.
    EXPECT_EQ(App().ValidateCommand("KNOWN"), "KNOWN");
    try {
        App().ValidateCommand("x");
        // FAIL records the failure and returns from the test; it throws no bv::Exception, so the
        // handler below cannot swallow it.
        FAIL() << "no exception";
    } catch (const bv::Exception& e) {
        EXPECT_EQ(e.GetMessage(), "Command x cannot be validated.");
    }
}

TEST(Controller, AsksEveryRunningCommandWhetherItPreventsClose)
{
    struct Stubborn : TestCommand {
        Stubborn() : TestCommand("stubborn") {}
        bool PreventsClose() override { return true; }
    } stubborn;
    // Stubborn would say yes, but it is not running yet and so has no say.
    EXPECT_FALSE(App().AnyCommandPreventsClose());
    stubborn.SetRunning(true);
    EXPECT_TRUE(App().AnyCommandPreventsClose());
}

TEST(Controller, MakesThePrivateUserFoldersAndLoadsTheSettings)
{
    CPreferenceStore prefs;
    LoadUserSettings(prefs);
    namespace fs = std::filesystem;
    const fs::path user(ToUtf8(GetUserDataDir()));
    for (const fs::path& dir : {user, fs::path(ToUtf8(GetMachinesDir()))}) {
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        // The mask drops bits outside the permission bits, and the rest must be exactly 0700: a
        // folder with 0755 would fail here.
        EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << dir;
    }
    EXPECT_EQ(prefs.GetPath(), GetUserDataDir() + L"config.json");
    // Both values start as "x", so that an empty result proves the default was really written by
    // the getter.
    std::wstring material = L"x";
    std::string uuid = "x";
    EXPECT_TRUE(prefs.GetString("Material", material));
    EXPECT_TRUE(prefs.GetStdString("MachineDefinitionUuid", uuid));
    EXPECT_EQ(material, L"");
    EXPECT_EQ(uuid, "");
}

TEST(Controller, AUserFolderThatCannotKeepTheSettingsIsSaidOnceAndTheSettingsStayInMemory)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& base)> makeHome;
    };
    const Case cases[] = {
        // A file where the home folder should be: nothing can be made under it.
        {"home is a file", [](const fs::path& base) {
             std::ofstream(base / "home") << "x";
             return (base / "home").string();
         }},
        // The folder is there, but the settings file's name is taken by a folder.
        {"settings file is a folder", [](const fs::path& base) {
             // The folder name is not plain ASCII, so the path must also survive the conversion to
             // wide text to be found in the message below.
             fs::create_directories(base / "Jörg" / ".Brenvik" / "config.json");
             return (base / "Jörg").string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // HOME has to be set before loading, because the settings path is derived from it.
        setenv("HOME", c.makeHome(dir.path()).c_str(), 1);
        ModalRecorder::Get().shown.clear();
        CPreferenceStore prefs;
        LoadUserSettings(prefs);
        ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
        EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Settings");
        EXPECT_NE(ModalRecorder::Get().shown[0].message.find(GetUserDataDir()), std::wstring::npos)
            << ToUtf8(ModalRecorder::Get().shown[0].message);
        std::wstring material = L"x";
        EXPECT_TRUE(prefs.GetString("Material", material)) << "the defaults are there";
        EXPECT_EQ(material, L"");
        prefs.SetBool("DisplayMM", true);
        // Save reports success although the file cannot be written, and shows no second box.
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(ModalRecorder::Get().shown.size(), 1u) << "the user is told once";
    }
}

}  // namespace
