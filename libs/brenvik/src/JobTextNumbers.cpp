#include "JobTextNumbers.h"

#include <algorithm>

namespace jobfile {

namespace {

bool IsNumberDigit(char c) { return c >= '0' && c <= '9'; }

bool InNumberToken(char c) { return IsNumberDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// What may follow a value: a word run on ("-inf", "1e5x") is no number at all,
// which the reader names itself.
bool EndsValue(std::string_view text, std::size_t i)
{
    if (i >= text.size())
        return true;
    const char c = text[i];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}';
}

// Whether the token is a number written whole: digits before the exponent,
// and digits after its letter and sign.
bool WrittenWhole(std::string_view token)
{
    std::size_t i = token.empty() || token[0] != '-' ? 0 : 1;
    bool digits = false;
    for (; i < token.size() && (IsNumberDigit(token[i]) || token[i] == '.'); ++i)
        digits = digits || IsNumberDigit(token[i]);
    if (!digits)
        return false;
    if (i == token.size())
        return true;
    if (token[i] != 'e' && token[i] != 'E')
        return true;  // what follows is the reader's to refuse
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    return i < token.size() && IsNumberDigit(token[i]);
}

}  // namespace

CutShortNumber FirstCutShortNumber(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
            continue;
        }
        if (!IsNumberDigit(c) && c != '-') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && InNumberToken(text[i]))
            ++i;
        const std::string_view token = text.substr(start, i - start);
        if (EndsValue(text, i) && !WrittenWhole(token)) {
            CutShortNumber found;
            found.line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + start, '\n'));
            found.text = std::string(token.substr(0, kShown));
            return found;
        }
    }
    return {};
}

}  // namespace jobfile
