/*
 * Checks Base64 encoding and decoding with fixed vectors, round trips, damaged text and lengths
 * that must be refused. Base64Decode gives only the bytes it could decode, while Base64DecodeAll
 * fills a string and also reports whether the text was accepted as a whole, so the tests put the
 * same input through both. The tests share no state and can run in any order.
 */
#include "bv/base64.h"

#include "log_capture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <random>
#include <string>

namespace {

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(bv::Base64Encode(plain), text);
        EXPECT_EQ(bv::Base64Encode(plain.data(), static_cast<int32_t>(plain.size())), text);
        EXPECT_EQ(bv::Base64Decode(text), plain);
        std::string bytes;
        EXPECT_TRUE(bv::Base64DecodeAll(text, bytes)) << text;
        EXPECT_EQ(bytes, plain);
    }
}

TEST(Base64, RoundTripsEveryByte)
{
    std::mt19937 rng(11);
    for (int n = 0; n < 300; ++n) {
        std::string data(n, '\0');
        // Lengths below 256 hold the values 0 to n-1, longer ones pseudo-random values. The fixed
        // seed makes a failing length fail again on the next run.
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<char>(n < 256 ? i : rng());
        const std::string text = bv::Base64Encode(data);
        // Each started group of three bytes gives four characters: n = 4 gives (4 + 2) / 3 = 2
        // groups, so 8 characters. The integer division has to come before the multiplication.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4u);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(bv::Base64Decode(text), data) << n;
    }
}

TEST(Base64, DecodingStopsAtFirstForeignCharacter)
{
    struct Case {
        const char* text;
        const char* bytes;
        bool whole;
    };
    const Case cases[] = {
        {"Zm9v\nYmFy", "foo", false}, // a line break ends the decoding
        {"Zm9v YmFy", "foo", false},
        {"Zm9vYg", "foob", true},      // missing padding still decodes
        {"Zm9vYmE", "fooba", true},
        {"Zm9vY", "foo", true},        // a single leftover character gives nothing
        {"Zg==Zm8=", "f", false},      // nothing after the first "=" is read
        {"Zm9v-_", "foo", false},      // the URL alphabet is foreign
        {"====", "", true},
        {"\n", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bv::Base64Decode(c.text), c.bytes) << c.text;
        // The old content must be gone afterwards, even when decoding stops early and returns
        // false.
        std::string bytes = "stale";
        EXPECT_EQ(bv::Base64DecodeAll(c.text, bytes), c.whole) << c.text;
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(Base64, Alphabet)
{
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        // isalnum gets the int c, never the char, which can be negative from 128 up. The c < 128
        // test keeps out letters that a locale might add.
        const bool expected = std::isalnum(c) && c < 128 ? true : (ch == '+' || ch == '/');
        EXPECT_EQ(bv::IsBase64Char(ch), expected) << c;
    }
}

TEST(Base64, RefusesLengthsItCannotSize)
{
    LogCapture log;
    const char byte = 'x';
    EXPECT_EQ(bv::Base64Encode(&byte, -1), "");

    // 2^31 bytes of address space, never touched: the encoder must refuse
    // before reading.
    const std::size_t size = std::size_t(1) << 31;
    void* region = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Ends the test here if the mapping fails, so that MAP_FAILED is never passed on as text.
    ASSERT_NE(region, MAP_FAILED);
    EXPECT_EQ(bv::Base64Encode(std::string_view(static_cast<const char*>(region), size)), "");
    munmap(region, size);
    EXPECT_NE(log.Text().find("refused"), std::string::npos);
}

} // namespace
