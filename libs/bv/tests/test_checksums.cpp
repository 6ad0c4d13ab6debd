/*
 * Checks the CRC-32 and SHA-256 routines against known digests, and the CRC against zlib as well.
 * The CRC keeps its state in a caller's variable that starts at 0 and is updated in place, so data
 * may be fed in pieces or as numbers; SHA-256 takes its whole input in one call.
 */
#include "bv/crc32.h"
#include "bv/sha256.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

namespace {

uint32_t Crc(const std::string& s)
{
    uint32_t crc = 0;
    return bv::Crc32Update(crc, s.data(), s.size());
}

TEST(Crc32, StandardValues)
{
    EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc("abc"), 0x352441C2u); // bytes C2 41 24 35 in a file
    EXPECT_EQ(Crc(""), 0u);
    EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Crc32, RunningValueMatchesWholeAndZlib)
{
    std::mt19937 rng(7);
    std::string data(10000, '\0');
    for (auto& c : data)
        c = static_cast<char>(rng());
    // Cuts at 0 and at the full size leave one of the two parts empty. The zero-length update
    // between the parts must leave the running value as it was.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(4999), data.size()}) {
        uint32_t crc = 0;
        bv::Crc32Update(crc, data.data(), cut);
        bv::Crc32Update(crc, data.data() + cut, 0);
        const uint32_t result = bv::Crc32Update(crc, data.data() + cut, data.size() - cut);
        EXPECT_EQ(result, crc);
        EXPECT_EQ(crc, Crc(data)) << cut;
    }
    const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
    EXPECT_EQ(Crc(data), static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(data.size()))));
}

// The expected strings carry an explicit length because their zero bytes would otherwise end them
// early. In four bytes -2 is 0xFFFFFFFE, fed as fe ff ff ff, and the double 1.0 is
// 0x3FF0000000000000, fed from its low end, so f0 3f come last.
TEST(Crc32, ValuesAreFedAsLittleEndianBytes)
{
    auto fed = [](const std::string& bytes) { return Crc(bytes); };
    uint32_t one = 0;
    EXPECT_EQ(bv::Crc32Update(one, 1), fed(std::string("\x01\x00\x00\x00", 4)));
    uint32_t minus = 0;
    EXPECT_EQ(bv::Crc32Update(minus, -2), fed(std::string("\xfe\xff\xff\xff", 4)));
    uint32_t d = 0;
    EXPECT_EQ(bv::Crc32Update(d, 1.0), fed(std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8)));
    // The forms chain like the byte form.
    uint32_t chained = 0;
    bv::Crc32Update(chained, 1);
    bv::Crc32Update(chained, 1.0);
    EXPECT_EQ(chained, fed(std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf0\x3f", 12)));
}

TEST(Sha256, StandardVectors)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    // Padding adds one byte and an 8-byte length to 64-byte blocks. So 55 bytes just fill one
    // block (55 + 1 + 8 = 64), while 56 spill into a second; 119 and 120 are the same edge one
    // block later.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // Lengths around the padding boundaries.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bv::Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
        const auto* first = reinterpret_cast<const unsigned char*>(c.input.data());
        // The old text shows that the digest replaces what the string held and is not appended to
        // it.
        std::string out = "stale";
        bv::Sha256Hex(first, first + c.input.size(), out);
        EXPECT_EQ(out, c.digest);
    }
}

} // namespace
