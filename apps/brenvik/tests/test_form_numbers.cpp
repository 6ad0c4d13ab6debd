// How dialog fields write numbers and lengths, the words of their range
// checks, and how an integer field is read; all without a display.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "comma_locale.h"
#include "gui/FormatNumber.h"
#include "gui/IntegerText.h"
#include "gui/RangeMessages.h"

namespace {

// One narrow text serves both formatters; ExpectFormatting widens it for the wide one. In the
// cases below a count of -2 gives two decimals, just as 2 does.
struct FormatCase {
    double value;
    int decimals;
    const char* text;
};

// Negative zero disappears only where decimals follow it.
const FormatCase kFormatCases[] = {
    {-0.3, 0, "-0"},           {1.5, -2, "1.50"},       {-0.00001, 4, "0.0000"}, {-0.0004, 3, "0.000"},
    {-0.0005001, 3, "-0.001"}, {12.345678, 2, "12.35"}, {-12.5, 1, "-12.5"},     {1e7, 3, "10000000.000"},
};

// The length is in millimetres even when isMM is false; the flag only picks the unit of the text.
// Decimals of -1 mean three places in millimetres and four in inches.
struct DimensionCase {
    double mm;
    bool isMM;
    int decimals;
    const wchar_t* text;
};

// The last row shows the order of the steps: 0.0000099 / 25.4 is about 0.00000039, which eight
// decimals would show if the value were not clamped to zero first.
const DimensionCase kDimensionCases[] = {
    {25.4, true, -1, L"25.400"},  {25.4, false, -1, L"1.0000"}, {12.5, true, 2, L"12.50"},
    {0.000004, true, -1, L"0.000"}, {-0.0001, true, -1, L"0.000"}, {-0.0001, false, -1, L"0.0000"},
    {50.8, false, -1, L"2.0000"}, {-3.0, true, 0, L"-3"},
    // Clamped in millimetres before the inch factor, so a value just below the
    // threshold never reaches the inch text.
    {0.0000099, false, 8, L"0.00000000"},
};

// Called under the default and the comma locale with the same tables, so a formatter that used the
// locale's separator fails the second run.
void ExpectFormatting()
{
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
        // Widening character by character is enough because the expected texts are plain ASCII.
        EXPECT_EQ(FormatNumberW(c.value, c.decimals), std::wstring(c.text, c.text + std::string(c.text).size()));
    }
    for (const DimensionCase& c : kDimensionCases)
        EXPECT_EQ(DimensionDisplayText(c.mm, c.isMM, c.decimals), c.text) << c.mm << (c.isMM ? " mm" : " in");
}

}  // namespace

// Only values strictly closer to zero than 1e-5 are clamped. The threshold itself comes back
// unchanged with its sign, which the exact comparisons check.
TEST(FormNumbers, ZeroClampKeepsTheThreshold)
{
    EXPECT_EQ(ZeroClamp(0.0000099), 0.0);
    EXPECT_EQ(ZeroClamp(-0.0000099), 0.0);
    EXPECT_EQ(ZeroClamp(1e-5), 1e-5);
    EXPECT_EQ(ZeroClamp(-1e-5), -1e-5);
}

TEST(FormNumbers, FixedDecimalsWithoutNegativeZero) { ExpectFormatting(); }

class FormNumbersCommaLocale : public CommaLocale {};

TEST_F(FormNumbersCommaLocale, SameTextsUnderACommaLocale) { ExpectFormatting(); }

