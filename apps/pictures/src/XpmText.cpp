#include "XpmText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/xpmdecod.h>

namespace {

// The picture's strings as the byte gate counts them: each text in double
// quotes outside comments, up to the next double quote (a string or comment
// left open runs to the end), in one buffer with a zero byte after each,
// the lines lying one after another as the decoder's own reader leaves them.
// Only the values line and the colour and pixel lines it asks for are
// gathered; the list of lines ends with a null line. Empty when the values
// line does not read or the text holds fewer lines than it asks for.
class XpmLines {
public:
    explicit XpmLines(std::string_view text)
    {
        buffer.reserve(text.size());
        std::vector<std::size_t> starts;
        std::uint64_t wanted = 1;
        for (std::size_t at = 0; at < text.size() && starts.size() < wanted;) {
            if (text.compare(at, 2, "/*") == 0) {
                const std::size_t end = text.find("*/", at + 2);
                at = end == std::string_view::npos ? text.size() : end + 2;
            } else if (text[at] == '"') {
                const std::size_t end = std::min(text.find('"', at + 1), text.size());
                starts.push_back(buffer.size());
                buffer.append(text.substr(at + 1, end - at - 1));
                buffer += '\0';
                at = end + 1;
                if (starts.size() == 1 && !ReadValues(buffer.c_str(), wanted))
                    return;
            } else {
                ++at;
            }
        }
        if (starts.size() < wanted)
            return;
        for (const std::size_t start : starts)
            lines.push_back(buffer.c_str() + start);
        lines.push_back(nullptr);
    }
    const char* const* Get() const { return lines.empty() ? nullptr : lines.data(); }

private:
    // The line count the values ask for. The decoder asserts on keys of 64
    // characters or more.
    static bool ReadValues(const char* values, std::uint64_t& wanted)
    {
        unsigned width = 0, height = 0, colours = 0, perPixel = 0;
        if (std::sscanf(values, "%u %u %u %u", &width, &height, &colours, &perPixel) != 4 || perPixel >= 64)
            return false;
        wanted = std::uint64_t(1) + colours + height;
        return true;
    }

    std::string buffer;
    std::vector<const char*> lines;
};

} // namespace

bool IsXpmText(const unsigned char* data, std::size_t size)
{
    return size >= 9 && std::memcmp(data, "/* XPM */", 9) == 0;
}

wxImage ReadXpmText(std::string_view text)
{
    const XpmLines lines(text);
    if (!lines.Get())
        return wxImage();
    return wxXPMDecoder().ReadData(lines.Get());
}
