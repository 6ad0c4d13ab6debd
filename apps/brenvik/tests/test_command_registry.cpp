// The command registry: lookup by name in any letter case, refused duplicates,
// the running counts, and the guard that ends a command however Run is left.

#include <gtest/gtest.h>

#include <stdexcept>

#include "bv/json.h"
#include "command_fixtures.h"

// Checks the command list through short-lived TestCommands, which enter it when built and leave it
// when destroyed. Because the list is shared by the whole program, counts are compared with one
// taken at the start of a test and not with fixed numbers. Running a command sets its running
// state and ends it again on return or on an exception, and ending also informs the main window if
// there is one.
TEST(CommandRegistry, FindsByNameInAnyCaseAndKeepsTheFirstOfTwoCaseTwins)
{
    const unsigned before = GetCommandCount();
    TestCommand sample("sample_toolpath");
    EXPECT_EQ(FindCommand("SAMPLE_TOOLPATH"), &sample);
    EXPECT_EQ(FindCommand("Sample_Toolpath"), &sample);
    EXPECT_EQ(FindCommand("sample"), nullptr);
    {
        TestCommand twin("Sample_TOOLPATH");
        EXPECT_EQ(GetCommandCount(), before + 1);
        EXPECT_EQ(FindCommand("sample_toolpath"), &sample);
    }
    // The refused twin's destructor must not take the first one's entry.
    EXPECT_EQ(GetCommandCount(), before + 1);
    // A new command goes to the end of the list, so its index is the count from before it was
    // added.
    EXPECT_EQ(GetCommandAt(before), &sample);
    EXPECT_EQ(FindCommand("sample_toolpath"), &sample);
}

TEST(CommandRegistry, LeavesTheRegistryWhenDestroyed)
{
    const unsigned before = GetCommandCount();
    {
        TestCommand temporary("temporary");
        EXPECT_TRUE(DisableCommand("TEMPORARY"));
        EXPECT_FALSE(temporary.IsEnabled());
        EnableAllCommands();
        EXPECT_TRUE(temporary.IsEnabled());
    }
    EXPECT_EQ(GetCommandCount(), before);
    EXPECT_EQ(FindCommand("temporary"), nullptr);
    // Disabling a name that is not in the list reports false.
    EXPECT_FALSE(DisableCommand("temporary"));
}

TEST(CommandRegistry, CountsOnlyBlockingCommandsWhenAsked)
{
    // The last argument makes this a background command: it counts as running, but not when only
    // blocking ones are asked for.
    TestCommand background("background", {}, true);
    TestCommand blocking("blocking");
    background.SetRunning(true);
    EXPECT_EQ(CountRunningCommands(true), 0);
    EXPECT_EQ(CountRunningCommands(false), 1);
    EXPECT_FALSE(OfferToCommands(nullptr, nullptr, nullptr));
    blocking.SetRunning(true);
    EXPECT_EQ(CountRunningCommands(true), 1);
    EXPECT_EQ(CountRunningCommands(false), 2);
}

TEST(CommandRegistry, ExclusiveViewHoldsOnlyWhileRunning)
{
    TestCommand inspect("inspect");
    inspect.SetExclusiveView(true);
    // The flag alone is not enough; the command must also be running.
    EXPECT_FALSE(inspect.HasExclusiveView());
    inspect.BeginCommand();
    EXPECT_FALSE(inspect.HasExclusiveView()) << "beginning clears the flag";
    inspect.SetExclusiveView(true);
    EXPECT_TRUE(inspect.HasExclusiveView());
}

TEST(CommandRegistry, AGuardEndsTheCommandWhenRunThrows)
{
    // Has to exist before the run, since it records what the ending command asks of the main
    // window.
    RecordingWindow window;
    TestCommand failing("failing", [](TestCommand& self, json_value&) -> bool {
        self.SetExclusiveView(true);
        EXPECT_TRUE(self.IsRunning());
        EXPECT_TRUE(self.HasExclusiveView());
        throw std::runtime_error("boom");
    });
    json_value args;
    EXPECT_THROW(failing.Run(nullptr, nullptr, args), std::runtime_error);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_FALSE(failing.HasExclusiveView());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"setup", "toolpaths"}));
}

TEST(CommandRegistry, EndingWithoutAMainWindowDoesNothingElse)
{
    // No RecordingWindow exists here, so ending must manage without one and still clear the
    // running state.
    TestCommand plain("plain");
    json_value args;
    EXPECT_TRUE(plain.Run(nullptr, nullptr, args));
    EXPECT_FALSE(plain.IsRunning());
}
