#pragma once
// Numbers a job's text holds that only the lenient JSON reader takes, and then
// as another number than was written: an exponent without digits ("3e" reads
// as 3), a sign or a point without any ("-" reads as 0). No build writes them;
// a job holding one was edited or damaged, and is refused naming the line.

#include <cstddef>
#include <string>
#include <string_view>

namespace jobfile {

struct CutShortNumber {
    std::size_t line = 0;  // from 1; 0 when the text holds none
    std::string text;      // the number as written, cut to a few dozen characters
};

CutShortNumber FirstCutShortNumber(std::string_view text);

}  // namespace jobfile
