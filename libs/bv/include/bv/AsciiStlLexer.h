#pragma once
// The tokens of an ASCII STL text, one line at a time. Keywords are matched at
// the start of the line's rest in any letter case, in the order of the pattern
// table in ReaderPatterns.h; numbers follow the C grammar (sign, digits, point,
// exponent); a name takes the rest of its line, whatever its length. No number
// may be longer than kMaxAsciiStlTokenLength.

#include <cstddef>
#include <string_view>

namespace bv {

enum class StlLexToken { None, Solid, Facet, Normal, OuterLoop, Vertex, EndLoop, EndFacet, EndSolid, End, Number, Name, Error };

struct StlLexeme {
    StlLexToken token = StlLexToken::None;
    std::size_t length = 0;  // characters taken from the rest
    double value = 0;        // for Number
};

// The token at the very start of `rest` (which holds no leading white space).
// Solid, EndSolid and Name take the whole rest. Error when nothing matches.
StlLexeme LexAsciiStl(std::string_view rest);

}  // namespace bv
