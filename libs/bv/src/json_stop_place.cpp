#include "bv/json_stop_place.h"

#include <algorithm>

namespace {

bool EndsStopWord(char c)
{
    switch (c) {
    case ' ': case '\t': case '\r': case '\n':
    case '{': case '}': case '[': case ']': case ':': case '"':
        return true;
    default:
        return false;
    }
}

bool IsStopDigit(char c) { return c >= '0' && c <= '9'; }

// The longest start of `word` of at most `bytes` bytes that does not cut a
// UTF-8 character.
std::string_view ShortenedStopWord(std::string_view word, std::size_t bytes)
{
    if (word.size() <= bytes)
        return word;
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80)
        --n;
    return word.substr(0, n);
}

}  // namespace

json_stop_place JsonStopPlace(std::string_view text, std::size_t offset)
{
    json_stop_place place;
    offset = std::min(offset, text.size());
    place.line += static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
    if (offset == text.size())
        return place;
    if (EndsStopWord(text[offset])) {
        place.token.assign(1, text[offset]);
        return place;
    }
    // A comma ends a word but between two digits: "0,3" is one word, a
    // decimal comma, as the person who wrote it meant it.
    const auto inWord = [text](std::size_t i) {
        if (EndsStopWord(text[i]))
            return false;
        if (text[i] != ',')
            return true;
        return i > 0 && i + 1 < text.size() && IsStopDigit(text[i - 1]) && IsStopDigit(text[i + 1]);
    };
    std::size_t first = offset, last = offset;
    while (first > 0 && inWord(first - 1))
        --first;
    while (last < text.size() && inWord(last))
        ++last;
    if (last == first)
        ++last;
    const std::string_view word = text.substr(first, last - first);
    const std::string_view shown = ShortenedStopWord(word, kJsonStopTokenShown);
    place.token.assign(shown);
    if (shown.size() < word.size())
        place.token += "...";
    return place;
}
