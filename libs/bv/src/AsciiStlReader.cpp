#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bv/AsciiStlLexer.h"
#include "bv/StlReader.h"
#include "bv/fileutil.h"
#include "bv/platform/FileOpen.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "StlCorners.h"

namespace {

using bv::StlLexToken;

// Longer lines are refused, but for a solid's opening or closing line, whose
// name is as long as the file makes it.
constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

const char* const kTooManyVertices = "Too many VERTEX entries";
const char* const kTooFewVertices = "Too few VERTEX entries";
const char* const kTooManyNumbers = "Too many numbers defined";
const char* const kTooFewNumbers = "Too few numbers defined";
const char* const kWordForNumber = "A word where a number belongs (nan, inf and units are no coordinates)";
const char* const kUnknownText = "Text that is no STL keyword, name or number: \"{}\"";
const char* const kUnreadableNumber = "A number too large or too long to read: \"{}\"";
const char* const kLineTooLong = "A line longer than {} characters that names no solid";
const char* const kEndsInFacet = "The file ends inside a facet; complete facets before it: {}";
const char* const kEndsInSolid = "The file ends before endsolid; facets read: {}";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimmedView(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits the text at "\n", "\r\n" or a lone "\r", counting lines from 1.
class LineSource {
public:
    explicit LineSource(std::string_view text) : text(text) {}
    bool Next(std::string_view& line)
    {
        if (pos >= text.size())
            return false;
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n' && (pos == end || text[pos - 1] == '\r'))
            ++pos;
        ++number;
        return true;
    }
    std::size_t LineNumber() const { return number; }

private:
    std::string_view text;
    std::size_t pos = 0;
    std::size_t number = 0;
};

// Every facet is built from its own keywords: a point the file does not give
// is an error, never the previous facet's.
class FacetBuilder {
public:
    FacetBuilder(std::vector<CFace2>& faces, StlLeftOut& leftOut) : faces(faces), leftOut(leftOut) {}

    // Empty on success, else the detail of the failure.
    const char* Handle(const bv::StlLexeme& lexeme)
    {
        switch (lexeme.token) {
        case StlLexToken::Solid:
            inSolid = true;
            return nullptr;
        case StlLexToken::EndSolid:
            inSolid = false;
            return nullptr;
        case StlLexToken::Facet:
            if (const char* e = CloseTarget())
                return e;
            inFacet = true;
            vertexCount = 0;
            normal = {};
            return nullptr;
        case StlLexToken::Normal:
            if (const char* e = CloseTarget())
                return e;
            return Open(&normal);
        case StlLexToken::Vertex:
            if (const char* e = CloseTarget())
                return e;
            if (vertexCount == 3)
                return kTooManyVertices;
            return Open(&vertices[vertexCount++]);
        case StlLexToken::OuterLoop:
        case StlLexToken::EndLoop:
            return CloseTarget();
        case StlLexToken::EndFacet: {
            if (const char* e = CloseTarget())
                return e;
            if (vertexCount != 3)
                return kTooFewVertices;
            AddFacet();
            ++complete;
            inFacet = false;
            vertexCount = 0;
            normal = {};
            return nullptr;
        }
        case StlLexToken::Number:
            if (!target || component == 3)
                return kTooManyNumbers;
            (*target)[component++] = lexeme.value;
            return nullptr;
        case StlLexToken::Name:
            // Skipped, "vertex nan 1 2 3" would read as the corner (1, 2, 3).
            return target && component < 3 ? kWordForNumber : nullptr;
        default:
            return nullptr;
        }
    }
    // A normal is only a hint: one the file gives as nan, inf or beyond any
    // number is rebuilt from the corners like any other unusable normal.
    bool WantsNormalComponent() const { return target == &normal && component < 3; }
    void TakeUnusableNormalComponent() { normal[component++] = std::numeric_limits<double>::quiet_NaN(); }
    // Empty when the text ended where a whole file ends, else the detail. A
    // text cut short ends inside a facet or a solid: its facets are not the
    // part, however well each one reads.
    std::string Finish()
    {
        if (const char* e = CloseTarget())
            return e;
        if (inFacet || vertexCount > 0)
            return fmt::format(fmt::runtime(kEndsInFacet), complete);
        if (inSolid)
            return fmt::format(fmt::runtime(kEndsInSolid), complete);
        return {};
    }

private:
    using Slot = std::array<double, 3>;
    static Point ToPoint(const Slot& s) { return Point(s[0], s[1], s[2]); }
    static bool FitsFloat(const Pointf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

    // Corners are kept in single precision: one beyond its range would carry
    // the part's box to infinity, so such a facet is left out and counted, as
    // the binary reader does. A normal beyond it is made from the corners.
    void AddFacet()
    {
        CFace2 face(ToPoint(vertices[0]), ToPoint(vertices[1]), ToPoint(vertices[2]), ToPoint(normal));
        if (!bv::stl::KeepCorners(face, leftOut))
            return;
        if (!FitsFloat(face.normal)) {
            face.normal = Pointf();
            face.ComputeNormal();
        }
        faces.push_back(face);
    }
    const char* Open(Slot* slot)
    {
        target = slot;
        component = 0;
        return nullptr;
    }
    const char* CloseTarget()
    {
        const bool short_ = target && component != 3;
        target = nullptr;
        component = 0;
        return short_ ? kTooFewNumbers : nullptr;
    }

    std::vector<CFace2>& faces;
    StlLeftOut& leftOut;
    Slot vertices[3] = {};
    Slot normal = {};
    int vertexCount = 0;
    bool inFacet = false;
    bool inSolid = false;
    std::size_t complete = 0;
    Slot* target = nullptr;
    int component = 0;
};

// Lines between two looks at the cancel.
constexpr std::size_t kLinesPerPoll = 4096;
// Of a file's whole read, the share its bytes take to come in.
constexpr double kLoadShare = 0.2;

// Moves the fraction to `start` plus `share` of done / total; throws once cancelled.
void PollText(bv::progress* progress, double start, double share, std::size_t done, std::size_t total)
{
    if (!progress)
        return;
    progress->CheckCancel();
    progress->SetFraction(start + share * (total ? double(done) / double(total) : 1.0));
}

// The whole file, read in blocks with a look at the cancel between them.
bool ReadWholeFile(const std::wstring& path, std::string& text, bv::progress* progress)
{
    if (!progress)
        return ReadFileToString(path, text);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(FileOpen(path, "rb"), &std::fclose);
    if (!f)
        return false;
    std::size_t size = 0;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(f.get());
        size = end > 0 ? static_cast<std::size_t>(end) : 0;
    }
    std::fseek(f.get(), 0, SEEK_SET);
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    std::string read;
    read.reserve(size);
    std::string block(kBlock, '\0');
    std::size_t n;
    while ((n = std::fread(block.data(), 1, kBlock, f.get())) > 0) {
        PollText(progress, 0.0, kLoadShare, read.size(), size);
        read.append(block.data(), n);
    }
    if (std::ferror(f.get()))
        return false;
    text.swap(read);
    return true;
}

// The word up to the next blank.
std::string_view LeadingWord(std::string_view rest)
{
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    return rest.substr(0, end);
}

// A number's spelling whose value no float holds: nan, inf, infinity (any
// case, signed), or digits beyond the double's range.
bool SpellsNonFiniteNumber(std::string_view word)
{
    if (!word.empty() && word[0] == '+')
        word.remove_prefix(1);
    if (word.empty() || word.size() > bv::kMaxAsciiStlTokenLength)
        return false;
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (end != word.data() + word.size())
        return false;
    return ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value));
}

