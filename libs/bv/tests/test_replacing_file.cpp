/*
 * Checks that a replacing file touches its target only when a commit succeeds, and that one given
 * up in any other way leaves nothing beside it. Each object is opened on the same target, written,
 * perhaps sealed, and then committed, discarded or simply destroyed. After that the target's text
 * and the number of files in the directory tell what happened.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bv/platform/ReplacingFile.h"
#include "temp_dir.h"
#include "file_bytes.h"

namespace {

}  // namespace

TEST(ReplacingFile, TheTargetChangesOnlyOnASuccessfulCommit)
{
    TempDir dir;
    const std::string target = dir / "out.nc";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);

    for (int outcome = 0; outcome < 5; ++outcome) {
        bv::ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        // A rename cannot cross file systems, so the temporary has to share the target's directory
        // to be able to take its place.
        EXPECT_EQ(std::filesystem::path(file.GetTempPath()).parent_path(), dir.path());
        EXPECT_TRUE(file.Write("new "));
        EXPECT_TRUE(file.Write(std::string("text")));
        if (outcome == 0)
            file.Discard();
        if (outcome == 1) {
            file.MarkFailed();
            EXPECT_FALSE(file.Write("more"));
            EXPECT_FALSE(file.Commit());
        }
        // A file sealed whole stays beside the target until it is committed.
        if (outcome >= 3) {
            EXPECT_TRUE(file.Seal());
            EXPECT_EQ(ReadAll(target), "old");
            EXPECT_EQ(FileCount(dir), 2u);
        }
        if (outcome == 3)
            file.Discard();
        // outcomes 2 and 4: dropped while open, and once sealed
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(FileCount(dir), 1u);

    bv::ReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Seal());
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_TRUE(file.Commit());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(FileCount(dir), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The new contents come from another file, so the 0640 set at the start holds only if it is
    // carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
