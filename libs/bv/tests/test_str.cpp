/*
 * Pins down the text helpers: conversion between UTF-8 and wide strings, trimming and line
 * splitting, hexadecimal, angles and number text. Most tests are tables or single calls with
 * literal results, and they dwell on malformed bytes, empty input and characters just outside an
 * accepted range. Bytes are written as escapes, so the expected UTF-8 does not depend on how the
 * source is encoded. The tests share no state, and the number checks live in a helper header.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "bv/str.h"
#include "byte_string.h"
#include "number_checks.h"

namespace {

TEST(Utf8Codec, DecodesAndMarksMalformedBytes)
{
    // A sequence cut off at the end gives one question mark however many of its bytes came, so E2
    // 82 gives one, not two.
    struct Case {
        std::string in;
        std::wstring out;
    } cases[] = {
        {"abc", L"abc"},
        {Bytes({0xC3, 0xA9}), L"\u00e9"},
        {Bytes({0xE2, 0x82, 0xAC}), L"\u20ac"},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {Bytes({0x80}), L"?"},                           // lone continuation byte
        {Bytes({0xC3}) + "a", L"?a"},                    // lead byte, then ASCII
        {Bytes({0xE2, 0x82}), L"?"},                     // cut off at the end
        {Bytes({0xF8}) + "x", L"?x"},                    // no such lead byte
        {Bytes({0xC3, 0xE2, 0x82, 0xAC}), L"\u20ac"},    // interrupted sequence gives nothing
        {"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToWide(c.in), c.out) << c.in;
}

TEST(Utf8Codec, EncodesWholeCodePoints)
{
    EXPECT_EQ(ToUtf8(std::wstring(L"\u20ac")), Bytes({0xE2, 0x82, 0xAC}));
    EXPECT_EQ(ToUtf8(std::wstring(L"\u00e9")), Bytes({0xC3, 0xA9}));
    // One wide character holds the whole code point, which needs a wchar_t wider than 16 bits; the
    // loop below needs that too, or its counter would wrap before reaching 0x10000.
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), Bytes({0xF0, 0x9F, 0x98, 0x80}));
    // 0x110000 is one past the last Unicode code point, so there is nothing to encode.
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "?");
    EXPECT_EQ(WStringToString(L"d\u00e9j\u00e0"), "d\xC3\xA9j\xC3\xA0");

    // Every code point of the Basic Multilingual Plane survives a round trip.
    std::wstring all;
    // The range takes in the surrogates 0xD800 to 0xDFFF, so both directions must carry them like
    // other values instead of replacing them.
    for (wchar_t c = 1; c < 0x10000; ++c)
        all.push_back(c);
    EXPECT_EQ(ToWide(ToUtf8(all)), all);
}

TEST(Utf8Codec, StreamsWideTextAsUtf8)
{
    std::ostringstream os;
    os << std::wstring(L"caf\u00e9");
    EXPECT_EQ(os.str(), "caf\xC3\xA9");
    std::istringstream is("  na\xC3\xAFve rest");
    // Extraction skips the leading blanks and stops at the next one, as it does for a narrow
    // string.
    std::wstring w;
    is >> w;
    EXPECT_EQ(w, L"na\u00efve");
}

TEST(TextFunctions, CaseBlanksAndLines)
{
    std::string s = "AbC \xC3\x89z";
    ToLower(s);
    EXPECT_EQ(s, "abc \xC3\x89z");  // only ASCII letters change

    EXPECT_EQ(Trimmed(std::string(" \t\r\n x y \v\f")), "x y");
    // A0 can be the last byte of a UTF-8 character, as in C3 A0, so trimming it as a blank would
    // cut such a character in two.
    EXPECT_EQ(Trimmed(std::string("\xA0x")), "\xA0x");
    EXPECT_EQ(Trimmed(std::wstring(L"\t  x  ")), L"x");
    EXPECT_EQ(Trimmed(std::string("   ")), "");

    std::string e = "a,b,,c";
    EraseChar(e, ',');
    EXPECT_EQ(e, "abc");

    using Lines = std::vector<std::string>;
    EXPECT_EQ(separateIntoLines(""), Lines{});
    EXPECT_EQ(separateIntoLines("1"), Lines{"1"});
    EXPECT_EQ(separateIntoLines("1\n1"), (Lines{"1", "1"}));
    // A newline ends a line and does not open another, so a closing one adds no empty line; a
    // carriage return is dropped at a line's end, even with no newline after it.
    EXPECT_EQ(separateIntoLines("1\n1\n"), (Lines{"1", "1"}));
    EXPECT_EQ(separateIntoLines("\n\n\n"), (Lines{"", "", ""}));
    EXPECT_EQ(separateIntoLines("1\n12\n123\r\n"), (Lines{"1", "12", "123"}));
    EXPECT_EQ(separateIntoLines("1\n12\n123\r"), (Lines{"1", "12", "123"}));

    EXPECT_TRUE(endsWith("1", '1'));
    EXPECT_TRUE(endsWith("1\n2", '2'));
    EXPECT_FALSE(endsWith("1\n1\n", '\r'));
    EXPECT_FALSE(endsWith("", ' '));
}

TEST(TextFunctions, Hexadecimal)
{
    struct Case {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"ff", 255}, {"FF", 255}, {"0", 0}, {"", 0}, {"123456789", 0x23456789},
        {"G", 0xFFFFFFFF}, {"g", 0xFFFFFFFF}, {":", 0xFFFFFFFF}, {"@", 0xFFFFFFFF}, {"1 ", 0xFFFFFFFF},
        {"DeadBeef", 0xDEADBEEF},
    };
    // Nine digits keep the low eight, so 123456789 gives 0x23456789, and a character that is no
    // hex digit makes the whole result 0xFFFFFFFF. The colon and the at sign sit right after '9'
    // and right before 'A' in ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(HexToUInt(c.text), c.value) << c.text;
    EXPECT_EQ(HexToUInt(std::string("a0")), 0xA0u);

    EXPECT_EQ(UIntToHex(0), "0");
    EXPECT_EQ(UIntToHex(255), "FF");
    EXPECT_EQ(UIntToHex(4096), "1000");
    EXPECT_EQ(UIntToHex(0xFFFFFFFF), "FFFFFFFF");

    // Each byte keeps two digits, 0A and not A, unlike UIntToHex, which pads nothing.
    EXPECT_EQ(BytesToHex({0x0A, 0xFF}, ":"), "0A:FF");
    EXPECT_EQ(BytesToHex({0x0A, 0xFF}, nullptr), "0AFF");
    EXPECT_EQ(BytesToHex({}, ":"), "");
}

TEST(TextFunctions, AnglesAndDigits)
{
    EXPECT_DOUBLE_EQ(RadToDeg(3.141592653589793), 180.0);
    EXPECT_DOUBLE_EQ(DegToRad(90.0), 3.141592653589793 / 2);
    EXPECT_TRUE(IsDigitChar('0') && IsDigitChar('9'));
    EXPECT_FALSE(IsDigitChar('a') || IsDigitChar('/') || IsDigitChar(':'));
}

TEST(NumberText, FormatsParsesAndRounds) { CheckNumberText(); }

}  // namespace
