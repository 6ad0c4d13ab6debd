#pragma once
// A test fixture that runs its tests under a comma-decimal locale (C and C++
// global), skipping them where that locale is not installed.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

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
