// The header scans that list definitions without loading them. Each tests every
// trimmed line as a whole against KEY\s*=\s*"(value)".* (for the extension the
// value holds letters, digits and "_" only), by hand rather than by regular
// expression so that a long line cannot exhaust the stack.

#include <cstdio>
#include <memory>
#include <string_view>

#include "PostLines.h"
#include "PostWordChar.h"
#include "bv/platform/FileOpen.h"
#include "bv/str.h"
#include "camlib/Post.h"

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void SkipBlanks(std::string_view& rest)
{
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
}

// The trimmed value of a line KEY = "value" followed by anything on the same line.
bool MatchHeaderLine(std::string_view line, std::string_view key, bool wordsOnly, std::string& value)
{
    SkipBlanks(line);
    if (line.substr(0, key.size()) != key)
        return false;
    line.remove_prefix(key.size());
    SkipBlanks(line);
    if (line.empty() || line.front() != '=')
        return false;
    line.remove_prefix(1);
    SkipBlanks(line);
    if (line.empty() || line.front() != '"')
        return false;
    line.remove_prefix(1);
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos)
        return false;
    const std::string_view captured = line.substr(0, close);
    if (wordsOnly) {
        for (char c : captured)
            if (!IsPostWordChar(c))
                return false;
    }
    // What follows the closing quote must stay on the line.
    if (line.substr(close + 1).find_first_of("\r\n") != std::string_view::npos)
        return false;
    value.assign(captured);
    Trim(value);
    return true;
}

// Calls found(value) for each matching line until it answers false; false when
// the file cannot be opened.
template <class Found>
bool ScanHeader(const std::wstring& path, std::string_view key, bool wordsOnly, Found found)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FileOpen(path, "rb"), &std::fclose);
    if (!file)
        return false;
    PostLineReader reader(file.get(), Post::kMaxLineLength);
    std::string line, value;
    bool tooLong = false;
    while (reader.Next(line, tooLong)) {
        Trim(line);
        if (MatchHeaderLine(line, key, wordsOnly, value) && !found(value))
            break;
    }
    return true;
}

bool ReadFirst(const std::wstring& path, std::string_view key, bool wordsOnly, std::string& out)
{
    out.clear();
    bool matched = false;
    ScanHeader(path, key, wordsOnly, [&](const std::string& value) {
        out = value;
        matched = true;
        return false;
    });
    return matched;
}

}  // namespace

bool Post::ReadDescription(const std::wstring& path, std::string& out)
{
    return ReadFirst(path, "DESCRIPTION", false, out);
}

bool Post::ReadFileExtension(const std::wstring& path, std::string& out)
{
    return ReadFirst(path, "FILE_EXTENSION", true, out);
}

std::string Post::ReadWarnings(const std::wstring& path)
{
    std::string warnings;
    ScanHeader(path, "WARNING", false, [&](const std::string& value) {
        warnings += value + "\n";
        return true;
    });
    return warnings;
}
