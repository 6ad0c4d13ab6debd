// What the value prompts show and how they read the entry, without dialogs.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "PromptLogic.h"
#include "bv/str.h"

namespace {

// Switches the C locale to one with a decimal comma for one test.
class CommaLocale {
public:
    // Calling setlocale with a null name only queries the current locale. The result is copied
    // into a string because the next setlocale call may overwrite the buffer it points to. If the
    // German locale is missing, the call returns null, changes nothing and leaves active false.
    CommaLocale() : saved(std::setlocale(LC_ALL, nullptr)) { active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
    // This also runs when a test leaves early through a skip, so later tests get the previous
    // locale back.
    ~CommaLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    bool active = false;

private:
    std::string saved;
};

TEST(PromptLogic, NumberPromptsRefuseOutOfRangeAndLengthPromptsClamp)
{
    // Each row starts from a value of 3, so a stored 3 means the entry was refused and the value
    // left alone. A range of 0 to 0 means no limits, while -20 to 0 is a real range.
    const struct {
        const wchar_t* entered;
        double min, max;
        bool accepted;
        double stored;
    } numbers[] = {
        {L"7", 1, 5, false, 3},  // refused, value kept
        {L"7", 0, 0, true, 7},   // no range
        {L"4.5", 1, 5, true, 4.5},
        {L"5", 1, 5, true, 5},  // bounds count as inside
        // Anything but a whole number in the user's convention is refused, value kept.
        {L"2.5mm", 1, 5, false, 3},
        {L"abc", 1, 5, false, 3},
        {L"", 0, 0, false, 3},
        {L"2,5", 1, 5, false, 3},
        {L"  -1e1", -20, 0, true, -10},
        {L"nan", 0, 0, false, 3},
        {L"1e999", 0, 0, false, 3},
        {L"1e-320", 0, 0, false, 3},
    };
    for (const auto& c : numbers) {
        double value = 3;
        EXPECT_EQ(AcceptNumber(c.entered, value, c.min, c.max), c.accepted) << c.entered;
        EXPECT_EQ(value, c.stored) << c.entered;
    }

    // Exponent notation is fine when the result is whole, so 1e1 gives 10. 7.9 is refused rather
    // than cut to 7, and 99999999999 does not fit an int even with no range set.
    const struct {
        const wchar_t* entered;
        int min, max;
        bool accepted;
        int stored;
    } integers[] = {
        {L"12", 1, 10, false, 3},  {L"10", 1, 10, true, 10},  {L"-4", 0, 0, true, -4},
        {L"x", 1, 10, false, 3},   {L"7.9", 1, 10, false, 3}, {L"99999999999", 0, 0, false, 3},
        {L"1e1", 1, 10, true, 10},
    };
    for (const auto& c : integers) {
        int value = 3;
        EXPECT_EQ(AcceptInteger(c.entered, value, c.min, c.max), c.accepted) << c.entered;
        EXPECT_EQ(value, c.stored) << c.entered;
    }

    // The false selects inches, so the last pair, 0.001 to 1000, is the range that applies and the
    // millimetre pair before it is ignored. An entry of 2000 therefore becomes 1000, and 0 becomes
    // 0.001.
    const LengthPrompt inches = MakeLengthPrompt(L"Size", 1.0, false, 0.01, 10000, 0.001, 1000);
    EXPECT_EQ(ReadLength(inches, L"2000"), 1000);
    EXPECT_EQ(ReadLength(inches, L"0"), 0.001);
    EXPECT_EQ(ReadLength(inches, L"2"), 2);
    EXPECT_EQ(ReadLength(inches, L"1e999"), 1000);  // too large to hold: the limit
    EXPECT_EQ(ReadLength(inches, L"-1e999"), 0.001);
    // No number is refused before the length is read.
    for (const wchar_t* entered : {L"none", L"1e-999", L"2 in", L"1,5", L"1e999x", L""})
        EXPECT_FALSE(IsPromptNumber(entered)) << ToUtf8(entered);
    // An entry too large to hold still counts as a number here, because ReadLength can turn it
    // into a limit. AcceptNumber refuses the same 1e999.
    for (const wchar_t* entered : {L"2", L" 1e999 ", L"-1e999", L".5"})
        EXPECT_TRUE(IsPromptNumber(entered)) << ToUtf8(entered);
    const LengthPrompt unbounded = MakeLengthPrompt(L"Size", 1.0, true, 0, 0, 0, 0);
    EXPECT_EQ(ReadLength(unbounded, L"2000"), 2000);
}

TEST(PromptLogic, PromptsShowTheirUnitAndStartingText)
{
    const ValuePrompt number = MakeNumberPrompt(L"Feed", 12.34567, L"mm/min");
    EXPECT_EQ(number.message, L"Feed (mm/min)");
    EXPECT_EQ(number.initial, L"12.346");
    // An empty unit leaves out the brackets as well.
    EXPECT_EQ(MakeNumberPrompt(L"Count", -0.0001, L"").message, L"Count");
    // At three decimals -0.0001 rounds to zero, and the minus sign has to go with it.
    EXPECT_EQ(MakeNumberPrompt(L"Count", -0.0001, L"").initial, L"0.000");
    EXPECT_EQ(MakeIntegerPrompt(L"Passes", -12).initial, L"-12");

    const LengthPrompt inches = MakeLengthPrompt(L"Width", 1.0, false, 0.01, 10000, 0.001, 1000);
    EXPECT_EQ(inches.text.message, L"Width (in)");
    EXPECT_EQ(inches.text.initial, L"1.0000");
    // The value is taken as already being in the shown unit: 25.4 stays 25.400 and is not
    // converted. Millimetres get three decimals, inches four.
    const LengthPrompt mm = MakeLengthPrompt(L"Width", 25.4, true, 0.01, 10000, 0.001, 1000);
    EXPECT_EQ(mm.text.message, L"Width (mm)");
    EXPECT_EQ(mm.text.initial, L"25.400");
    // The starting value is already pulled into the range.
    EXPECT_EQ(MakeLengthPrompt(L"Width", 50000, true, 0.01, 10000, 0.001, 1000).text.initial, L"10000.000");
    EXPECT_EQ(MakeLengthPrompt(L"Width", 50000, true, 0, 0, 0, 0).text.initial, L"50000.000");
}

TEST(PromptLogic, NumbersKeepAPointWhateverTheProgramsCLocale)
{
    // The object must live to the end of the test, since both the formatting and the parsing below
    // have to run under the comma locale.
    CommaLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(MakeNumberPrompt(L"Feed", 2.5, L"").initial, L"2.500");
    EXPECT_EQ(MakeLengthPrompt(L"W", 1.25, false, 0, 0, 0, 0).text.initial, L"1.2500");
    double value = 0;
    // A parser that followed the C locale would stop at the point and read 2.
    EXPECT_TRUE(AcceptNumber(L"2.75", value, 0, 0));
    EXPECT_EQ(value, 2.75);
}

}  // namespace
