#pragma once
// Where a text that is not JSON stopped its reader, as a person looks for it:
// the line and the word there.

#include <cstddef>
#include <string>
#include <string_view>

struct json_stop_place {
    std::size_t line = 1;  // from 1
    // The word at the place (what lies between blanks, quotes and brackets),
    // or the one character there when it is one of those; at most
    // kJsonStopTokenShown bytes of it, with "..." after a longer one. Empty
    // at the end of the text.
    std::string token;
};

constexpr std::size_t kJsonStopTokenShown = 40;

// `offset` is the byte where the reader stopped (json_parse_limits::stoppedAt);
// one beyond the text stands for its end.
json_stop_place JsonStopPlace(std::string_view text, std::size_t offset);
