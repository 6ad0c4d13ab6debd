#include <array>
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bv/AsciiStlLexer.h"
#include "bv/StlReader.h"
#include "bv/fileutil.h"
#include "bv/str.h"

namespace {

using bv::StlLexToken;

// Longer lines are refused: memory stays bounded by this and the triangle list.
constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

const char* const kTooManyVertices = "Too many VERTEX entries";
const char* const kTooFewVertices = "Too few VERTEX entries";
const char* const kTooManyNumbers = "Too many numbers defined";
const char* const kTooFewNumbers = "Too few numbers defined";
const char* const kLexingError = "Lexing error";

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
    explicit FacetBuilder(std::vector<CFace2>& faces) : faces(faces) {}

    // Empty on success, else the detail of the failure.
    const char* Handle(const bv::StlLexeme& lexeme)
    {
        switch (lexeme.token) {
        case StlLexToken::Facet:
            if (const char* e = CloseTarget())
                return e;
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
            vertexCount = 0;
            normal = {};
            return nullptr;
        }
        case StlLexToken::Number:
            if (!target || component == 3)
                return kTooManyNumbers;
            (*target)[component++] = lexeme.value;
            return nullptr;
        default:
            return nullptr;
        }
    }
    const char* Finish() { return CloseTarget(); }

private:
    using Slot = std::array<double, 3>;
    static Point ToPoint(const Slot& s) { return Point(s[0], s[1], s[2]); }
    static bool FitsFloat(const Pointf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

    // Corners are kept in single precision: one beyond its range (or NaN)
    // would carry the part's box to infinity, so such a facet is dropped, as
    // the binary reader does. A normal beyond it is made from the corners.
    void AddFacet()
    {
        CFace2 face(ToPoint(vertices[0]), ToPoint(vertices[1]), ToPoint(vertices[2]), ToPoint(normal));
        if (!FitsFloat(face.v[0]) || !FitsFloat(face.v[1]) || !FitsFloat(face.v[2]))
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
    Slot vertices[3] = {};
    Slot normal = {};
    int vertexCount = 0;
    Slot* target = nullptr;
    int component = 0;
};

std::wstring LineError(std::size_t line, const char* detail)
{
    return ToWide(fmt::format("ASCII STL Error on line:{}\n{}", line, detail));
}

}  // namespace

bool ReadAsciiStlFromMemory(std::string_view text, std::vector<CFace2>& faces, std::wstring& error)
{
    LineSource lines(text);
    FacetBuilder builder(faces);
    std::string_view line;
    while (lines.Next(line)) {
        if (line.size() > kMaxLineLength) {
            error = LineError(lines.LineNumber(), kLexingError);
            return false;
        }
        std::string_view rest = TrimmedView(line);
        while (!rest.empty()) {
            const bv::StlLexeme lexeme = bv::LexAsciiStl(rest);
            const char* failure = lexeme.token == StlLexToken::Error ? kLexingError : builder.Handle(lexeme);
            if (failure) {
                error = LineError(lines.LineNumber(), failure);
                return false;
            }
            rest = TrimmedView(rest.substr(lexeme.length));
        }
    }
    if (const char* failure = builder.Finish()) {
        error = LineError(lines.LineNumber(), failure);
        return false;
    }
    return true;
}

bool ReadAsciiStl(const std::wstring& path, std::vector<CFace2>& faces, std::wstring& error)
{
    std::string text;
    if (!ReadFileToString(path, text)) {
        error = L"Cannot open file for read.";
        return false;
    }
    return ReadAsciiStlFromMemory(text, faces, error);
}
