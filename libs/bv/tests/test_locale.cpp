// Every number routine again under a comma-decimal locale: files written or read
// on a German desktop must hold the same numbers.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "number_checks.h"

namespace {

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
        savedGlobal_ = std::locale::global(std::locale("de_DE.UTF-8"));
        globalSet_ = true;
    }
    void TearDown() override
    {
        if (globalSet_)
            std::locale::global(savedGlobal_);
        std::setlocale(LC_ALL, saved_.c_str());
    }

private:
    std::string saved_;
    std::locale savedGlobal_;
    bool globalSet_ = false;
};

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
