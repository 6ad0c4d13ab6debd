#include "brenvik/BsfReader.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string_view>

#include "bv/progress.h"

// The line rules are matched by hand rather than with std::regex: libstdc++'s
// engine recurses once per character, so one long line in a hostile file would
// overflow the stack. Each rule keeps the full-line, case-insensitive meaning of
// its pattern; the character classes of neighbouring parts never overlap, so a
// greedy scan accepts exactly what the pattern would.

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsWordChar(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsGroupNameChar(char c) { return IsWordChar(c) || c == '.' || c == '-' || c == '+' || c == ':'; }

bool IsNumberChar(char c) { return IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

bool IsIndexChar(char c) { return IsDigit(c) || c == '/'; }

// A cursor over one trimmed line.
struct Scan {
    std::string_view text;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    std::size_t SkipSpaces()
    {
        const std::size_t start = pos;
        while (!AtEnd() && IsSpace(text[pos]))
            ++pos;
        return pos - start;
    }
    template <class Pred>
    std::string_view Take(Pred pred)
    {
        const std::size_t start = pos;
        while (!AtEnd() && pred(text[pos]))
            ++pos;
        return text.substr(start, pos - start);
    }
};

// atof: the longest valid leading number, 0 when there is none; never the
// C locale's decimal separator.
double ReadLeadingDouble(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || s[i] == '+' || s[i] == '-')
        return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives infinity, underflow zero. The caller
        // refuses non-finite vertices.
        std::size_t e = i;
        while (e < s.size() && s[e] != 'e' && s[e] != 'E')
            ++e;
        const bool tiny = e + 1 < s.size() && s[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return 0.0;
    }
    (void)end;
    return negative ? -value : value;
}

// atol, saturated at the 64-bit range so that a huge index can never wrap
// round to a valid vertex number when it is later narrowed.
std::int64_t ReadLeadingInteger(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 1;
    std::int64_t value = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (value < kLimit)
            value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

// A one-based vertex number turned zero-based, or -1 when it names no vertex
// read so far.
int VertexIndex(std::int64_t number, std::size_t vertexCount)
{
    const std::int64_t index = number - 1;
    if (index < 0 || static_cast<std::uint64_t>(index) >= vertexCount)
        return -1;
    return static_cast<int>(index);
}

std::string_view Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The group's place in `groups`, or the size of `groups` when it has none yet
// (it is then taken by the group about to be added). The table follows groups
// added by the caller between lines, and starts again when they were cleared.
std::size_t GroupPlace(const BsfData& data, BsfCurrentGroup& current, const std::string& name)
{
    auto& places = current.places;
    const std::size_t known = places.size();
    if (known > data.groups.size() ||
        (known > 0 && places.find(data.groups[known - 1].name) == places.end()))
        places.clear();
    for (std::size_t i = places.size(); i < data.groups.size(); ++i)
        places.try_emplace(data.groups[i].name, i);
    return places.try_emplace(name, data.groups.size()).first->second;
}

bool ParseGroup(BsfData& data, BsfCurrentGroup& current, std::string_view line)
{
    Scan scan{line, 1};
    if (scan.SkipSpaces() == 0)
        return false;
    const std::string_view name = scan.Take(IsGroupNameChar);
    scan.SkipSpaces();
    if (name.empty() || !scan.AtEnd())
        return false;
    const std::size_t index = GroupPlace(data, current, std::string(name));
    if (index == data.groups.size())
        data.groups.emplace_back(std::string(name));
    current.name = std::string(name);
    current.index = index;
    return true;
}

bool ParseVertex(BsfData& data, std::string_view line)
{
    Scan scan{line, 1};
    std::string_view c[3];
    for (int k = 0; k < 3; ++k) {
        if (scan.SkipSpaces() == 0)
            return false;
        c[k] = scan.Take(IsNumberChar);
        if (c[k].empty() && k < 2)
            return false;
    }
    scan.SkipSpaces();
    if (!scan.AtEnd())
        return false;
    const Point p(ReadLeadingDouble(c[0]), ReadLeadingDouble(c[1]), ReadLeadingDouble(c[2]));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    data.vertices.push_back(p);
    return true;
}

// False when the line does not have the face form; `stored` tells whether the
// face named vertices that exist.
bool ParseFace(BsfData& data, const BsfCurrentGroup& current, std::string_view line, bool& stored)
{
    stored = false;
    if (line[0] != 'f' && line[0] != 'F')
        return false;
    Scan scan{line, 1};
    std::string_view c[3];
    for (int k = 0; k < 3; ++k) {
        if (scan.SkipSpaces() == 0)
            return false;
        c[k] = scan.Take(IsIndexChar);
        if (c[k].empty() && k < 2)
            return false;
    }
    // Anything after the third index (a fourth corner, a comment) is ignored.
    int index[3];
    for (int k = 0; k < 3; ++k) {
        const std::string_view vertexPart = c[k].substr(0, c[k].find('/'));
        index[k] = VertexIndex(ReadLeadingInteger(vertexPart), data.vertices.size());
        if (index[k] < 0)
            return true;
    }
    data.groups[current.index].faces.emplace_back(index[0], index[1], index[2]);
    stored = true;
    return true;
}

bool ParsePolyline(BsfData& data, const BsfCurrentGroup& current, std::string_view line)
{
    std::vector<int> indices;
    Scan scan{line, 1};
    while (true) {
        scan.SkipSpaces();
        if (scan.AtEnd())
            break;
        const std::string_view piece = scan.Take([](char ch) { return !IsSpace(ch); });
        const int index = VertexIndex(ReadLeadingInteger(piece), data.vertices.size());
        if (index >= 0)
            indices.push_back(index);
    }
    if (indices.empty())
        return false;
    data.groups[current.index].polylines.push_back(std::move(indices));
    return true;
}

enum class LineOutcome { Blank, Used, Skipped };

LineOutcome ApplyLine(BsfData& data, BsfCurrentGroup& current, const std::string& rawLine)
{
    const std::string_view line = Trim(rawLine);
    if (line.empty())
        return LineOutcome::Blank;
    if (data.groups.empty())
        data.groups.emplace_back("DEFAULT");
    bool stored = false;
    switch (line[0]) {
    case '#':
        return LineOutcome::Blank;
    case 'g':
    case 'G':
        return ParseGroup(data, current, line) ? LineOutcome::Used : LineOutcome::Skipped;
    case 'v':
    case 'V':
        return ParseVertex(data, line) ? LineOutcome::Used : LineOutcome::Skipped;
    case 'f':
    case 'F':
        ParseFace(data, current, line, stored);
        return stored ? LineOutcome::Used : LineOutcome::Skipped;
    case 'l':
    case 'L':
        return ParsePolyline(data, current, line) ? LineOutcome::Used : LineOutcome::Skipped;
    default:
        return LineOutcome::Skipped;
    }
}

}  // namespace

std::istream& SafeGetline(std::istream& in, std::string& line)
{
    line.clear();
    std::istream::sentry guard(in, true);
    if (!guard)
        return in;
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        const int c = buffer->sbumpc();
        if (c == '\n')
            return in;
        if (c == '\r') {
            if (buffer->sgetc() == '\n')
                buffer->sbumpc();
            return in;
        }
        if (c == std::streambuf::traits_type::eof()) {
            if (line.empty())
                in.setstate(std::ios::eofbit | std::ios::failbit);
            else
                in.setstate(std::ios::eofbit);
            return in;
        }
        line += static_cast<char>(c);
    }
}

