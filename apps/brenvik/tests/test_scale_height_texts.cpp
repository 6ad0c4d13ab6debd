// The numbers of the scale-height dialog: read from the start of a text and
// written with four decimals, the same in a locale with a decimal comma.

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "commands/dlgScaleHeight.h"

namespace {

// Runs one table of texts twice, first under the locale the test starts in and then under a German
// one. The second pass holds a CommaLocale, which switches the process-wide C locale on
// construction and puts it back on destruction, also when the test skips early.
class CommaLocale {
public:
    // The name is copied into saved before the switch, because a later setlocale call may
    // overwrite the string the first one returned.
    CommaLocale() : saved(std::setlocale(LC_ALL, nullptr)) { active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
    ~CommaLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    bool active = false;

private:
    std::string saved;
};

TEST(ScaleHeightTexts, LeadingNumbersAndFourDecimalsInAnyLocale)
{
    for (bool comma : {false, true}) {
        std::unique_ptr<CommaLocale> locale;
        if (comma) {
            locale = std::make_unique<CommaLocale>();
            if (!locale->active)
                GTEST_SKIP() << "no German locale on this machine";
        }
        struct Case {
            const char* text;
            bool number;
            double value;
        };
        const Case cases[] = {{"12", true, 12},   {" -2.5mm", true, -2.5}, {".5", true, 0.5},
                              {"", false, 0},     {"abc", false, 0},       {"-", false, 0},
                              {"+3", true, 3},    {"1e999", false, 0},     {"1,5", true, 1.5}};
        for (const Case& c : cases) {
            // Starts at -1 so that a refused text must write its 0: "abc" has to return false and
            // still change value.
            double value = -1;
            EXPECT_EQ(ReadLeadingNumber(c.text, value), c.number) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(FormatZText(4.0), "4.0000");
        EXPECT_EQ(FormatZText(-0.25), "-0.2500");
    }
}

}  // namespace
