// Every number routine again under a comma-decimal locale: files written or read
// on a German desktop must hold the same numbers.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "comma_locale.h"
#include "number_checks.h"

namespace {

TEST_F(CommaLocale, TheLocaleReallyUsesCommas)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    EXPECT_STREQ(buf, "2,5");
}

TEST_F(CommaLocale, NumberText) { CheckNumberText(); }
TEST_F(CommaLocale, LengthNumbers) { CheckLengthNumbers(); }
TEST_F(CommaLocale, JsonNumbers) { CheckJsonNumbers(); }

}  // namespace
