// The one reading of typed numbers against an oracle of its own, over texts
// drawn from the characters people type into number fields, in both decimal
// conventions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "bv/str.h"
#include "gui/TypedNumber.h"
#include "typed_number_oracle.h"

namespace {

// A text of up to `length` characters, mostly the makings of a number.
std::string DrawTypedText(std::mt19937& random)
{
    // Pieces of several characters make the rare forms likely: "1", "e-" and "320" join into
    // 1e-320, below the normal range of a double, and "5", "e" and "999" into an overflow.
    static const std::string pieces[] = {"0", "1", "5", "9", "12", "000", ".", ",", "e", "E", "-", "+",
                                         " ", "e-", "e+3", "999", "320", "/", "x", "mm", "in", "nan", "inf"};
    std::uniform_int_distribution<int> count(0, 6);
    // Both ends of the distribution are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::string text;
    // Zero draws leave the text empty, so empty input is compared too.
    for (int n = count(random); n > 0; --n)
        text += pieces[piece(random)];
    return text;
}

}  // namespace

TEST(TypedNumber, EveryDrawnTextReadsAsTheOracleSaysInBothConventions)
{
    // The fixed seed lets a failing text come up again on the next run.
    std::mt19937 random(20261216);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = DrawTypedText(random);
        for (const char separator : {'.', ','}) {
            const auto read = ReadTypedNumber(ToWide(text), static_cast<wchar_t>(separator));
            const auto expected = OracleNumber(text, separator);
            // Stops the test on a mismatch, since dereferencing an empty `read` below would be
            // undefined.
            ASSERT_EQ(read.has_value(), expected.has_value()) << "'" << text << "' with '" << separator << "'";
            if (expected) {
                EXPECT_EQ(*read, *expected) << "'" << text << "'";
                // -0 == 0 holds, so the comparison above can't tell them apart; only the sign bit
                // shows it.
                EXPECT_FALSE(std::signbit(*read) && *read == 0) << "'" << text << "' reads as -0";
            }
        }
    }
}

TEST(TypedNumber, TheFiguresOfTheReports)
{
    struct Case {
        const wchar_t* text;
        wchar_t separator;
        bool number;
        double value;
    };
    // A separator of the other convention is refused, not skipped as grouping: "1,500" with '.' is
    // neither 1500 nor 1.5. The 17-digit figure lies above 2^53, where doubles are 2 apart, so it
    // must round as the compiler rounds the literal.
    const Case cases[] = {
        {L"1e999", L'.', false, 0},   {L"1e-320", L'.', false, 0}, {L"1,500", L'.', false, 0},
        {L"3/4", L'.', false, 0},     {L"1.500,5", L'.', false, 0}, {L"1.500,5", L',', false, 0},
        {L"12,5", L'.', false, 0},    {L"12,5", L',', true, 12.5},  {L"12.5", L',', false, 0},
        {L"", L'.', false, 0},        {L"nan", L'.', false, 0},     {L"inf", L'.', false, 0},
        {L"0x1p4", L'.', false, 0},   {L" -0 ", L'.', true, 0},     {L"2.5e3", L'.', true, 2500},
        {L"12345678901234567", L'.', true, 12345678901234567.0},
    };
    for (const Case& c : cases) {
        const auto read = ReadTypedNumber(c.text, c.separator);
        EXPECT_EQ(read.has_value(), c.number) << ToUtf8(c.text);
        if (read && c.number)
            EXPECT_EQ(*read, c.value) << ToUtf8(c.text);
    }
    // Overflows by digits alone, with no exponent: about 1e400 against a double's limit near
    // 1.8e308.
    EXPECT_FALSE(ReadTypedNumber(std::wstring(400, L'9'), L'.'));
}

TEST(TypedNumber, LengthsTakeAUnitWordAndIntegersAWholeNumber)
{
    // The unit is matched whatever its case and with or without a space before it; it comes back
    // as 0 for inches, 1 for millimetres and -1 when no word was typed.
    const auto inch = ReadTypedLength(L"2.5 In", L'.');
    ASSERT_TRUE(inch);
    EXPECT_EQ(inch->value, 2.5);
    EXPECT_EQ(inch->unit, 0);
    const auto mm = ReadTypedLength(L"7mm", L'.');
    ASSERT_TRUE(mm);
    EXPECT_EQ(mm->unit, 1);
    EXPECT_EQ(ReadTypedLength(L"7", L'.')->unit, -1);
    // In turn: no number, an unknown word, two units, an overflowing number and the other
    // convention's comma.
    for (const wchar_t* text : {L"mm", L"7 xx", L"7 mm mm", L"1e999 mm", L"1,5 in"})
        EXPECT_FALSE(ReadTypedLength(text, L'.')) << ToUtf8(text);
}
