#pragma once
// Shared pieces of the post-processor tests: every test runs once in the "C"
// locale and once in a comma-decimal one, whose numbers must come out the same;
// a scratch folder; definitions from text.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <locale>
#include <string>
#include <vector>

#include "bv/str.h"
#include "camlib/Post.h"
#include "temp_dir.h"

class PostLocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "the locale " << GetParam() << " is not installed";
        savedGlobal_ = std::locale::global(std::locale(GetParam()));
    }
    void TearDown() override
    {
        std::locale::global(savedGlobal_);
        std::setlocale(LC_ALL, saved_.c_str());
    }

private:
    std::string saved_;
    std::locale savedGlobal_;
};

#define POST_LOCALES(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Locales, Fixture, ::testing::Values("C", "de_DE.UTF-8"), \
                             [](const auto& info) { return std::string(info.param[0] == 'C' ? "C" : "German"); })


inline std::wstring DataFile(const char* name) { return ToWide(std::string(TEST_DATA_DIR) + "/" + name); }

// A definition from text that must load.
inline Post LoadedPost(const std::string& text)
{
    Post post;
    EXPECT_TRUE(post.LoadFromText(text.c_str())) << ToUtf8(post.GetErrorMessage());
    return post;
}

// The definitions the program ships, in name order.
inline std::vector<std::filesystem::path> ShippedDefinitions()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(SHIPPED_POSTS_DIR))
        if (entry.path().extension() == ".con")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}
