/*
 * Checks a length that carries its unit, millimetres or inches: conversion, rounding to text,
 * arithmetic and parsing. The default unit is shared by the whole process, so the fixture sets it
 * before and after each test. Parsing is covered by a table run through the narrow and wide
 * overloads, then by random texts whose acceptance must agree with two regular expressions.
 * FromString is the lenient reader and IsDimensionText the strict one.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <sstream>

#include "bv/dimension.h"
#include "bv/str.h"
#include "number_checks.h"

namespace {

// The default unit is process state; every test here starts from millimetres.
class DimensionTest : public ::testing::Test {
protected:
    void SetUp() override { Dimension::SetDefaultUnit(false); }
    // Reset afterwards too, so that a test which switched to inches leaves nothing behind for
    // whatever runs next in the process.
    void TearDown() override { Dimension::SetDefaultUnit(false); }
};

TEST_F(DimensionTest, ConversionsMultiplyBothWays)
{
    EXPECT_EQ(Dimension::InchToMM(1.0), 25.4);
    // Conversion to inches multiplies by 0.03937007874015748 instead of dividing by 25.4, and the
    // product lands just below 1. That is why 25.4 mm and 1 in are not equal below and need IsNear
    // with a tolerance.
    EXPECT_EQ(Dimension::MMToInch(25.4), 0.9999999999999999);
    EXPECT_FALSE(Dimension::FromMM(25.4) == Dimension::FromInch(1.0));
    EXPECT_TRUE(Dimension::FromMM(25.4).IsNear(Dimension::FromInch(1.0), 1e-8));
    EXPECT_EQ(Dimension::Convert(3.0, 1, 1), 3.0);
    EXPECT_EQ(Dimension::Convert(3.0, 1, 0), 3.0 * 0.03937007874015748);
    EXPECT_EQ(Dimension::Convert(3.0, 0, 1), 3.0 * 25.4);
    // Unit 1 is millimetres and 0 is inches; the unknown unit 7 is converted as millimetres here.
    EXPECT_EQ(Dimension::Convert(3.0, 7, 0), 3.0 * 0.03937007874015748);
}

TEST_F(DimensionTest, UnsetAndDefaultUnit)
{
    Dimension d;
    EXPECT_FALSE(d.IsSet());
    EXPECT_TRUE(d.IsMM());
    d.SetValue(1);
    EXPECT_TRUE(d.IsSet());

    Dimension unsetInch(Dimension::kInch, BV_UNSET_VALUE);
    // The unset value passes through conversion unscaled. Multiplied by 25.4 it would no longer
    // compare equal to the marker, and an unset length would look set.
    EXPECT_EQ(unsetInch.GetMM(), BV_UNSET_VALUE);
    unsetInch.ToMM();
    EXPECT_TRUE(unsetInch.IsMM());
    EXPECT_EQ(unsetInch.GetValue(), BV_UNSET_VALUE);
    EXPECT_TRUE(Dimension() == Dimension(Dimension::kInch, BV_UNSET_VALUE));

    Dimension::SetDefaultUnit(true);
    EXPECT_TRUE(Dimension().IsInch());
    // A unit that is neither of the two known ones falls back to the current default, inches here
    // and millimetres further down.
    EXPECT_TRUE(Dimension(7, 1.0).IsInch());
    EXPECT_TRUE(Dimension::Zero().IsInch());
    Dimension::SetDefaultUnit(false);
    EXPECT_TRUE(Dimension().IsMM());
    EXPECT_TRUE(Dimension(7, 1.0).IsMM());
}

TEST_F(DimensionTest, InchLengthAndItsTextForms)
{
    Dimension d(Dimension::kInch, 1.0);
    EXPECT_TRUE(d.IsInch());
    EXPECT_EQ(d.GetInch(), 1.0);
    EXPECT_EQ(d.GetMM(), 25.4);
    EXPECT_EQ(d.ToString(0, true), "1 in");
    EXPECT_EQ(d.ToString(3, false), "1.000");
    // Converts in place: the value goes from 1 to 25.4 together with the unit, so the texts below
    // start from 25.4.
    d.ToMM();
    EXPECT_EQ(d.ToString(3, true), "25.400 mm");
    EXPECT_EQ(d.ToString(0, true), "25 mm");
    EXPECT_EQ(d.ToString(3, false), "25.400");
    EXPECT_EQ(d.ToWString(3, true), L"25.400 mm");
    EXPECT_NEAR(d.GetInch(), 1.0, 1e-8);

    EXPECT_EQ(Dimension::FromMM(-0.0001).ToString(3, true), "0.000 mm");
    EXPECT_EQ(Dimension::FromMM(-0.4).ToString(0, false), "0");  // rounded to zero: no "-0"
    // With -1 decimals the length picks its own count, four for inches.
    EXPECT_EQ(Dimension::FromInch(0.1).ToString(-1, true), "0.1000 in");
    // 1.25 is exact in binary, so this is a true tie: it rounds away from zero to 1.3, where
    // rounding to even would give 1.2. The 0.125 streamed below is another such tie and becomes
    // 0.13.
    EXPECT_EQ(Dimension::FromMM(1.25).ToString(1, false), "1.3");

    std::ostringstream os;
    os << Dimension::FromInch(0.125);
    EXPECT_EQ(os.str(), "0.13 in");
}

// Huge lengths have no fraction left to round: their text is the number itself,
// never "inf", and reads back exactly. Rounded ones read back as rounded.
TEST_F(DimensionTest, EveryFiniteLengthWritesAsTextThatReadsBack)
{
    // Scaling the largest double by 10^4 to round it would overflow to infinity. From 2^52 upwards
    // a double has no fraction bits; 4503599627370497 is 2^52 + 1. The smallest value, 5e-324,
    // must round to zero.
    const double lengths[] = {1.1e296, -1.1e296, std::numeric_limits<double>::max(), 4503599627370497.0,
                              1e15 + 0.25, 123.456789, -0.000123, 5e-324};
    for (const double length : lengths) {
        for (const int decimals : {0, 4, 12}) {
            for (const int unit : {Dimension::kMM, Dimension::kInch}) {
                const std::string text = Dimension(unit, length).ToString(decimals, true);
                SCOPED_TRACE(text);
                Dimension back;
                ASSERT_TRUE(back.FromString(text, false));
                EXPECT_EQ(back.GetUnit(), unit);
                // Parsing must return the rounded value, not the original. Adding 0.0 turns a
                // rounded -0 into plain 0, the form the text has.
                EXPECT_EQ(back.GetValue(), RoundTo(length, decimals) + 0.0);
                if (std::fabs(length) > 1e17) {
                    EXPECT_EQ(back.GetValue(), length);
                }
            }
        }
    }
}

TEST_F(DimensionTest, ArithmeticTakesTheLeftUnit)
{
    const Dimension inch = Dimension::FromInch(1.0);
    const Dimension mm = Dimension::FromMM(25.4);
    const Dimension sum = inch + mm;
    EXPECT_TRUE(sum.IsInch());
    EXPECT_NEAR(sum.GetValue(), 2.0, 1e-12);
    EXPECT_TRUE((mm - inch).IsMM());
    EXPECT_NEAR((mm - inch).GetValue(), 0.0, 1e-12);
    // Dividing one length by another gives a plain ratio after the units are matched, so 25.4 mm
    // over 1 in is 1 and not 25.4.
    EXPECT_NEAR(mm / inch, 1.0, 1e-12);
    EXPECT_EQ((mm * 2.0).GetValue(), 50.8);
    EXPECT_EQ((mm / 2.0).GetValue(), 12.7);
    Dimension acc = Dimension::FromMM(1.0);
    acc += Dimension::FromMM(2.0);
    EXPECT_EQ(acc.GetValue(), 3.0);
    // Lengths are compared, not bare numbers: both sides hold 1.
    EXPECT_TRUE(Dimension::FromMM(1.0) < Dimension::FromInch(1.0));
    EXPECT_TRUE(Dimension::FromInch(1.0) >= Dimension::FromInch(1.0));
}

struct Parse {
    const char* text;
    // Whether a number without a unit is accepted; it then keeps the unit the object already has.
    bool allowBare;
    bool accepted;
    int unit;  // the unit afterwards; the object starts as 7 mm
    double value;
};

// The accepted rows show that a comma works as a decimal point, that digits before it may be
// missing and that blanks around the text are ignored. The refused rows set the limits: at most
// one space before the unit, none after the sign, no exponent and no spelled-out plural.
const Parse kParseTable[] = {
    {"1.0 IN ", false, true, Dimension::kInch, 1.0},
    {"1.023 INch ", false, true, Dimension::kInch, 1.023},
    {"  1.023mm ", false, true, Dimension::kMM, 1.023},
    {"  -1.023mm ", false, true, Dimension::kMM, -1.023},
    {"  .023mm ", false, true, Dimension::kMM, 0.023},
    {"  -1mm ", false, true, Dimension::kMM, -1.0},
    {"0.250000 in", false, true, Dimension::kInch, 0.25},
    {"+0.250000 in", false, true, Dimension::kInch, 0.25},
    {"+.250000 in", false, true, Dimension::kInch, 0.25},
    {"+,250000 in", false, true, Dimension::kInch, 0.25},
    {"-.250000 in", false, true, Dimension::kInch, -0.25},
    {"-,250000 in", false, true, Dimension::kInch, -0.25},
    {"1,023mm", false, true, Dimension::kMM, 1.023},
    {"2 Mm", false, true, Dimension::kMM, 2.0},
    {"1.023", true, true, Dimension::kMM, 1.023},
    {"198789", true, true, Dimension::kMM, 198789.0},
    {"  198789  ", true, true, Dimension::kMM, 198789.0},
    {"3 in", true, true, Dimension::kInch, 3.0},
    // refused: the object stays 7 mm
    {"1.023", false, false, Dimension::kMM, 7.0},
    {"1.023 2mm", false, false, Dimension::kMM, 7.0},
    {"1..023 2mm", false, false, Dimension::kMM, 7.0},
    {"1.023 mn", false, false, Dimension::kMM, 7.0},
    {" - 1.023mm", false, false, Dimension::kMM, 7.0},
    {"1.023 inches", false, false, Dimension::kMM, 7.0},
    {"1.023  mm", false, false, Dimension::kMM, 7.0},
    {"", false, false, Dimension::kMM, 7.0},
    {"", true, false, Dimension::kMM, 7.0},
    {"mm", false, false, Dimension::kMM, 7.0},
    {"1e3 mm", false, false, Dimension::kMM, 7.0},
};

TEST_F(DimensionTest, FromStringTableNarrowAndWide)
{
    for (const auto& c : kParseTable) {
        // A fresh 7 mm object for each row, so that a refused text can be seen to leave both unit
        // and value alone.
        Dimension narrow = Dimension::FromMM(7.0);
        EXPECT_EQ(narrow.FromString(std::string(c.text), c.allowBare), c.accepted) << c.text;
        EXPECT_EQ(narrow.GetUnit(), c.unit) << c.text;
        EXPECT_DOUBLE_EQ(narrow.GetValue(), c.value) << c.text;

        Dimension wide = Dimension::FromMM(7.0);
        EXPECT_EQ(wide.FromString(ToWide(c.text), c.allowBare), c.accepted) << c.text;
        EXPECT_EQ(wide.GetUnit(), c.unit) << c.text;
        EXPECT_DOUBLE_EQ(wide.GetValue(), c.value) << c.text;
    }
}

TEST_F(DimensionTest, BareNumberKeepsTheUnit)
{
    // The object is in inches while the default is millimetres, so this shows that a bare number
    // takes the object's unit and not the default.
    Dimension d = Dimension::FromInch(2.0);
    EXPECT_TRUE(d.FromString(std::string("1.5"), true));
    EXPECT_TRUE(d.IsInch());
    EXPECT_EQ(d.GetValue(), 1.5);
}

TEST_F(DimensionTest, OverlongTextIsRefusedBeforeMatching)
{
    // Long enough to exhaust the stack of a recursive matcher if it ever ran.
    const std::string blanks(200000, ' ');
    Dimension d = Dimension::FromMM(7.0);
    // Without the blanks this text would be accepted, so it is the length alone that refuses it.
    EXPECT_FALSE(d.FromString(blanks + "1 mm", false));
    EXPECT_FALSE(d.FromString(ToWide(blanks + "1 mm"), false));
    EXPECT_FALSE(d.FromString(std::string(200000, '1') + " mm", false));
    EXPECT_FALSE(IsDimensionText(std::string(200000, '1') + "mm"));
    EXPECT_EQ(d.GetValue(), 7.0);
    // The longest real text, the unset value's, still reads back to itself.
    const std::string unset = DoubleToString(BV_UNSET_VALUE, 4) + " mm";
    // Any length limit in the parser must stay above this text plus the two blanks added below, or
    // a written unset value could not be read back.
    EXPECT_GT(unset.size(), 300u);
    EXPECT_TRUE(d.FromString(unset, false));
    EXPECT_EQ(d.GetValue(), BV_UNSET_VALUE);
    EXPECT_TRUE(d.FromString(ToWide(" " + unset + " "), false));
    EXPECT_EQ(d.GetValue(), BV_UNSET_VALUE);
}

TEST_F(DimensionTest, IsDimensionTextIsStrict)
{
    // Upper and lower case mix freely in "in" and "mm", but "inch" may only vary in its first
    // letter. FromString lower-cases first and so takes "1 INCH", which is refused here along with
    // outer blanks, a comma and a missing unit.
    for (const char* yes : {"1 in", "1mm", "2.5Inch", "-.5 MM", "+3 iN", "1. in"})
        EXPECT_TRUE(IsDimensionText(yes)) << yes;
    for (const char* no : {"1 INCH", " 1 in", "1 in ", "1,5 mm", "1", "1  mm", "in", "1 inches"})
        EXPECT_FALSE(IsDimensionText(no)) << no;
}

// The scanner that replaced the backtracking matcher accepts the same language:
// random texts over the characters that matter, against the expressions the
// parser used to run (lower-casing first for FromString, as it does).
TEST_F(DimensionTest, ScannerAcceptsWhatTheExpressionsAccepted)
{
    const std::regex fromString(
        "^\\s*([+-]?[0-9]+[\\.,]?[0-9]*|[+-]?[\\.,][0-9]+) ?(in|IN|In|iN|inch|Inch|mm|MM|Mm|mM)?\\s*$");
    const std::regex strict("([+-]?[0-9]+\\.?[0-9]*|[+-]?\\.[0-9]+) ?(in|IN|In|iN|inch|Inch|mm|MM|Mm|mM)");
    // Holds the characters the expressions can match, plus 'x', which no valid text contains.
    const std::string alphabet = "0123456789.,+- \tinchmINCHMx";
    std::mt19937 random(66);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 9, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The match refers into lower, which therefore has to stay alive and unchanged while m[2],
        // the unit, is read.
        std::smatch m;
        const bool expected = std::regex_match(lower, m, fromString);
        for (bool bare : {false, true}) {
            Dimension d = Dimension::FromMM(7.0);
            const bool hasUnit = expected && m[2].length() > 0;
            EXPECT_EQ(d.FromString(text, bare), expected && (bare || hasUnit)) << "[" << text << "]";
            Dimension w = Dimension::FromMM(7.0);
            EXPECT_EQ(w.FromString(ToWide(text), bare), expected && (bare || hasUnit)) << "[" << text << "]";
            // Compared for refused texts as well, where both objects must still hold 7.
            EXPECT_EQ(w.GetValue(), d.GetValue()) << "[" << text << "]";
        }
        // The strict check gets the text as drawn, not the lower-cased copy, because case matters
        // to it.
        EXPECT_EQ(IsDimensionText(text), std::regex_match(text, strict)) << "[" << text << "]";
    }
    // The text that took the matcher quadratic time: digits and one letter.
    Dimension d;
    // This text and the next two are each 400 characters long. The accepted one shows that 400 is
    // within the length limit, so the other two are refused for their content.
    EXPECT_FALSE(d.FromString(std::string(399, '1') + "x", true));
    EXPECT_TRUE(d.FromString("1." + std::string(396, '1') + "mm", false));
    // As long, but too large to hold: refused, never read as 0.
    EXPECT_FALSE(d.FromString(std::string(398, '1') + "mm", false));
}

TEST_F(DimensionTest, LengthNumbers) { CheckLengthNumbers(); }

}  // namespace
