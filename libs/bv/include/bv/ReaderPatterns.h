#pragma once
// Regular expressions that readers and number formatters match text against,
// each compiled once for the whole run and only read afterwards, so any thread
// may match with them. DoubleToString keeps its own negative-zero test.

#include <cstddef>
#include <regex>
#include <vector>

namespace bv {

// "\-0.0+$", case-insensitive: a minus, a zero, any one character (a point or a
// comma) and zeros to the end. The dialog fields' number formatter writes such a
// text again from 0, so a negative value that rounds to zero shows no sign.
const std::regex& DialogNegativeZeroPattern();
const std::wregex& DialogNegativeZeroPatternWide();

// The tokens of an ASCII STL text, in the order of AsciiStlPatterns().
enum class AsciiStlToken {
    Solid,
    SolidName,  // "solid", blanks, a name and the line feed
    Facet,
    Normal,
    OuterLoop,
    Vertex,
    EndLoop,
    EndFacet,
    EndSolid,
    End,
    Integer,
    Decimal,
    Exponent,
    Name,
};

struct AsciiStlPattern {
    AsciiStlToken token;
    std::regex regex;  // anchored with "^", case-insensitive
};

// The fourteen patterns. Which one a reader takes where several match (the
// keyword "end" also starts "endloop") is the reader's choice.
const std::vector<AsciiStlPattern>& AsciiStlPatterns();

// No token of an STL text is longer; a longer run is refused before matching,
// since the regular-expression engine recurses once per character it takes.
constexpr std::size_t kMaxAsciiStlTokenLength = 256;

// The length of the pattern's match at `pos` (only there: the pattern never
// scans on through the rest of the text); 0 when it does not match there or
// when the match would be longer than kMaxAsciiStlTokenLength.
std::size_t MatchAsciiStlPattern(const AsciiStlPattern& pattern, const char* pos, const char* end);

// Compiles every table now, so the first reader pays nothing and a pattern that
// does not compile fails at start-up.
void CompileReaderPatterns();

}  // namespace bv
