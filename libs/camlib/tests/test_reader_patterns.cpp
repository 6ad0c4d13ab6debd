// The texts that the readers' and formatters' patterns must tell apart: the
// negative zero of number formatting (the dialog fields' pattern and
// DoubleToString), the post-processor definition lines and references, and the
// ASCII STL tokens. Numbers are checked under a comma-decimal locale as well.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>

#include "bv/ReaderPatterns.h"
#include "bv/str.h"
#include "camlib/PostVar.h"
#include "post_test_support.h"

namespace {

class ReaderPatterns : public PostLocaleTest {};
POST_LOCALES(ReaderPatterns);

const bv::AsciiStlPattern& Stl(bv::AsciiStlToken token)
{
    for (const auto& pattern : bv::AsciiStlPatterns())
        if (pattern.token == token)
            return pattern;
    throw std::logic_error("no such pattern");
}

std::size_t StlMatch(bv::AsciiStlToken token, const std::string& text)
{
    return bv::MatchAsciiStlPattern(Stl(token), text.data(), text.data() + text.size());
}

}  // namespace

TEST_P(ReaderPatterns, ANegativeValueThatRoundsToZeroHasNoSign)
{
    EXPECT_EQ(DoubleToString(-0.0001, 3), "0.000");
    EXPECT_EQ(DoubleToWString(-0.0001, 3), L"0.000");
    EXPECT_EQ(DoubleToString(-0.001, 3), "-0.001");

    // The C library's own formatting follows the locale: the pattern's "any
    // character" takes the comma as well as the point.
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.3f", -0.0001);
    EXPECT_TRUE(std::regex_search(printed, bv::DialogNegativeZeroPattern())) << printed;

    const struct {
        const char* text;
        bool negativeZero;
    } cases[] = {
        {"-0.000", true}, {"-0,000", true}, {"-0.0", true},    {"-0.001", false}, {"0.000", false},
        {"-10.000", false}, {"-0.", false}, {"-0", false},     {"-0.000 ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::regex_search(c.text, bv::DialogNegativeZeroPattern()), c.negativeZero) << c.text;
        EXPECT_EQ(std::regex_search(ToWide(c.text), bv::DialogNegativeZeroPatternWide()), c.negativeZero) << c.text;
    }
}

TEST_P(ReaderPatterns, PostProcessorCommentsDefinitionsAndReferences)
{
    const std::string head = "UNITS = mm\nFEED_RATE_MOVE = G1\n";
    Post post;
    EXPECT_TRUE(post.LoadFromText((head + "   ; x\n;\n").c_str())) << ToUtf8(post.GetErrorMessage());
    EXPECT_FALSE(post.LoadFromText((head + "a ; x\n").c_str()));

    PostVar var;
    EXPECT_TRUE(var.ReadFormat("[X|@|X|1.3|-.5]"));
    EXPECT_TRUE(var.ReadFormat("[X|@|X|1.3]"));
    EXPECT_FALSE(var.ReadFormat("[X|@|X|1a|1.0]"));
    EXPECT_FALSE(var.ReadFormat("[X|@|X|1.3|1.0] "));

    // "[X|@]" is the forced reference, "[X|#]" none; XMAX is not X followed by "MAX".
    Post expand = LoadedPost(head + "FORMAT = [X|#|X|1.3]\nSTART = [X|@] [X|#] [XMAX] [XMAXX]\n");
    expand.SetExtents(-1, -2, -3, 4, 5, 6);
    EXPECT_EQ(expand.Start(), "X0.000 [X|#] 4.000 [XMAXX]\n");
}

TEST_P(ReaderPatterns, StlTokensMatchInAnyLetterCaseAtTheirPositionOnly)
{
    using T = bv::AsciiStlToken;
    const struct {
        T token;
        const char* text;
        std::size_t length;
    } cases[] = {
        {T::Solid, "solid cube", 5},
        {T::Solid, "SOLID", 5},
        {T::SolidName, "solid cube_1.stl\n", 17},
        {T::SolidName, "Solid \tpart-2\\a=b\n", 18},
        {T::SolidName, "solid cube part\n", 0},  // a blank inside the name
        {T::Facet, "FaCeT normal", 5},
        {T::Normal, "NORMAL 0 0 1", 6},
        {T::OuterLoop, "outer loop", 10},
        {T::OuterLoop, "OUTER\tLOOP", 10},
        {T::OuterLoop, "outer  loop", 0},
        {T::Vertex, "Vertex 1 2 3", 6},
        {T::EndLoop, "ENDLOOP", 7},
        {T::EndFacet, "endFacet", 8},
        {T::EndSolid, "EndSolid cube", 8},
        {T::End, "endloop", 3},  // the reader's order decides between the two
        {T::Integer, "-12 ", 3},
        {T::Integer, "-1.5e+3", 2},
        {T::Decimal, "-1.5e+3", 4},
        {T::Decimal, ".5", 2},
        {T::Exponent, "-1.5e+3", 7},
        {T::Exponent, "2.0E-07 ", 7},
        {T::Exponent, "2e7", 0},
        {T::Name, "part_7+a=b/c.d\\e-f g", 18},
        {T::Facet, " facet", 0},  // never searched for further on
        {T::Integer, "x12", 0},
        {T::Name, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StlMatch(c.token, c.text), c.length) << c.text;

    // A name is refused beyond the length cap instead of being matched.
    const std::string longest(bv::kMaxAsciiStlTokenLength, 'n');
    EXPECT_EQ(StlMatch(T::Name, longest + " 1"), longest.size());
    EXPECT_EQ(StlMatch(T::Name, longest + "n 1"), 0u);
    EXPECT_EQ(StlMatch(T::Name, std::string(1 << 20, 'n')), 0u);
}
