/*
 * Round-trips values through two in-memory binary formats and feeds the readers damaged bytes. The
 * usual path is to write with one object, hand its finished buffer to a reader and read back in
 * the order of writing. The handmade inputs carry lengths far beyond the data, so they show what a
 * failed read returns and what it leaves in its target.
 */
#include "bv/archive.h"
#include "bv/binary_stream.h"
#include "byte_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BinaryStream, TagsAreTheCrcOfTheName)
{
    EXPECT_EQ(bv::BinaryTag("abc"), 0x352441C2u);
    // The tag is stored low byte first, so 0x352441C2 becomes C2 41 24 35.
    bv::binary_file_reader_string in(Bytes({0xC2, 0x41, 0x24, 0x35}));
    EXPECT_TRUE(in.CheckTag("abc"));
    bv::binary_file_reader_string wrong(Bytes({0xC2, 0x41, 0x24, 0x36}));
    EXPECT_FALSE(wrong.CheckTag("abc"));
}

TEST(BinaryStream, WriterAndReaderRoundTrip)
{
    bv::binary_file_writer_string out;
    EXPECT_TRUE(out.WriteTag("tools"));
    EXPECT_TRUE(out.WriteInt32(-7));
    EXPECT_TRUE(out.WriteDouble(0.5));
    EXPECT_TRUE(out.WriteString("ab"));
    EXPECT_TRUE(out.WriteString(""));
    EXPECT_TRUE(out.WriteBool(false));
    const std::string bytes = out.GetString();
    // The tag and the int32 take 4 bytes each, so the double starts at offset 8; 0.5 is
    // 0x3FE0000000000000, low byte first.
    EXPECT_EQ(bytes.substr(8, 8), Bytes({0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    out.close();
    EXPECT_FALSE(out.WriteInt32(1));

    bv::binary_file_reader_string in(bytes);
    int32_t i = 0;
    double d = 0;
    // The targets start with values unlike those written, so an empty string or a false that is
    // not stored shows up.
    std::string s, e = "x";
    bool b = true;
    EXPECT_TRUE(in.CheckTag("tools"));
    EXPECT_TRUE(in.ReadInt32(i) && in.ReadDouble(d) && in.ReadString(s) && in.ReadString(e));
    EXPECT_TRUE(in.ReadBool(b));
    EXPECT_EQ(i, -7);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(e, "");
    EXPECT_FALSE(b);
    EXPECT_FALSE(in.good());
}

TEST(BinaryStream, InMemoryReaderShortensItsLastRead)
{
    bv::binary_file_reader_string in(std::vector<unsigned char>{1, 2, 3, 4, 5});
    unsigned char buf[8] = {};
    EXPECT_EQ(in.read(8, buf), 5u);
    EXPECT_FALSE(in.good());
    in.close();
    // Closing clears the end-of-data state.
    EXPECT_TRUE(in.good());
}

TEST(BinaryStream, HostileStringLengthsFailWithoutAllocating)
{
    for (auto len : {Bytes({0xFF, 0xFF, 0xFF, 0x7F}), Bytes({0xFF, 0xFF, 0xFF, 0xFF})}) {
        bv::binary_file_reader_string in(len + "abc");
        std::string s;
        EXPECT_FALSE(in.ReadString(s));
        // A small capacity shows that the claimed 2147483647 characters were not reserved up
        // front.
        EXPECT_LT(s.capacity(), 1u << 20);
    }
    bv::binary_file_reader_string in(std::string(8, '\0'));
    int32_t v[2];
    // The 8 zero bytes would fill both elements, so only the negative count can make this fail.
    EXPECT_FALSE(in.ReadArray(-2, v));
}

TEST(Archive, BufferRoundTripWithTrailer)
{
    bv::archive_buffer_out out(16);
    out << true << int32_t(-3) << uint32_t(7) << uint8_t(200) << 1.25f << -0.5 << std::string("mesh");
    EXPECT_TRUE(out.WriteString("xy"));
    EXPECT_TRUE(out.WriteCRC());
    // Once the trailer is written the archive takes no more data.
    EXPECT_FALSE(out.WriteLong(1));

    bv::archive_buffer_in in(out.GetBuffer());
    bool b = false;
    int32_t i = 0;
    uint32_t u = 0;
    uint8_t c = 0;
    float f = 0;
    double d = 0;
    std::string s, s2;
    in >> b >> i >> u >> c >> f >> d >> s;
    EXPECT_TRUE(in.ReadString(s2));
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(c, 200);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(d, -0.5);
    EXPECT_EQ(s, "mesh");
    EXPECT_EQ(s2, "xy");
    // The trailer is the last thing in the data: reading it must not make the
    // archive report failure.
    EXPECT_TRUE(in.CheckCRC());
    EXPECT_TRUE(in.good());
    EXPECT_FALSE(in.ReadInt(i));
    EXPECT_FALSE(in.good());
}

TEST(Archive, BoolsAreThirtyTwoBitAndAnyNonZeroIsTrue)
{
    bv::archive_buffer_out out;
    out << false << true;
    EXPECT_EQ(out.GetBuffer(), Bytes({0, 0, 0, 0, 1, 0, 0, 0}));
    // These bytes are 256, so testing the low byte alone would give false.
    bv::archive_buffer_in in(Bytes({0, 1, 0, 0}));
    bool b = false;
    in >> b;
    EXPECT_TRUE(b);
}

TEST(Archive, ChangedDataFailsTheTrailer)
{
    bv::archive_buffer_out out;
    out << int32_t(42) << 3.5;
    out.WriteCRC();
    std::string bytes = out.GetBuffer();
    // Flips one bit of the stored 42, making it 4138; the data keeps its length, so only the
    // trailer can tell.
    bytes[1] ^= 0x10;
    bv::archive_buffer_in in(bytes);
    int32_t i;
    double d;
    in >> i >> d;
    EXPECT_FALSE(in.CheckCRC());
}

TEST(Archive, HostileStringLengthsStopAtTheEndOfTheData)
{
    bv::archive_buffer_in in(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}));
    std::string s;
    EXPECT_FALSE(in.ReadString(s));
    EXPECT_EQ(s, "ab");
    EXPECT_FALSE(in.good());

    bv::archive_buffer_in in2(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}));
    std::string t = "keep";
    in2 >> t;
    EXPECT_EQ(t, "ab");
    EXPECT_FALSE(in2.good());

    bv::archive_buffer_in in3(Bytes({5, 0}));
    std::string u = "keep";
    in3 >> u;  // the length itself cannot be read
    EXPECT_EQ(u, "keep");
}

} // namespace
