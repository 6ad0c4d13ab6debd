/*
 * Compiles the regular expressions for reading text and applies the ASCII STL ones at a position
 * in a buffer. Each accessor keeps its pattern or table in a function-local static, built on the
 * first call and returned by reference afterwards. CompileReaderPatterns triggers all three builds
 * up front, so later calls don't pay for them. MatchAsciiStlPattern tries a single table entry,
 * which leaves the choice between several matching tokens to its caller.
 */
#include "bv/ReaderPatterns.h"

#include <algorithm>

namespace bv {

namespace {

constexpr auto kCaseless = std::regex::ECMAScript | std::regex::icase;

}  // namespace

const std::regex& DialogNegativeZeroPattern()
{
    static const std::regex pattern(R"(\-0.0+$)", kCaseless);
    return pattern;
}

const std::wregex& DialogNegativeZeroPatternWide()
{
    static const std::wregex pattern(LR"(\-0.0+$)", kCaseless);
    return pattern;
}

const std::vector<AsciiStlPattern>& AsciiStlPatterns()
{
    // The bracket of the solid line holds a space and a real tab, and the line
    // ends with a real line feed.
    static const std::vector<AsciiStlPattern> table = [] {
        const std::pair<AsciiStlToken, const char*> source[] = {
            {AsciiStlToken::Solid, "^solid"},
            {AsciiStlToken::SolidName, "^solid[ \t]+[a-zA-Z0-9_\\+=/\\.\\\\-]+\n"},
            {AsciiStlToken::Facet, "^facet"},
            {AsciiStlToken::Normal, "^normal"},
            {AsciiStlToken::OuterLoop, "^outer[ \t]loop"},
            {AsciiStlToken::Vertex, "^vertex"},
            {AsciiStlToken::EndLoop, "^endloop"},
            {AsciiStlToken::EndFacet, "^endfacet"},
            {AsciiStlToken::EndSolid, "^endsolid"},
            {AsciiStlToken::End, "^end"},
            {AsciiStlToken::Integer, "^-?[0-9]+"},
            {AsciiStlToken::Decimal, "^-?[0-9]*\\.[0-9]+"},
            {AsciiStlToken::Exponent, "^-?[0-9]*\\.[0-9]+[eE][+\\-]?[0-9]+"},
            {AsciiStlToken::Name, "^[a-zA-Z_0-9\\+=/\\.\\\\-]+"},
        };
        std::vector<AsciiStlPattern> patterns;
        for (const auto& [token, text] : source)
            patterns.push_back({token, std::regex(text, kCaseless)});
        return patterns;
    }();
    return table;
}

// Gives the length matched from pos, or 0 for no match. Entries overlap: on "endloop" End gives 3,
// EndLoop and Name 7; on "1.5e3" Integer gives 1, Decimal 3, Exponent 5.
std::size_t MatchAsciiStlPattern(const AsciiStlPattern& pattern, const char* pos, const char* end)
{
    // Past this check end - pos is positive; a negative distance would become a huge size_t below.
    if (pos >= end)
        return 0;
    // One character past the cap shows a match that would run on beyond it.
    const char* window = pos + std::min<std::size_t>(static_cast<std::size_t>(end - pos), kMaxAsciiStlTokenLength + 1);
    std::cmatch match;
    if (!std::regex_search(pos, window, match, pattern.regex, std::regex_constants::match_continuous))
        return 0;
    const auto length = static_cast<std::size_t>(match.length(0));
    return length > kMaxAsciiStlTokenLength ? 0 : length;
}

void CompileReaderPatterns()
{
    DialogNegativeZeroPattern();
    DialogNegativeZeroPatternWide();
    AsciiStlPatterns();
}

}  // namespace bv
