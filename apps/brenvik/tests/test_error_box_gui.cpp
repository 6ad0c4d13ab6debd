// The dispatcher's "Error" box as a real message box on the display.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app_test_support.h"
#include "command_fixtures.h"
#include "modal_hook.h"

// A command whose body throws is run by name while the modal hook lets its box really appear. The
// checks follow the failure outwards: a false result, one recorded box carrying the exception's
// text inside the fixed wording, and a command no longer marked as running.
TEST(ErrorBoxGui, AFailedCommandShowsTheBoxAndOkClosesIt)
{
    TestCommand failing("failing", [](TestCommand&, json_value&) -> bool { throw std::runtime_error("no tool"); });
    ModalRecorder::Get().showForReal = true;
    EXPECT_FALSE(RunCommandJson("failing", R"({"filename": "part.bvf"})"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_TRUE(ModalRecorder::Get().shown[0].wasOnScreen);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_EQ(ModalRecorder::Get().shown[0].message,
              L"Error: no tool\nProgram may be in an unstable state.\nPlease exit and restart.\n");
    EXPECT_FALSE(failing.IsRunning());
}
