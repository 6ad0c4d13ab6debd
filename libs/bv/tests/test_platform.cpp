/*
 * Checks the helpers for files, the current folder and opening documents against real files in a
 * temporary folder, with UTF-8 paths going through ToWide where a helper takes wide text.
 * ShellOpen is tested from two sides: one test gives it targets it must refuse, the other puts a
 * script named xdg-open at the front of PATH and reads back what it was passed. That second test
 * changes PATH for the whole process, so it saves the old value first and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "bv/platform/CurrentDir.h"
#include "bv/platform/FileDelete.h"
#include "bv/platform/FileInfo.h"
#include "bv/platform/ShellOpen.h"
#include "bv/str.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed before the next statement looks at
// it.
void Touch(const std::string& path, const std::string& bytes = "x") { std::ofstream(path) << bytes; }

TEST(Platform, ExistenceAndDeletion)
{
    TempDir dir;
    const std::string file = dir / "caf\xC3\xA9.txt";
    Touch(file);
    EXPECT_TRUE(FileExists(ToWide(file).c_str()));
    EXPECT_TRUE(FileExists(ToWide(dir.path().string()).c_str()));
    EXPECT_FALSE(FileExists(ToWide(dir / "missing").c_str()));

    EXPECT_TRUE(RemoveFile(ToWide(file).c_str()));
    EXPECT_FALSE(FileExists(ToWide(file).c_str()));
    EXPECT_FALSE(RemoveFile(ToWide(file).c_str()));

    // Deleting a file never deletes a folder, even an empty one.
    const std::string sub = dir / "empty";
    fs::create_directory(sub);
    EXPECT_FALSE(RemoveFile(ToWide(sub).c_str()));
    EXPECT_FALSE(DeleteFileUtf8(ToWide(sub)));
    EXPECT_TRUE(fs::is_directory(sub));

    Touch(dir / "b");
    EXPECT_TRUE(DeleteFileUtf8(ToWide(dir / "b")));
}

TEST(Platform, ModificationTimeIsCountedFrom89DaysBefore1970)
{
    TempDir dir;
    const std::string file = dir / "t";
    Touch(file);
    auto setTime = [&](time_t seconds) {
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    setTime(1700000000);
    // 89 days of 86400 seconds make 7689600, which is added to the Unix time. A result of 0 is
    // ambiguous: it stands for the first second of the count, for a time before it and for a
    // missing file.
    EXPECT_EQ(GetFileModTime(ToWide(file).c_str()), 1700000000u + 7689600u);
    EXPECT_EQ(GetFileModTime(ToWide(file)), 1700000000u + 7689600u);
    setTime(-7689600);
    EXPECT_EQ(GetFileModTime(ToWide(file)), 0u);
    setTime(-7689601);  // before the epoch of the count: out of range
    EXPECT_EQ(GetFileModTime(ToWide(file)), 0u);
    EXPECT_EQ(GetFileModTime(ToWide(dir / "missing")), 0u);
}

TEST(Platform, CurrentDir) { EXPECT_EQ(GetCurrentDir(), fs::current_path().string()); }

TEST(ShellOpen, RefusesAnythingButWebAddressesAndDocuments)
{
    TempDir dir;
    Touch(dir / "tool.sh", "#!/bin/sh\n");
    Touch(dir / "app.desktop", "[Desktop Entry]\n");
    Touch(dir / "-rf.pdf");
    // A folder with a document's extension: the name alone must not be enough to have it opened.
    fs::create_directory(dir / "folder.pdf");
    for (const std::string& target :
         {std::string(), std::string("-"), std::string("--help"), std::string("-https://x.org"),
          std::string("ftp://x.org/f"), std::string("javascript:alert(1)"), std::string("file:///etc/passwd"),
          std::string("mailto:a@b.c"), std::string("http://"), std::string("https://a b.org"),
          std::string("https://x.org/\n-y"), std::string("/no/such/file.pdf"), std::string("/etc/passwd"),
          dir / "tool.sh", dir / "app.desktop", dir / "folder.pdf"})
        EXPECT_FALSE(ShellOpen(target)) << target;
}

// A stand-in opener on the PATH records the arguments it was given.
TEST(ShellOpen, PassesTheTargetAsOneArgumentWithoutAShell)
{
    TempDir dir;
    const std::string record = dir / "args";
    const std::string opener = dir / "xdg-open";
    {
        // The script writes the argument count and then the arguments, with a bar after each. It
        // writes to a .tmp file and renames it, so the polling below cannot read a half-written
        // record. The braces close the stream before the script is run.
        std::ofstream s(opener);
        s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record << ".tmp'\nmv '" << record << ".tmp' '" << record
          << "'\n";
    }
    ::chmod(opener.c_str(), 0755);
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);

    auto openedWith = [&](const std::string& target) {
        // A record left by the previous call would otherwise be taken for this one's.
        fs::remove(record);
        if (!ShellOpen(target))
            return std::string("(refused)");
        // Waits up to 500 times 10 ms, five seconds, for the script to finish. If no record
        // appears the result is empty and the caller's comparison fails.
        for (int i = 0; i < 500 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    // A shell would split this at the semicolon and expand the dollar forms; the record must show
    // it unchanged, as a single argument.
    const std::string url = "https://example.org/a?b=1;touch${IFS}pwned&c=$(id)";
    EXPECT_EQ(openedWith(url), "1|" + url + "|");
    EXPECT_EQ(openedWith("HTTP://example.org"), "1|HTTP://example.org|");

    const std::string doc = dir / "read me.pdf";
    Touch(doc);
    EXPECT_EQ(openedWith(doc), "1|" + doc + "|");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));

    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
