/*
 * Pins down how numbers turn into text and back, through the plain string helpers, then lengths
 * with units, then JSON values. Expected texts have a decimal point throughout, while input may
 * carry a comma, so the same expectations can hold under either kind of locale. The first two
 * groups also run the shared hostile texts, each starting from a known value, to show that a
 * refusal changes nothing and an accepted text gives a finite number.
 */
#include "number_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "hostile_numbers.h"

void CheckNumberText()
{
    EXPECT_EQ(DoubleToString(-0.0001, 3), "0.000");
    EXPECT_EQ(DoubleToString(-0.3, 0), "-0");
    EXPECT_EQ(DoubleToString(-0.0, 2), "0.00");
    // A negative count of decimals is taken by its size here: -2 gives two.
    EXPECT_EQ(DoubleToString(1.23456, -2), "1.23");
    EXPECT_EQ(DoubleToString(-100.0, 2), "-100.00");
    EXPECT_EQ(DoubleToWString(-0.0001, 3), L"0.000");
    EXPECT_EQ(DoubleToWString(2.5, 1), L"2.5");
    EXPECT_EQ(FloatToString(1234.5f, 2), "1234.50");
    EXPECT_EQ(CommaToPoint(std::string("1,5")), "1.5");
    EXPECT_EQ(CommaToPoint(std::wstring(L"1,5")), L"1.5");
    char buf[] = "2,25";
    CommaToPoint(buf);
    EXPECT_STREQ(buf, "2.25");

    // 1.25 is exact in binary, so this is a true tie: it goes away from zero, to 1.3, and its
    // negative to -1.3.
    EXPECT_EQ(RoundTo(1.25, 1), 1.3);
    EXPECT_EQ(RoundTo(-1.25, 1), -1.3);
    EXPECT_EQ(RoundTo(25.4, 0), 25.0);
    EXPECT_EQ(RoundTo(1e300, 2), 1e300);  // no integer conversion to overflow

    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"  -1,5", -1.5}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"- 5", 0.0}, {"5mm", 5.0},
        {"abc", 0.0}, {"", 0.0}, {"+2.5", 2.5}, {"\t3", 3.0}, {"1.5E-2", 0.015},
        {"0.1234567890123456789012", 0.12345678901234568},  // more digits than 64 bits hold
        {"99999999999999999999999", 1e23},                 // saturates, never wraps negative
    };
    // The tolerance scales with the expected value, so rows expecting 0 must match exactly.
    for (const auto& c : cases)
        EXPECT_NEAR(ParseNumber(c.text), c.value, std::abs(c.value) * 1e-12) << c.text;
    EXPECT_GT(ParseNumber("99999999999999999999999"), 0.0);
    EXPECT_EQ(ParseNumber("0e999"), 0.0);  // never 0 times infinity

    // A typed number is refused, leaving the value, without a finite one.
    const std::set<std::string> refused = {"1e999", "-1e999", "nan", "inf", "", "mm", std::string(400, '9')};
    for (const HostileNumber& h : HostileNumbers()) {
        // No hostile text reads as 7, so a 7 afterwards means the value was left alone.
        double value = 7;
        const bool read = ParseFiniteNumber(h.text.c_str(), value);
        // Checked both ways: a hostile text missing from the refused set must be read. A new row
        // in the shared list that should be refused has to be added to that set too.
        EXPECT_EQ(read, !refused.count(h.text)) << h.label;
        EXPECT_TRUE(std::isfinite(value)) << h.label;
        if (!read)
            EXPECT_EQ(value, 7) << h.label;
    }
    // Reading stops at the first character that does not fit: "0x1p4" gives the 0 before the x,
    // and "5mm" gives 5. Minus zero compares equal to 0, so its sign is not checked.
    const std::pair<const char*, double> read[] = {{"1,5", 1.5}, {"0x1p4", 0}, {"5mm", 5}, {"-0", 0}, {"1e308", 1e308}};
    for (const auto& [text, expected] : read) {
        double value = 7;
        EXPECT_TRUE(ParseFiniteNumber(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
}

void CheckLengthNumbers()
{
    EXPECT_EQ(StringToDouble("2,5"), 2.5);
    EXPECT_EQ(StringToDouble("  -0.25xyz"), -0.25);
    EXPECT_EQ(StringToDouble("mm"), 0.0);
    Dimension d = Dimension::FromMM(0);
    EXPECT_TRUE(d.FromString(std::string("1,023mm"), false));
    EXPECT_DOUBLE_EQ(d.GetValue(), 1.023);
    EXPECT_TRUE(d.FromString(std::wstring(L"-.25 in"), false));
    // The number stays in the unit typed: d began in millimetres, yet "-.25 in" gives -0.25, not
    // -6.35.
    EXPECT_DOUBLE_EQ(d.GetValue(), -0.25);
    EXPECT_EQ(Dimension::FromMM(1.5).ToString(2, true), "1.50 mm");
    EXPECT_EQ(Dimension::FromMM(1.5).ToWString(-1, true), L"1.5000 mm");

    // Typed lengths: refused, the length left as it was, or finite.
    for (const HostileNumber& h : HostileNumbers()) {
        Dimension length = Dimension::FromMM(7);
        const bool read = length.FromString(h.text, true);
        EXPECT_TRUE(std::isfinite(length.GetValue())) << h.label;
        if (!read)
            EXPECT_EQ(length.GetValue(), 7) << h.label;
    }
    Dimension huge = Dimension::FromMM(7);
    EXPECT_FALSE(huge.FromString(std::string(400, '9'), true));  // never read as 0
    EXPECT_EQ(huge.GetValue(), 7);
}

void CheckJsonNumbers()
{
    std::string out;
    json_value::Double(-2.5).Write(out);
    EXPECT_EQ(out, "-2.500000");
    json_value v;
    // An assertion that ends the function, because the lines below index into the parsed array.
    ASSERT_TRUE(v.Parse("[0.5, 1.25e1, \"2.5\", \" 7x\"]"));
    double d = 0;
    EXPECT_TRUE(v[0].GetDouble(d) && d == 0.5);
    EXPECT_TRUE(v[1].GetDouble(d) && d == 12.5);
    // The second argument lets a quoted number be read as a number.
    EXPECT_TRUE(v[2].GetDouble(d, true) && d == 2.5);
    int i = 0;
    EXPECT_TRUE(v[3].GetInt(i, true) && i == 7);
    Dimension len = Dimension::FromInch(0.1);
    json_value s;
    s.SetDimension(len);
    std::string t;
    // A length is stored as text with four decimals and its own unit, so 0.1 inch is not turned
    // into millimetres.
    EXPECT_TRUE(s.GetString(t) && t == "0.1000 in");
}