TEST(FormNumbers, RangeMessagesNameTheFieldAndTheLimitsInTheInterfaceUnit)
{
    // 0.5 mm is 0.0197 in, below the inch limit.
    EXPECT_EQ(DimensionRangeMessage(0.5, false, 1, 10000, 0.1, 1000, L"Feedrate"),
              L"Feedrate must be between '0.1000' and '1000.0000'");
    // The same length in a millimetre field is held against the first pair of limits, 1 to 10000,
    // and the message has three decimals instead of four.
    EXPECT_EQ(DimensionRangeMessage(0.5, true, 1, 10000, 0.1, 1000, L"Feedrate"),
              L"Feedrate must be between '1.000' and '10000.000'");
    EXPECT_EQ(IntegerRangeMessage(0, 1, 99, L"Tool Number"), L"Tool Number must be between '1' and '99'");
    EXPECT_EQ(PositiveDimensionMessage(0, true, L"Depth"), L"Depth must be greater than zero");
    EXPECT_EQ(NumberRangeMessage(7, -2, 0, 5, L"Ratio"), L"Ratio must be between '0.00' and '5.00'");
}

// A result that tests false means the value passed, and otherwise it holds the message. So
// EXPECT_FALSE stands for acceptance throughout.
TEST(FormNumbers, LimitsAreInclusive)
{
    EXPECT_FALSE(DimensionRangeMessage(1, true, 1, 10000, 0.1, 1000, L"F"));
    EXPECT_FALSE(DimensionRangeMessage(10000, true, 1, 10000, 0.1, 1000, L"F"));
    // 25400 mm must come out as exactly 1000 in, or the upper limit would refuse itself.
    EXPECT_FALSE(DimensionRangeMessage(25.4 * 1000, false, 1, 10000, 0.1, 1000, L"F"));
    EXPECT_FALSE(IntegerRangeMessage(99, 1, 99, L"T"));
    EXPECT_FALSE(IntegerRangeMessage(1, 1, 99, L"T"));
    EXPECT_FALSE(NumberRangeMessage(5, 2, 0, 5, L"R"));
    // The least size is the least its field shows: a size shown as zero is none.
    EXPECT_FALSE(PositiveDimensionMessage(0.0005, true, L"D"));
    EXPECT_TRUE(PositiveDimensionMessage(0.000001, true, L"D"));
    EXPECT_FALSE(PositiveDimensionMessage(0.0001 * 25.4, false, L"D"));
    EXPECT_TRUE(PositiveDimensionMessage(-0.000001, false, L"D"));
}

TEST(FormNumbers, ValuesThatAreNotNumbersFailEveryCheck)
{
    // NaN makes every ordered comparison false, so a test for "below the minimum or above the
    // maximum" would let it pass. Infinity equals HUGE_VAL and so lies within the unbounded
    // limits. Both need a check of their own.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(DimensionRangeMessage(bad, true, 1, 10000, 0.1, 1000, L"F")) << bad;
        EXPECT_TRUE(DimensionRangeMessage(bad, false, 1, 10000, 0.1, 1000, L"F")) << bad;
        EXPECT_TRUE(PositiveDimensionMessage(bad, true, L"D")) << bad;
        // Even unbounded limits do not let them through.
        EXPECT_TRUE(NumberRangeMessage(bad, 3, -HUGE_VAL, HUGE_VAL, L"R")) << bad;
    }
}

TEST(FormNumbers, IntegerTextIsReadLikeTheCLibraryWithoutItsLocale)
{
    // The answer and the stored value are separate. "12abc" answers false yet stores the leading
    // 12, as strtol would, and a trailing blank does the same, while leading blanks are skipped.
    struct Case {
        const char* text;
        bool whole;
        int stored;  // 77 means left as it was
    };
    // 2147483647 is the largest 32-bit int; one more is refused with the target untouched. The
    // smallest is written as a subtraction because 2147483648 is no int literal.
    const Case cases[] = {
        {"12", true, 12},         {"  -42", true, -42},     {"+7", true, 7},
        {"12abc", false, 12},     {"12 ", false, 12},       {"", false, 77},
        {"abc", false, 77},       {"-", false, 77},         {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},             {"2147483648", false, 77},
        {"-2147483649", false, 77}, {"99999999999999999999", false, 77},
    };
    for (const Case& c : cases) {
        // Set anew for each case so that an untouched target can be told from a written one.
        int value = 77;
        EXPECT_EQ(ReadIntegerText(c.text, value), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(value, c.stored) << '"' << c.text << '"';
    }
}