bool NamesASolid(std::string_view rest)
{
    const StlLexToken token = bv::LexAsciiStl(rest).token;
    return token == StlLexToken::Solid || token == StlLexToken::EndSolid;
}

// What the lexer stopped at, in the user's words: the word there (up to a
// blank, cut short), and whether it began as a number.
std::string UnreadableText(std::string_view rest)
{
    constexpr std::size_t kShown = 40;
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    std::size_t shown = std::min(end, kShown);
    // Cut short at a character's start, never inside one of UTF-8.
    while (shown < end && shown > 0 && (static_cast<unsigned char>(rest[shown]) & 0xC0) == 0x80)
        --shown;
    std::string word(rest.substr(0, shown));
    if (end > shown)
        word += "...";
    // A control character is shown as a question mark, never as itself.
    for (char& c : word)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f)
            c = '?';
    std::size_t digit = !rest.empty() && (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
    if (digit < rest.size() && rest[digit] == '.')
        ++digit;
    const bool number = digit < rest.size() && rest[digit] >= '0' && rest[digit] <= '9';
    return fmt::format(fmt::runtime(number ? kUnreadableNumber : kUnknownText), word);
}

std::wstring LineError(std::size_t line, std::string_view detail)
{
    return ToWide(fmt::format("ASCII STL Error on line:{}\n{}", line, detail));
}

// The text's share of the fraction runs from `start` to 1.
bool ReadText(std::string_view text, std::vector<CFace2>& faces, std::wstring& error, bv::progress* progress,
              double start, StlLeftOut* leftOut)
{
    LineSource lines(text);
    StlLeftOut counted;
    FacetBuilder builder(faces, leftOut ? *leftOut : counted);
    std::string_view line;
    while (lines.Next(line)) {
        if (lines.LineNumber() % kLinesPerPoll == 1)
            PollText(progress, start, 1.0 - start, static_cast<std::size_t>(line.data() - text.data()), text.size());
        std::string_view rest = TrimmedView(line);
        if (line.size() > kMaxLineLength && !NamesASolid(rest)) {
            error = LineError(lines.LineNumber(), fmt::format(fmt::runtime(kLineTooLong), kMaxLineLength));
            return false;
        }
        while (!rest.empty()) {
            const bv::StlLexeme lexeme = bv::LexAsciiStl(rest);
            if ((lexeme.token == StlLexToken::Name || lexeme.token == StlLexToken::Error) &&
                builder.WantsNormalComponent() && SpellsNonFiniteNumber(LeadingWord(rest))) {
                builder.TakeUnusableNormalComponent();
                rest = TrimmedView(rest.substr(LeadingWord(rest).size()));
                continue;
            }
            if (lexeme.token == StlLexToken::Error) {
                error = LineError(lines.LineNumber(), UnreadableText(rest));
                return false;
            }
            if (const char* failure = builder.Handle(lexeme)) {
                error = LineError(lines.LineNumber(), failure);
                return false;
            }
            rest = TrimmedView(rest.substr(lexeme.length));
        }
    }
    if (const std::string failure = builder.Finish(); !failure.empty()) {
        error = LineError(lines.LineNumber(), failure);
        return false;
    }
    return true;
}

}  // namespace

bool ReadAsciiStlFromMemory(std::string_view text, std::vector<CFace2>& faces, std::wstring& error,
                            bv::progress* progress, StlLeftOut* leftOut)
{
    return ReadText(text, faces, error, progress, 0.0, leftOut);
}

bool ReadAsciiStl(const std::wstring& path, std::vector<CFace2>& faces, std::wstring& error, bv::progress* progress,
                  StlLeftOut* leftOut)
{
    std::string text;
    if (!ReadWholeFile(path, text, progress)) {
        error = L"Cannot open file for read.";
        return false;
    }
    return ReadText(text, faces, error, progress, progress ? kLoadShare : 0.0, leftOut);
}
