// The ends of a range as a person is told them.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "bv/RangeEndText.h"
#include "bv/str.h"

namespace {

// A range's end told to a person is one the range holds, and exact whenever a
// few decimals give it: a range from 0.00025 is not told as from "0.000", nor
// one up to 10,000 mm in inches as up to "393.7008" (10,000.0003 mm).
TEST(RangeEndText, EndsReadAsFiguresTheRangeHolds)
{
    struct Case {
        double end;
        int decimals;
        bool least;
        const wchar_t* shown;
    } cases[] = {
        {0.00025, 3, true, L"0.00025"},      {0.0001, 4, true, L"0.0001"},     {10000 / 25.4, 4, false, L"393.7007"},
        {-100000 / 25.4, 4, true, L"-3937.0078"}, {0.1 / 25.4, 4, true, L"0.0040"}, {1 / 25.4, 4, true, L"0.0394"},
        {0.0, 4, true, L"0.0000"},           {25.0, 3, false, L"25.000"},      {50.8 / 25.4, 4, false, L"2.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeEndToWString(c.end, c.decimals, c.least), c.shown) << c.end;
    EXPECT_EQ(RangeEndToFigures(10000 / 25.4, 6, false), L"393.7");
    EXPECT_EQ(RangeEndToFigures(1 / 25.4, 6, true), L"0.0393701");
    EXPECT_EQ(RangeEndToFigures(0.00025 / 25.4, 6, true), L"9.84252e-06");
    EXPECT_EQ(RangeEndToFigures(25400, 6, false), L"25400");
    // A notice tells the figure a field's refusal tells, without its closing zeros.
    const struct {
        double end;
        int decimals;
        bool least;
        const wchar_t* told;
    } notices[] = {
        {10000 / 25.4, 4, false, L"393.7007"}, {393.7, 4, false, L"393.7"},   {0.1 / 25.4, 4, true, L"0.004"},
        {100000 / 25.4, 4, false, L"3937.0078"}, {3937, 4, false, L"3937"},   {-3937, 4, true, L"-3937"},
        {10000, 3, false, L"10000"},            {0.00025, 3, true, L"0.00025"}, {0.0, 4, true, L"0"},
        {-0.0, 3, true, L"0"},
    };
    for (const auto& n : notices)
        EXPECT_EQ(RangeEndToNotice(n.end, n.decimals, n.least), n.told) << n.end;

    // Any end, in a unit converted or not: read back, it lies on its side of the
    // end and within the last figure shown.
    std::mt19937 random(158);
    std::uniform_real_distribution<double> exponent(-5, 5), mantissa(1, 10);
    for (int i = 0; i < 2000; ++i) {
        const double end = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random)) / (i % 3 ? 25.4 : 1);
        const bool least = i % 5 < 2;
        const int decimals = 3 + i % 2;
        double back = 0;
        const std::string text = ToUtf8(RangeEndToWString(end, decimals, least));
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc()) << text;
        const double tiny = 1e-9 * std::max(1.0, std::fabs(end));
        EXPECT_TRUE(least ? back >= end - tiny : back <= end + tiny) << end << " " << text;
        EXPECT_LE(std::fabs(back - end), std::pow(10.0, -decimals) + tiny) << end << " " << text;
        const std::string figures = ToUtf8(RangeEndToFigures(end, 6, least));
        ASSERT_EQ(std::from_chars(figures.data(), figures.data() + figures.size(), back).ec, std::errc()) << figures;
        EXPECT_TRUE(least ? back >= end - tiny : back <= end + tiny) << end << " " << figures;
        EXPECT_LE(std::fabs(back - end), 1e-5 * std::fabs(end)) << end << " " << figures;
        // The notice's figure is the field's, however it is written.
        const std::string told = ToUtf8(RangeEndToNotice(end, decimals, least));
        double toldBack = 0;
        ASSERT_EQ(std::from_chars(told.data(), told.data() + told.size(), toldBack).ec, std::errc()) << told;
        double shownBack = 0;
        std::from_chars(text.data(), text.data() + text.size(), shownBack);
        EXPECT_EQ(toldBack, shownBack) << end << " " << told << " " << text;
        EXPECT_TRUE(told.find('.') == std::string::npos || told.back() != '0') << told;
    }
}

}  // namespace
