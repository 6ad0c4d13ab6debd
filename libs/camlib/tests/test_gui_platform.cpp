#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bv/dimension.h"
#include "camlib/GuiPlatform.h"
#include "camlib/NullPlatform.h"
#include "camlib/Tool.h"

namespace {

// A platform of the application's kind, told apart by the answer to YesNo.
class RecordingPlatform : public NullPlatform {
public:
    bool YesNo(std::wstring, std::wstring) override { return false; }
};

std::string Printed(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(NullPlatform, PrintsMessagesAndQuestionsOnOneLineEach)
{
    NullPlatform console;
    EXPECT_EQ(Printed([&] { console.Error(L"Tool diameter is 0"); }), "Error:Tool diameter is 0\n");
    EXPECT_EQ(Printed([&] { console.Warning(L"Stock is thin"); }), "Warning:Stock is thin\n");
    EXPECT_EQ(Printed([&] { console.MessageBox(L"Done", L"Inspect"); }), "Inspect:Done\n");
    // Wide texts reach the narrow console as UTF-8.
    EXPECT_EQ(Printed([&] { console.MessageBox(L"\u00d8 6 mm", L"T"); }), "T:\xc3\x98 6 mm\n");

    bool answer = false;
    EXPECT_EQ(Printed([&] { answer = console.YesNo(L"Continue?", L"Stock"); }),
              "YES/NO Dialog: Stock:Continue?\n");
    EXPECT_TRUE(answer);
}

TEST(NullPlatform, EveryRequestForAValueIsCancelledAndLeavesTheValue)
{
    NullPlatform console;
    double d = 2.5;
    EXPECT_EQ(Printed([&] { EXPECT_FALSE(console.GetDouble(L"Depth", d, 1, 10, L"mm")); }),
              "Get Double Dialog: Depth\n");
    EXPECT_EQ(d, 2.5);

    Dimension length(Dimension::kMM, 3);
    EXPECT_EQ(Printed([&] { EXPECT_FALSE(console.GetDimension(L"Margin", length, 0, 10, 0, 1)); }),
              "Get Dimension Dialog: Margin\n");
    EXPECT_EQ(length.GetMM(), 3);

    int n = 7;
    EXPECT_EQ(Printed([&] { EXPECT_FALSE(console.GetLong(L"Count", n, 0, 0)); }),
              "Get Long Dialog: Count\n");
    EXPECT_EQ(n, 7);

    std::wstring text = L"old";
    EXPECT_EQ(Printed([&] { EXPECT_FALSE(console.GetText(L"Name", text)); }), "Get Text Dialog: Name\n");
    EXPECT_EQ(text, L"old");

    EXPECT_EQ(Printed([&] { EXPECT_FALSE(console.ShowWebPage("https://example.org", L"Help", true, 0, 0)); }),
              "");

    auto tool = std::make_shared<CTool>();
    EXPECT_EQ(console.SelectTool(tool), tool);
    EXPECT_EQ(console.SelectTool(nullptr), nullptr);
}

// The registration lasts for the rest of the process, so the whole sequence runs in
// a child process of its own and leaves this one unregistered.
TEST(GuiPlatformRegistration, FirstRealPlatformWinsForTheRestOfTheRun)
{
    EXPECT_EXIT(
        {
            RecordingPlatform first;
            RecordingPlatform second;
            bool ok = dynamic_cast<NullPlatform*>(GetPlatform()) != nullptr;
            ok = ok && GetPlatform()->YesNo(L"q", L"t");  // the console answers yes
            // Null is accepted and changes nothing: the console still answers.
            ok = ok && SetPlatform(nullptr) && GetPlatform()->YesNo(L"q", L"t");
            ok = ok && SetPlatform(&first) && GetPlatform() == &first;
            ok = ok && !SetPlatform(&second) && GetPlatform() == &first;
            ok = ok && !SetPlatform(nullptr) && GetPlatform() == &first;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
