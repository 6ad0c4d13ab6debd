// Wide path text reaches the file system as UTF-8 and comes back unchanged,
// whatever the C locale: names from localised desktops and home folders.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bv/fileutil.h"
#include "bv/platform/FileOpen.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Name {
    const wchar_t* wide;
    const char* utf8;  // the bytes the file system must hold
};

const Name kNames[] = {
    {L"J\u00f6rg", "J\xC3\xB6rg"},
    {L"T\u00e9l\u00e9chargements", "T\xC3\xA9l\xC3\xA9" "chargements"},
    {L"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438", "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8"},
    {L"\u56f3\u9762 \u5bb6\u5177", "\xE5\x9B\xB3\xE9\x9D\xA2 \xE5\xAE\xB6\xE5\x85\xB7"},
    {L"my parts", "my parts"},
    {L"\U0001F527 tools", "\xF0\x9F\x94\xA7 tools"},
};

// The locales a user may run under: the plain C locale (ASCII only), UTF-8
// ones, one with a decimal comma and, where installed, one that is not UTF-8.
const char* const kLocales[] = {"C", "C.UTF-8", "de_DE.UTF-8", "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1"};

class LocaleScope {
public:
    LocaleScope() : saved(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleScope() { std::setlocale(LC_ALL, saved.c_str()); }
    bool Use(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }

private:
    std::string saved;
};

TEST(FsPath, NamesBeyondAsciiReachTheFileSystemAsUtf8UnderEveryLocale)
{
    LocaleScope scope;
    int tried = 0;
    for (const char* locale : kLocales) {
        if (!scope.Use(locale))
            continue;
        ++tried;
        TempDir dir;
        const std::wstring base = ToWide(dir.path().string()) + L"/";
        for (const Name& name : kNames) {
            SCOPED_TRACE(std::string(locale) + " " + name.utf8);
            const std::wstring folder = base + name.wide;
            const std::wstring file = folder + L"/" + name.wide + L".txt";
            EXPECT_EQ(WidePath(FsPath(file)), file);

            std::error_code error;
            ASSERT_TRUE(fs::create_directory(FsPath(folder), error)) << error.message();
            ASSERT_TRUE(WriteStringToFile(file, name.utf8));
            const std::string bytes = dir / (std::string(name.utf8) + "/" + name.utf8 + ".txt");
            EXPECT_TRUE(fs::is_regular_file(bytes)) << "stored under its UTF-8 name";

            std::vector<std::wstring> listed;
            for (const fs::directory_entry& entry : fs::directory_iterator(FsPath(folder), error))
                listed.push_back(WidePath(entry.path().filename()));
            EXPECT_EQ(listed, std::vector<std::wstring>{std::wstring(name.wide) + L".txt"});

            std::FILE* f = FileOpen(file, "rb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
            EXPECT_EQ(fs::file_size(FsPath(file), error), std::string(name.utf8).size());
            EXPECT_EQ(WidePath(FsPath(file).lexically_normal()), file);
        }
    }
    EXPECT_GE(tried, 1) << "not even the C locale could be set";
}

}  // namespace
