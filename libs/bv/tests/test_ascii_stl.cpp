/*
 * Checks a reader that turns text STL into faces, and a lexer for the same format. Most tests wrap
 * facets in solid lines, read the text from memory and look at the faces kept, the error message
 * or the count of facets left out. Expected line numbers depend on the layout of the facet helper,
 * so a change there moves them. Two checks are plain functions that run once as they are and once
 * under a comma-decimal locale. The last test gives the same short texts to the lexer and to a
 * pattern table and compares kind and length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bv/AsciiStlLexer.h"
#include "bv/ReaderPatterns.h"
#include "bv/StlReader.h"
#include "bv/str.h"
#include "comma_locale.h"
#include "hostile_numbers.h"
#include "stl_fixtures.h"
#include "temp_dir.h"

namespace {

struct Read {
    bool ok;
    std::vector<CFace2> faces;
    std::wstring error;
    StlLeftOut leftOut;
};

Read ReadText(const std::string& text)
{
    Read r;
    r.ok = ReadAsciiStlFromMemory(text, r.faces, r.error, nullptr, &r.leftOut);
    return r;
}

// Takes seven lines, facet to endfacet, with the first corner on the third; the expected line
// numbers below count on this. The corners run counter-clockwise seen from +z, so the normal they
// give is (0,0,1) as well.
const std::string kOneFacet = AsciiFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0");

TEST(AsciiStl, UsualLayoutKeepsNormalsAsWritten)
{
    const Read r = ReadText("solid part\n" + AsciiFacet("0 0 2", "0 0 0", "1 0 0", "0 1 0") +
                            AsciiFacet("-1.5e-1 0.25 -3", "1 2 3", "4.5 5 6", "-7 8 9.75") + "endsolid part\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.faces.size(), 2u);
    // A length of 2 shows that the reader does not scale normals to unit length.
    EXPECT_TRUE(r.faces[0].normal.IsIdentical(Pointf(0, 0, 2)));
    EXPECT_TRUE(r.faces[1].normal.IsIdentical(Pointf(-0.15f, 0.25f, -3)));
    EXPECT_TRUE(r.faces[1].v[2].IsIdentical(Pointf(-7, 8, 9.75f)));
}

TEST(AsciiStl, LayoutVariantsReadTheSameTriangles)
{
    const std::string crlfOddSpacing =
        "solid  part name\r\n\tfacet   normal 0\t0 1\r\n outer\tloop\r\n vertex 0 0 0\r\n  vertex 1 0 0\r\n"
        "vertex 0   1 0   \r\nendloop\r\n endfacet\r\nendsolid\r\n";
    const std::string capitals = "SOLID P\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 0 0 0\nVertex 1 0 0\n"
                                 "VERTEX 0 1 0\nENDLOOP\nENDFACET\nENDSOLID P\n";
    const std::string twoSolids = "solid a\n" + kOneFacet + "endsolid a\nsolid b\n" + kOneFacet + "endsolid b\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t triangles;
    };
    // Every line feed becomes a carriage return, so a lone return has to end the solid's name and
    // keep it from swallowing the facet.
    std::string loneCrText = "solid part\n" + kOneFacet + "endsolid\n";
    for (char& c : loneCrText)
        if (c == '\n')
            c = '\r';
    // An empty text reads as no triangles without an error, while an opened solid that is never
    // closed is refused. Facets of two solids end up in one list.
    const Case cases[] = {
        {"CRLF and odd spacing", crlfOddSpacing, 1},
        {"lone CR line ends", loneCrText, 1},
        {"capitals", capitals, 1},
        {"two solids", twoSolids, 2},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadText(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.faces.size(), c.triangles);
        for (const CFace2& f : r.faces) {
            EXPECT_TRUE(f.v[1].IsIdentical(Pointf(1, 0, 0)));
            EXPECT_TRUE(f.v[2].IsIdentical(Pointf(0, 1, 0)));
            EXPECT_TRUE(f.normal.IsIdentical(Pointf(0, 0, 1)));
        }
    }
}

TEST(AsciiStl, NumbersFollowTheCGrammar)
{
    // The numbers here leave out digits before or after the point, carry a plus sign and use
    // either case of the exponent letter; 2E-1 has to give the same float as 0.2f.
    const Read r = ReadText("solid\n" + AsciiFacet("+0 -.0 1.", "1e5 +1.0 5.", "2E-1 .5 -3", "0 1 0") + "endsolid\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.faces.size(), 1u);
    EXPECT_TRUE(r.faces[0].v[0].IsIdentical(Pointf(100000, 1, 5)));
    EXPECT_TRUE(r.faces[0].v[1].IsIdentical(Pointf(0.2f, 0.5f, -3)));
}

// Corners are stored in single precision: a number beyond it must not become
// an infinite corner (the part's box would reach infinity); the binary reader
// leaves such facets out, and so does this one, counting them for the user.
// A corner however far within it is read as written. Under the comma locale too.
void CheckCornersLeftOut()
{
    struct Case {
        const char* what;
        std::string facet;
        std::size_t kept;
        std::uint64_t notFinite;
    };
    // The largest float is about 3.4028e38, so 1e39 and -3.5e38 fall outside it and 3.4e38 just
    // inside. Only corners decide whether a facet is dropped: a normal of 1e39 keeps its facet and
    // adds nothing to the count.
    const Case cases[] = {
        {"a corner beyond float", AsciiFacet("0 0 1", "1e39 0 0", "1 0 0", "0 1 0"), 0, 1},
        {"a corner below -float", AsciiFacet("0 0 1", "0 0 0", "1 -3.5e38 0", "0 1 0"), 0, 1},
        {"a corner at float's largest", AsciiFacet("0 0 1", "0 0 0", "3.4e38 0 0", "0 1 0"), 1, 0},
        {"a corner a hundred metres out", AsciiFacet("0 0 1", "0 0 0", "1 0 -100000.1", "0 1 0"), 1, 0},
        {"survey coordinates",
         AsciiFacet("0 0 1", "612345 5734567 0", "612346 5734567 0", "612345 5734568 0"), 1, 0},
        {"a normal beyond float", AsciiFacet("1e39 0 0", "0 0 0", "1 0 0", "0 1 0"), 1, 0},
        {"a normal of any size", AsciiFacet("0 0 1e30", "0 0 0", "1 0 0", "0 1 0"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good facet follows the one under test, so dropping must not stop the read; that is the
        // extra 1 in the count.
        const Read r = ReadText("solid\n" + c.facet + kOneFacet + "endsolid\n");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.faces.size(), c.kept + 1);
        EXPECT_EQ(r.leftOut.notFinite, c.notFinite);
        for (const CFace2& f : r.faces)
            for (const Pointf& p : {f.v[0], f.v[1], f.v[2], f.normal})
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Without a usable normal the facet gets the one its corners give: (1,0,0) cross (0,1,0) is
    // (0,0,1).
    const Read normal = ReadText("solid\n" + AsciiFacet("1e39 0 0", "0 0 0", "1 0 0", "0 1 0") + "endsolid\n");
    ASSERT_EQ(normal.faces.size(), 1u);
    EXPECT_TRUE(normal.faces[0].normal.IsIdentical(Pointf(0, 0, 1)));
}

TEST(AsciiStl, CornersBeyondSinglePrecisionAreLeftOutAndCounted) { CheckCornersLeftOut(); }

// Every hostile text as a corner's coordinate: the file is refused naming the
// corner's line, or whatever is kept is finite (a facet beyond single
// precision is dropped as above). Under the comma locale too.
void CheckHostileCoordinates()
{
    for (const HostileNumber& h : HostileNumbers()) {
        SCOPED_TRACE(h.label);
        const Read r = ReadText("solid\n" + AsciiFacet("0 0 1", h.text + " 0 0", "1 0 0", "0 1 0") + "endsolid\n");
        if (!r.ok) {
            // Without a number the line holds two and the read stops at the next, line 5.
            const std::wstring line = h.text.empty() ? L"ASCII STL Error on line:5\n" : L"ASCII STL Error on line:4\n";
            EXPECT_EQ(r.error.rfind(line, 0), 0u) << ToUtf8(r.error);
            continue;
        }
        EXPECT_LE(r.faces.size(), 1u);
        for (const CFace2& f : r.faces)
            for (const Pointf& p : {f.v[0], f.v[1], f.v[2], f.normal})
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(AsciiStl, HostileCoordinatesAreRefusedWithTheirLineOrKeptFinite) { CheckHostileCoordinates(); }

// A word among a corner's numbers is no coordinate to skip: the numbers after
// it would shift into its place.
TEST(AsciiStl, AWordAmongTheNumbersIsRefusedOnItsLine)
{
    // Skipping nan in the first text would leave 1 2 3, a valid but wrong corner. In the last one
    // the corner is complete before the word arrives, so the read goes on.
    for (const char* corner : {"nan 1 2 3", "1 inf 2 3", "1 2 mm 3", "1 2 3 mm"}) {
        SCOPED_TRACE(corner);
        const Read r = ReadText("solid\n" + AsciiFacet("0 0 1", corner, "1 0 0", "0 1 0") + "endsolid\n");
        const bool trailing = std::string(corner) == "1 2 3 mm";  // after the third number: a name, as before
        EXPECT_EQ(r.ok, trailing) << ToUtf8(r.error);
        if (!trailing)
            EXPECT_EQ(r.error, L"ASCII STL Error on line:4\nA word where a number belongs (nan, inf and units are no "
                               L"coordinates)");
    }
}

using AsciiStlCommaLocale = CommaLocale;

TEST_F(AsciiStlCommaLocale, HostileCoordinatesAreRefusedWithTheirLineOrKeptFinite) { CheckHostileCoordinates(); }

TEST_F(AsciiStlCommaLocale, CornersBeyondSinglePrecisionAreLeftOutAndCounted) { CheckCornersLeftOut(); }

// Under a comma-decimal locale the point still separates the decimals.
TEST_F(AsciiStlCommaLocale, NumbersDoNotDependOnTheLocale)
{
    // A parser that follows the locale, as strtod does, would stop at the point and read 0.5 as 0.
    const Read r = ReadText("solid\n" + AsciiFacet("0 0 1", "0.5 0 0", "1.25 0 0", "0 1 0") + "endsolid\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.faces.at(0).v[0].IsIdentical(Pointf(0.5f, 0, 0)));
}

TEST(AsciiStl, ErrorsNameTheLineAndTheFault)
{
    const std::string head = "solid p\n  facet normal 0 0 1\n    outer loop\n";  // lines 1-3
    struct Case {
        const char* what;
        std::string text;
        std::wstring error;
    };
    const Case cases[] = {
        {"comma decimal", head + "vertex 1,5 2 3\n",
         L"ASCII STL Error on line:4\nText that is no STL keyword, name or number: \",5\""},
        {"parenthesis", head + "(\n", L"ASCII STL Error on line:4\nText that is no STL keyword, name or number: \"(\""},
        {"long text cut before a character of UTF-8", head + "(" + std::string(38, 'a') + "\xc3\xa9zzz\n",
         L"ASCII STL Error on line:4\nText that is no STL keyword, name or number: \"(" + std::wstring(38, L'a') +
             L"...\""},
        {"control character", head + "\x01\x02 0 0\n",
         L"ASCII STL Error on line:4\nText that is no STL keyword, name or number: \"??\""},
        {"fourth number", head + "vertex 1 2 3 4\n", L"ASCII STL Error on line:4\nToo many numbers defined"},
        {"two numbers", head + "vertex 1 2\nvertex 1 0 0\n", L"ASCII STL Error on line:5\nToo few numbers defined"},
        {"fourth vertex", head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\n",
         L"ASCII STL Error on line:7\nToo many VERTEX entries"},
        {"two vertices", head + "vertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n",
         L"ASCII STL Error on line:7\nToo few VERTEX entries"},
        {"normal short", "solid\nfacet normal 0 1\nouter loop\n", L"ASCII STL Error on line:3\nToo few numbers defined"},
        {"overlong line", "solid\n" + std::string(2 << 20, ' ') + "\n",
         L"ASCII STL Error on line:2\nA line longer than 1048576 characters that names no solid"},
        // A name alone is only a name, whatever its length: the solid is still open.
        {"long name alone", "solid\n" + std::string(300, 'a') + "\n",
         L"ASCII STL Error on line:2\nThe file ends before endsolid; facets read: 0"},
        {"number out of range", head + "vertex 1e999 0 0\n",
         L"ASCII STL Error on line:4\nA number too large or too long to read: \"1e999\""},
        {"number too long", head + "vertex " + std::string(500, '1') + " 0 0\n",
         L"ASCII STL Error on line:4\nA number too large or too long to read: \"" + std::wstring(40, L'1') +
             L"...\""},
        // Text cut short: the facets before the cut are not the part.
        {"cut inside a facet", "solid p\n" + kOneFacet + "facet normal 0 0 1\nouter loop\nvertex 0 0 0\n",
         L"ASCII STL Error on line:11\nThe file ends inside a facet; complete facets before it: 1"},
        {"cut before endfacet", "solid p\n" + kOneFacet + kOneFacet.substr(0, kOneFacet.rfind("endfacet")),
         L"ASCII STL Error on line:15\nThe file ends inside a facet; complete facets before it: 1"},
        {"cut inside a facet of no solid", kOneFacet.substr(0, kOneFacet.find("endloop")),
         L"ASCII STL Error on line:6\nThe file ends inside a facet; complete facets before it: 0"},
        {"cut between facets", "solid p\n" + kOneFacet + kOneFacet,
         L"ASCII STL Error on line:15\nThe file ends before endsolid; facets read: 2"},
        {"second solid cut", "solid a\n" + kOneFacet + "endsolid a\nsolid b\n",
         L"ASCII STL Error on line:10\nThe file ends before endsolid; facets read: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

// A solid's name is any text, after "endsolid" as after "solid": names that
// start like a number or a keyword are still names.
TEST(AsciiStl, SolidNamesOfAnyTextLoad)
{
    // Read as tokens, some of these would open a facet, run out of range or be refused as unknown
    // text. As names they must do nothing, and the count of one face shows that "facet normal 0 0
    // 1" began no second facet.
    for (const char* name : {"part3", "3DBenchy", "3", ".5mm_plate", "2024-bracket", "-1 2 3", "1e999", "nan",
                             "facet normal 0 0 1", "vertex 1 2 3 4", "(x) #1, \xc3\xa9"}) {
        SCOPED_TRACE(name);
        // The name stands on both lines, then after endsolid only, then after solid only, since
        // the two need not agree.
        for (const std::string& text : {"solid " + std::string(name) + "\n" + kOneFacet + "endsolid " + name + "\n",
                                        "solid\n" + kOneFacet + "endsolid " + name + "\n",
                                        "solid " + std::string(name) + "\n" + kOneFacet + "endsolid\n"}) {
            const Read r = ReadText(text);
            EXPECT_TRUE(r.ok) << ToUtf8(r.error);
            EXPECT_EQ(r.faces.size(), 1u);
        }
    }
}

// A normal the reader cannot use, spelled as nan, inf or beyond any double,
// is rebuilt from the corners; the same words among the corners are refused.
TEST(AsciiStl, UnusableNormalsAreRebuiltFromTheCorners)
{
    // Each text holds a nan, an infinity or a number beyond a double, and one such component is
    // enough to give up the whole normal: 0 0 nan becomes (0,0,1), not (0,0,0).
    for (const char* normal : {"nan nan nan", "0 0 nan", "NaN 0 1", "-nan 0 0", "inf -inf 0", "Infinity 0 0",
                               "1e999 0 0", "0 -1e400 0", "+nan 0 0"}) {
        SCOPED_TRACE(normal);
        const Read r = ReadText("solid\n" + AsciiFacet(normal, "0 0 0", "1 0 0", "0 1 0") + "endsolid\n");
        ASSERT_TRUE(r.ok) << ToUtf8(r.error);
        ASSERT_EQ(r.faces.size(), 1u);
        EXPECT_TRUE(r.faces[0].normal.IsIdentical(Pointf(0, 0, 1)));
    }
    // Other words are still refused, and three entries are still needed: nan nan is one short.
    for (const char* normal : {"mm 0 1", "0 0 x", "nan nan"}) {
        SCOPED_TRACE(normal);
        EXPECT_FALSE(ReadText("solid\n" + AsciiFacet(normal, "0 0 0", "1 0 0", "0 1 0") + "endsolid\n").ok);
    }
}

// A solid's name is as long as the file makes it: past the longest number
// and past the longest line of facets.
TEST(AsciiStl, NamesOfAnyLengthLoad)
{
    // The shift makes the last length 3145728, three times the 1048576 characters beyond which a
    // line that names no solid is refused.
    for (const std::size_t length : {std::size_t(256), std::size_t(257), std::size_t(300), std::size_t(3) << 20}) {
        SCOPED_TRACE(length);
        const std::string name = "p" + std::string(length - 1, 'n');
        const Read r = ReadText("solid " + name + "\n" + kOneFacet + "endsolid " + name + "\n");
        EXPECT_TRUE(r.ok) << ToUtf8(r.error);
        EXPECT_EQ(r.faces.size(), 1u);
    }
    TempDir dir;
    std::vector<CFace2> faces;
    std::wstring error;
    const std::string name(300, 'n');
    // No newline follows the closing name, so here it runs to the end of the file.
    EXPECT_TRUE(ReadAsciiStl(ToWide(dir.Write("long.stl", "solid " + name + "\n" + kOneFacet + "endsolid " + name)),
                             faces, error))
        << ToUtf8(error);
    EXPECT_EQ(faces.size(), 1u);
}

TEST(AsciiStl, FileFormReadsTheSameAsMemory)
{
    TempDir dir;
    std::vector<CFace2> faces;
    std::wstring error;
    ASSERT_TRUE(ReadAsciiStl(ToWide(dir.Write("p.stl", "solid p\n" + kOneFacet + "endsolid p\n")), faces, error));
    EXPECT_EQ(faces.size(), 1u);
    // A path that cannot be read gives false, unlike an empty text, which counts as a good read of
    // no faces.
    EXPECT_FALSE(ReadAsciiStl(L"/nonexistent/p.stl", faces, error));
}

// The hand lexer against the pattern table on single tokens where the table's
// rules are the lexer's: same token kind, same length taken.
TEST(AsciiStlLexer, AgreesWithThePatternTable)
{
    using bv::AsciiStlToken;
    using bv::StlLexToken;
    // The table tells three forms of number apart and the lexer has one kind for them, so they are
    // folded together before comparing.
    const auto kindOf = [](AsciiStlToken t) {
        switch (t) {
        case AsciiStlToken::Solid: return StlLexToken::Solid;
        case AsciiStlToken::Facet: return StlLexToken::Facet;
        case AsciiStlToken::Normal: return StlLexToken::Normal;
        case AsciiStlToken::OuterLoop: return StlLexToken::OuterLoop;
        case AsciiStlToken::Vertex: return StlLexToken::Vertex;
        case AsciiStlToken::EndLoop: return StlLexToken::EndLoop;
        case AsciiStlToken::EndFacet: return StlLexToken::EndFacet;
        case AsciiStlToken::EndSolid: return StlLexToken::EndSolid;
        case AsciiStlToken::End: return StlLexToken::End;
        case AsciiStlToken::Integer:
        case AsciiStlToken::Decimal:
        case AsciiStlToken::Exponent: return StlLexToken::Number;
        case AsciiStlToken::Name: return StlLexToken::Name;
        default: return StlLexToken::Error;
        }
    };
    // The table tried in the reader's order: keywords, then the longest number, then a name.
    const auto byTable = [&](const std::string& text) -> std::pair<StlLexToken, std::size_t> {
        const auto& patterns = bv::AsciiStlPatterns();
        const char* b = text.data();
        const char* e = b + text.size();
        for (const auto& p : patterns) {
            // Leans on the order of the enumerators: those from Integer on are left to the two
            // later passes, and a new keyword placed after Integer would be skipped here.
            // SolidName is left out because the lexer takes a name along with its solid keyword.
            if (p.token == AsciiStlToken::SolidName || p.token >= AsciiStlToken::Integer)
                continue;
            // The first match wins. After solid or endsolid the rest of the line is the name, so
            // "solid part" counts as 10 characters and not 5; this works because each input is a
            // single line.
            if (const std::size_t n = bv::MatchAsciiStlPattern(p, b, e))
                return {kindOf(p.token),
                        p.token == AsciiStlToken::Solid || p.token == AsciiStlToken::EndSolid ? text.size() : n};
        }
        // A text can start with more than one form of number, as 1.5e-3 starts with 1.5, so the
        // longest match counts.
        std::size_t number = 0;
        for (const auto& p : patterns)
            if (p.token == AsciiStlToken::Integer || p.token == AsciiStlToken::Decimal ||
                p.token == AsciiStlToken::Exponent)
                number = std::max(number, bv::MatchAsciiStlPattern(p, b, e));
        if (number)
            return {StlLexToken::Number, number};
        // A name takes the rest of its line, however long: only where it starts
        // is matched, the pattern being bounded in length.
        for (const auto& p : patterns)
            if (p.token == AsciiStlToken::Name && bv::MatchAsciiStlPattern(p, b, std::min(e, b + 1)))
                return {StlLexToken::Name, text.size()};
        return {StlLexToken::Error, 0};
    };
    // The inputs include keywords with text behind them, near misses such as endx and outerloop,
    // numbers followed by a blank or a second point, and names of 256 and 257 characters.
    const std::string inputs[] = {
        "solid part", "SOLID", "facet normal", "FaCeT", "normal 1", "outer loop", "outer\tloop", "OUTER LOOP x",
        "vertex 1 2 3", "endloop", "ENDFACET", "endsolid x", "end", "endx", "12 3", "-7", "-0.5 1", ".25",
        "1.5e-3 x", "-2.0E+10", "abc def", "x_1+=/.\\-", "outerloop", std::string(256, 'n'),
        std::string(257, 'n'), ",", "(", "#", "", "3.25.1",
    };
    for (const std::string& text : inputs) {
        SCOPED_TRACE(text.substr(0, 40));
        const bv::StlLexeme lexeme = bv::LexAsciiStl(text);
        const auto [token, length] = byTable(text);
        // The lexer may answer None where the table side has only Error; the two are treated as
        // the same answer.
        const StlLexToken handToken = lexeme.token == StlLexToken::None ? StlLexToken::Error : lexeme.token;
        EXPECT_EQ(int(handToken), int(token));
        if (token != StlLexToken::Error)
            EXPECT_EQ(lexeme.length, length);
    }
}

}  // namespace
