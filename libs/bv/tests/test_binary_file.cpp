/*
 * Pins down the byte format that bv::binary_file writes and reads, on disk and in memory, along
 * with its checksum and its behaviour on short or damaged input. The disk tests write through one
 * object, let it go out of scope, and then compare the raw bytes or read them back through
 * another. The memory tests feed bytes in with OpenString, or collect them after OpenMemoryWrite
 * and hand GetBuffer to a reader. Values carry no type marks, so reads must follow the order of
 * the writes.
 */
#include "bv/binary_file.h"
#include "byte_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Gives each test its own directory and a file path in it, and removes both afterwards. The raw
// byte helpers use plain streams, so the expected layout is checked independently of binary_file.
class BinaryFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep tests apart when several processes run at
        // the same time.
        dir = std::filesystem::temp_directory_path() /
              ("bv_binary_file_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        path = (dir / "data.bin").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string FileBytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void SetFileBytes(const std::string& bytes) const
    {
        // The stream closes when the function returns, so the bytes are in the file before a test
        // opens it again.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(BinaryFileOnDisk, WritesTheDocumentedByteLayouts)
{
    {
        // The inner block destroys the writer before FileBytes reads the file.
        bv::binary_file f;
        ASSERT_TRUE(f.Open(path, true));
        EXPECT_TRUE(f.WriteInt32(1));
        EXPECT_TRUE(f.WriteDouble(0.5));
        EXPECT_TRUE(f.WriteString("ab"));
        EXPECT_TRUE(f.WriteWString(L"ab"));
        EXPECT_TRUE(f.WriteBool(true));
    }
    // In order: int32 1, low byte first; 0.5 as the eight bytes of 0x3FE0000000000000; length 2
    // and two single bytes; length 2 and two 16-bit units; one byte for the bool. That makes 4 + 8
    // + 6 + 8 + 1 = 27 bytes.
    EXPECT_EQ(FileBytes(), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 2, 0, 0, 0, 0x61, 0x62,
                                  2, 0, 0, 0, 0x61, 0, 0x62, 0, 1}));
}

TEST_F(BinaryFileOnDisk, WideTextAboveTheBasicPlaneIsStoredAsASurrogatePair)
{
    const std::wstring text = L"a\U0001F600\u00E9";
    {
        bv::binary_file f;
        ASSERT_TRUE(f.Open(std::filesystem::path(path).wstring(), true));
        EXPECT_TRUE(f.WriteWString(text));
    }
    // The length counts 16-bit units, not characters: three characters give 4. U+1F600 less
    // 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
    // 0xDE00, each stored low byte first.
    EXPECT_EQ(FileBytes(), Bytes({4, 0, 0, 0, 0x61, 0, 0x3D, 0xD8, 0x00, 0xDE, 0xE9, 0}));
    bv::binary_file f;
    ASSERT_TRUE(f.Open(path, false));
    std::wstring back;
    EXPECT_TRUE(f.ReadWString(back));
    EXPECT_EQ(back, text);
}

TEST_F(BinaryFileOnDisk, CrcTrailerPassesOnTheSameBytesAndFailsOnAnyChange)
{
    {
        bv::binary_file f;
        ASSERT_TRUE(f.Open(path, true));
        f.WriteInt32(3);
        f.WriteDouble(-2.25);
        f.WriteString("tool");
        f.WriteFloat(1.5f);
        EXPECT_TRUE(f.WriteCRC());
    }
    const std::string good = FileBytes();
    auto readAll = [&](bool& crcOk) {
        bv::binary_file f;
        int32_t i = 0;
        double d = 0;
        std::string s;
        float x = 0;
        // The reads stop at the first failure, but CheckCRC below still runs, so it must also
        // return false after an incomplete read.
        bool ok = f.Open(path, false) && f.ReadInt32(i) && f.ReadDouble(d) && f.ReadString(s) &&
                  f.ReadFloat(x);
        crcOk = f.CheckCRC();
        return ok && i == 3 && d == -2.25 && s == "tool" && x == 1.5f;
    };
    bool crcOk = false;
    EXPECT_TRUE(readAll(crcOk));
    EXPECT_TRUE(crcOk);
    // Flips the lowest bit of one byte at a time, leaving out the last four bytes, which hold the
    // trailer. Only crcOk matters here: a changed value or string length makes the other result
    // false as well.
    for (std::size_t i = 0; i + 4 < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        SetFileBytes(bad);
        readAll(crcOk);
        EXPECT_FALSE(crcOk) << "byte " << i;
    }
}