bool ParseBsfLine(BsfData& data, BsfCurrentGroup& current, const std::string& line)
{
    ApplyLine(data, current, line);
    return true;
}

namespace {

// The stream's length from where it stands, or 0 when it cannot say.
std::streamoff RemainingLength(std::istream& in)
{
    const std::streampos start = in.tellg();
    if (start < 0 || !in.seekg(0, std::ios::end)) {
        in.clear();
        return 0;
    }
    const std::streampos end = in.tellg();
    in.seekg(start);
    return end > start ? std::streamoff(end - start) : 0;
}

}  // namespace

void ReadBsfStream(BsfData& data, std::istream& in, const std::string& sourceName, bv::progress* progress)
{
    data.vertices.clear();
    data.groups.clear();
    data.groups.emplace_back("DEFAULT");
    BsfCurrentGroup current;

    constexpr std::size_t kLinesNamed = 5;
    std::size_t skipped = 0;
    std::string firstSkipped;
    std::size_t lineNumber = 0;
    std::string line;
    constexpr std::size_t kLinesPerPoll = 4096;
    const std::streampos start = progress ? in.tellg() : std::streampos(0);
    const std::streamoff length = progress ? RemainingLength(in) : 0;
    while (SafeGetline(in, line)) {
        if (progress && lineNumber % kLinesPerPoll == 0) {
            progress->CheckCancel();
            const std::streampos at = in.tellg();
            if (length > 0 && at >= start)
                progress->SetFraction(std::min(1.0, double(at - start) / double(length)));
        }
        ++lineNumber;
        if (ApplyLine(data, current, line) != LineOutcome::Skipped)
            continue;
        if (skipped < kLinesNamed)
            firstSkipped += (skipped ? ", " : "") + std::to_string(lineNumber);
        ++skipped;
    }
    if (skipped > 0)
        spdlog::info("{}: {} line(s) skipped (first at line {})", sourceName, skipped, firstSkipped);
}

bool ReadBsfFile(BsfData& data, const std::string& path, bv::progress* progress)
{
    data.vertices.clear();
    data.groups.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    ReadBsfStream(data, in, path, progress);
    return true;
}
