#include "bv/AsciiStlLexer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "bv/ReaderPatterns.h"

namespace bv {

namespace {

bool StartsCaseless(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '=' || c == '/' ||
           c == '.' || c == '\\' || c == '-';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number by the C grammar, only when it starts like one: from_chars alone
// would also take "inf" and "nan".
StlLexeme LexNumber(std::string_view rest)
{
    std::size_t start = 0;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
        start = 1;
    const bool digitFirst = start < rest.size() && IsDigit(rest[start]);
    const bool pointFirst = start + 1 < rest.size() && rest[start] == '.' && IsDigit(rest[start + 1]);
    if (!digitFirst && !pointFirst)
        return {};
    // from_chars takes no plus sign.
    const std::size_t parseFrom = rest[0] == '+' ? 1 : 0;
    double value = 0;
    const char* first = rest.data() + parseFrom;
    const auto [end, ec] = std::from_chars(first, rest.data() + rest.size(), value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value))
        return {StlLexToken::Error, 0, 0};
    const auto length = static_cast<std::size_t>(end - rest.data());
    if (length > kMaxAsciiStlTokenLength)
        return {StlLexToken::Error, 0, 0};
    return {StlLexToken::Number, length, value};
}

}  // namespace

StlLexeme LexAsciiStl(std::string_view rest)
{
    if (rest.empty())
        return {};
    struct Keyword {
        std::string_view word;
        StlLexToken token;
    };
    // "end" last: it also starts the longer keywords.
    static constexpr Keyword kKeywords[] = {
        {"facet", StlLexToken::Facet},       {"normal", StlLexToken::Normal},     {"vertex", StlLexToken::Vertex},
        {"endloop", StlLexToken::EndLoop},   {"endfacet", StlLexToken::EndFacet}, {"endsolid", StlLexToken::EndSolid},
        {"end", StlLexToken::End},
    };
    // A solid's name runs to the end of the line, after "endsolid" as after
    // "solid": "endsolid 3DBenchy" names the solid, it holds no number.
    if (StartsCaseless(rest, "solid"))
        return {StlLexToken::Solid, rest.size(), 0};
    if (StartsCaseless(rest, "endsolid"))
        return {StlLexToken::EndSolid, rest.size(), 0};
    if (StartsCaseless(rest, "outer") && rest.size() >= 10 && (rest[5] == ' ' || rest[5] == '\t') &&
        StartsCaseless(rest.substr(6), "loop"))
        return {StlLexToken::OuterLoop, 10, 0};
    for (const Keyword& keyword : kKeywords)
        if (StartsCaseless(rest, keyword.word))
            return {keyword.token, keyword.word.size(), 0};
    const StlLexeme number = LexNumber(rest);
    if (number.token != StlLexToken::None)
        return number;
    // A name is as long as the file makes it: only its first character is
    // looked at, since it takes the rest of the line whatever that holds.
    if (!IsNameChar(rest[0]))
        return {StlLexToken::Error, 0, 0};
    return {StlLexToken::Name, rest.size(), 0};
}

}  // namespace bv
