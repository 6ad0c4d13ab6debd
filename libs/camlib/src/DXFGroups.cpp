/*
 * Splits a DXF stream into lines, turns value texts into numbers and searches lists of groups,
 * each a code with its text. CollectEntityGroups cuts one entity's groups off the front of the
 * shared list, and the entity readers then look up codes in that piece alone. A real number that
 * cannot be used becomes NaN, which the readers test for and refuse, while an integer falls back
 * to 0 or to the nearest limit of int.
 */
#include "camlib/DXFReader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The C conversions skip one leading '+'; from_chars does not.
std::string_view WithoutPlus(std::string_view text)
{
    // "+5" becomes "5", but "+-5" keeps its plus, so that from_chars rejects it instead of reading
    // -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// from_chars reports too large and too small with the same error; the sign of the exponent tells
// "1e-999", which may pass as 0, from "1e999", which may not.
bool HasNegativeExponent(std::string_view text)
{
    const std::size_t e = text.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
}

}  // namespace

double ParseDxfDouble(std::string_view text)
{
    text = WithoutPlus(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value that is no number, or only starts as one ("1,5", "0x1p4", "3 mm"),
    // is no value of the drawing's: its entity is refused, not read as 0 or 1.
    if (error == std::errc::invalid_argument || (error == std::errc() && end != text.data() + text.size()))
        return std::numeric_limits<double>::quiet_NaN();
    if (error == std::errc::result_out_of_range)
        return HasNegativeExponent(text) ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    // No drawing needs more; beyond it the geometry (scaled to millimetres,
    // squared in distances) would leave the range of the numbers.
    if (std::fabs(value) > kMaxDxfNumber)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

// Unlike ParseDxfDouble this accepts trailing text: "70.0" gives 70, and a text with no leading
// number gives 0.
int ParseDxfInt(std::string_view text)
{
    text = WithoutPlus(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument)
        return 0;
    // On this error from_chars leaves value untouched, so the text's own sign picks the limit.
    if (error == std::errc::result_out_of_range)
        return (!text.empty() && text.front() == '-') ? std::numeric_limits<int>::min()
                                                        : std::numeric_limits<int>::max();
    // A number that fits long long but not int is clamped: "3000000000" gives the largest int.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Ends a line at "\n", "\r\n" or a lone "\r". A last line without an ending still counts; false
// means that nothing was left to read.
bool ReadTextLine(std::istream& in, std::string& line)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || in.eof())
        return false;
    using traits = std::char_traits<char>;
    int c = buffer->sbumpc();
    if (c == traits::eof()) {
        // Reading the buffer directly bypasses the stream's state, so the end is recorded by hand
        // for the next call to see.
        in.setstate(std::ios::eofbit);
        return false;
    }
    while (c != traits::eof()) {
        if (c == '\n')
            return true;
        if (c == '\r') {
            // sgetc only peeks, so the first character of the next line survives after a lone
            // "\r".
            if (buffer->sgetc() == '\n')
                buffer->sbumpc();
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = buffer->sbumpc();
    }
    in.setstate(std::ios::eofbit);
    return true;
}

bool IsEndSec(const DxfGroup& group) { return group.code == 0 && group.text == "ENDSEC"; }

bool IsGroup(const DxfGroup& group, int code, std::string_view text) { return group.code == code && group.text == text; }

// The caller has already taken the entity's own code 0 group. The next code 0 group stays at the
// front for whoever reads on.
DxfGroupList CollectEntityGroups(DxfGroupList& list)
{
    DxfGroupList entity;
    while (!list.empty() && list.front().code != 0) {
        entity.push_back(std::move(list.front()));
        list.pop_front();
    }
    return entity;
}

bool HasGroup(const DxfGroupList& list, int code)
{
    for (const DxfGroup& group : list)
        if (group.code == code)
            return true;
    return false;
}

// The first match wins. A missing code leaves value as the caller preset it, which is how defaults
// work; an unreadable number still returns true, with NaN.
bool GetGroupDouble(const DxfGroupList& list, int code, double& value)
{
    for (const DxfGroup& group : list)
        if (group.code == code) {
            value = ParseDxfDouble(group.text);
            return true;
        }
    return false;
}

bool GetGroupText(const DxfGroupList& list, int code, std::string& text)
{
    for (const DxfGroup& group : list)
        if (group.code == code) {
            text = group.text;
            return true;
        }
    return false;
}
