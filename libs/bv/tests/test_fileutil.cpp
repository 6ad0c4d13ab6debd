/*
 * Exercises whole-file reading, the ASCII check, replacing saves and wide-path opening against
 * real files in a temporary folder that each test makes for itself. Put and Get go round the
 * function under test: Put writes raw bytes with a plain stream, so reads have an independent
 * source, and Get reads saved files back. The save tests also count folder entries, check
 * permissions and follow a link, since correct contents alone would not show a leftover file or a
 * replaced link.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "bv/fileutil.h"
#include "bv/platform/FileOpen.h"
#include "bv/str.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // file before the caller reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Get(const std::string& path)
{
    std::string s;
    EXPECT_TRUE(ReadFileToString(path, s)) << path;
    return s;
}

TEST(FileUtil, ReadsWholeFilesAsTheyAre)
{
    TempDir dir;
    const std::string path = dir / "a.txt";
    // The explicit length 11 carries the string past its embedded zero byte; without it the text
    // would end after 6 characters.
    Put(path, std::string("line\r\n\0bin\xff", 11));
    EXPECT_EQ(Get(path), std::string("line\r\n\0bin\xff", 11));

    std::string out = "unchanged";
    EXPECT_FALSE(ReadFileToString(dir / "missing", out));
    EXPECT_FALSE(ReadFileToString(dir.path().string(), out));  // a folder is no file
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(ReadFileToString(ToWide(path), out));
}

TEST(FileUtil, AsciiTest)
{
    TempDir dir;
    Put(dir / "empty", "");
    // 0x80 is the lowest byte outside ASCII, and 0x7f below is the highest inside it.
    Put(dir / "high", "\x80");
    Put(dir / "plain", "abc\n\t\x7f");
    EXPECT_TRUE(IsAsciiFile(ToWide(dir / "empty").c_str()));
    EXPECT_FALSE(IsAsciiFile(ToWide(dir / "high").c_str()));
    EXPECT_TRUE(IsAsciiFile(ToWide(dir / "plain").c_str()));
    EXPECT_FALSE(IsAsciiFile(ToWide(dir / "missing").c_str()));
}

TEST(FileUtil, WritesAndReplacesThroughNonAsciiPaths)
{
    TempDir dir;
    // The literal is split because a hex escape takes every hex digit that follows, and the f
    // would join \xA9.
    const std::wstring path = ToWide(dir / "pr\xC3\xA9" "f\xC3\xA9rences.json");
    EXPECT_TRUE(WriteStringToFile(path, "first"));
    EXPECT_TRUE(WriteStringToFile(path, "second, longer text"));
    EXPECT_EQ(Get(ToUtf8(path)), "second, longer text");
    EXPECT_TRUE(WriteStringToFile(path, ""));
    EXPECT_EQ(Get(ToUtf8(path)), "");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    std::FILE* f = FileOpen(path, "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(FileOpen(ToUtf8(path) + "x", "rb"), nullptr);
}

TEST(FileUtil, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir / "job.json";
    Put(path, "old contents");
    ::chmod(path.c_str(), 0640);

    EXPECT_FALSE(WriteStringToFile(ToWide(dir / "no-such-folder/job.json"), "x"));
    EXPECT_FALSE(WriteStringToFile(ToWide(dir.path().string()), "x"));  // a folder is never replaced

    // A file size limit makes the write itself fail part way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again afterwards; with SIGXFSZ ignored,
    // writing 100000 bytes past 4096 returns an error instead of ending the process.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteStringToFile(ToWide(path), std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_EQ(Get(path), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A good save keeps the file's permissions.
    EXPECT_TRUE(WriteStringToFile(ToWide(path), "new"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FileUtil, SaveThroughALinkReplacesTheFileItPointsAt)
{
    TempDir dir;
    const std::string real = dir / "real.json";
    const std::string link = dir / "link.json";
    Put(real, "old");
    fs::create_symlink(real, link);
    EXPECT_TRUE(WriteStringToFile(ToWide(link), "new"));
    // Renaming a new file over the link's own path would leave a regular file here and the old
    // text in the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(real), "new");
}

}  // namespace