TEST_F(BinaryFileOnDisk, OpeningAMissingFileFailsAndReadsFail)
{
    bv::binary_file f;
    // SetUp never creates the "missing" directory, so the open has to fail.
    EXPECT_FALSE(f.Open((dir / "missing" / "x.bin").string(), false));
    EXPECT_FALSE(f.IsOpen());
    int32_t v = 0;
    EXPECT_FALSE(f.ReadInt32(v));
}

TEST_F(BinaryFileOnDisk, HostileStringLengthInAFileFailsAtTheEndOfTheData)
{
    // The length reads as 0x7FFFFFFF, about two billion, with only two bytes behind it. The read
    // fails but keeps those two, and the capacity check shows that no room was made for the
    // declared length.
    SetFileBytes(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}));
    bv::binary_file f;
    ASSERT_TRUE(f.Open(path, false));
    std::string s;
    EXPECT_FALSE(f.ReadString(s));
    EXPECT_EQ(s, "ab");
    EXPECT_LT(s.capacity(), 1u << 20);
}

TEST(BinaryFileMemory, ReadsTheDocumentedForms)
{
    bv::binary_file f;
    // A bool byte of 0x80 counts as true, as it need not be 1. Next come a string length of -1,
    // read as an empty string, and a wide string of two units.
    f.OpenString(Bytes({0x80, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0x61, 0, 0x62, 0}));
    bool b = false;
    EXPECT_TRUE(f.ReadBool(b));
    EXPECT_TRUE(b);
    std::string s = "old";
    EXPECT_TRUE(f.ReadString(s));  // stored length -1
    EXPECT_EQ(s, "");
    std::wstring w;
    EXPECT_TRUE(f.ReadWString(w));
    EXPECT_EQ(w, L"ab");
}

TEST(BinaryFileMemory, AShortReadFailsWithoutConsumingAnything)
{
    bv::binary_file f;
    f.OpenString("xyz");
    int32_t v = 0;
    EXPECT_FALSE(f.ReadInt32(v));
    // The failed read must leave the checksum untouched too, or a later CheckCRC would cover bytes
    // nobody received.
    EXPECT_EQ(f.GetCRC(), 0u);
    unsigned char three[3] = {};
    EXPECT_TRUE(f.ReadArray(3, three));
    EXPECT_EQ(three[2], 'z');
}

TEST(BinaryFileMemory, HostileLengthsAndCountsFailWithoutAllocating)
{
    bv::binary_file f;
    f.OpenString(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}));
    std::string s;
    EXPECT_FALSE(f.ReadString(s));
    EXPECT_EQ(s, "a");

    f.OpenString(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}));
    std::wstring w;
    EXPECT_FALSE(f.ReadWString(w));
    EXPECT_EQ(w, L"a");

    f.OpenString(std::string(16, '\0'));
    double d[2];
    // Both counts must be refused before anything is stored, as d has room for two. 0x7FFFFFFF
    // doubles would take 2^34 - 8 bytes, which does not fit in 32 bits. The last read then takes
    // exactly the 16 bytes, so the refusals consumed none.
    EXPECT_FALSE(f.ReadArray(-1, d));
    EXPECT_FALSE(f.ReadArray(0x7FFFFFFF, d));
    EXPECT_TRUE(f.ReadArray(2, d));
}

TEST(BinaryFileMemory, MemoryWritesRoundTripWithTheirTrailer)
{
    bv::binary_file out;
    out.OpenMemoryWrite(64);
    out.WriteUInt32(0xDEADBEEF);
    out.WriteWString(L"x");
    float arr[3] = {1, 2, 3};
    out.WriteArray(3, arr);
    out.WriteCRC();

    bv::binary_file in;
    in.OpenString(out.GetBuffer());
    uint32_t u = 0;
    std::wstring w;
    float back[3] = {};
    EXPECT_TRUE(in.ReadUInt32(u) && in.ReadWString(w) && in.ReadArray(3, back));
    EXPECT_TRUE(in.CheckCRC());
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(w, L"x");
    EXPECT_EQ(back[2], 3.0f);
}

TEST(BinaryFileMemory, WritesFailWhenNothingIsOpenForWriting)
{
    bv::binary_file f;
    EXPECT_FALSE(f.WriteInt32(1));
    EXPECT_FALSE(f.IsOpen());
}

} // namespace
