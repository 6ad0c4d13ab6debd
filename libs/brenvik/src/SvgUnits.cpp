#include "brenvik/SvgUnits.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "brenvik/SvgImport.h"
#include "bv/fileutil.h"

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The svg element's opening tag, without its angle brackets; empty when none.
// Comments before it (which may quote markup) are passed over.
std::string SvgTag(const std::string& text)
{
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at + 4);
            if (at == std::string::npos)
                return {};
            continue;
        }
        // The element may carry the prefix of its namespace.
        const std::size_t name = text.compare(at, 8, "<svg:svg") == 0 ? 8 : 4;
        const std::size_t after = at + name;
        if (text.compare(at, 4, "<svg") == 0 && after < text.size() &&
            (IsSpace(text[after]) || text[after] == '>' || text[after] == '/')) {
            const std::size_t end = text.find('>', after);
            return text.substr(after, end == std::string::npos ? std::string::npos : end - after);
        }
    }
    return {};
}

// The value of the attribute, quotes removed; empty when the tag has none.
std::string Attribute(const std::string& tag, const std::string& name)
{
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        // A whole name: "stroke-width" is no width.
        if (at > 0 && !IsSpace(tag[at - 1]))
            continue;
        std::size_t p = at + name.size();
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            continue;
        ++p;
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\''))
            continue;
        const std::size_t close = tag.find(tag[p], p + 1);
        if (close == std::string::npos)
            return {};
        return tag.substr(p + 1, close - p - 1);
    }
    return {};
}

// The letters after the number of a length, lower case.
SvgUnit UnitOfLength(const std::string& value)
{
    std::size_t p = 0;
    while (p < value.size() && IsSpace(value[p]))
        ++p;
    const std::size_t numberStart = p;
    while (p < value.size() && (std::isdigit(static_cast<unsigned char>(value[p])) || value[p] == '.' ||
                                value[p] == '+' || value[p] == '-' || value[p] == 'e' || value[p] == 'E')) {
        // "e" starts "em" or "ex" when no digit follows.
        if ((value[p] == 'e' || value[p] == 'E') &&
            !(p + 1 < value.size() && (std::isdigit(static_cast<unsigned char>(value[p + 1])) ||
                                       value[p + 1] == '+' || value[p + 1] == '-')))
            break;
        ++p;
    }
    if (p == numberStart)
        return SvgUnit::kUnstated;
    std::string unit;
    while (p < value.size() && std::isalpha(static_cast<unsigned char>(value[p])))
        unit += static_cast<char>(std::tolower(static_cast<unsigned char>(value[p++])));
    if (unit == "mm" || unit == "cm")
        return SvgUnit::kMillimetre;
    if (unit == "in" || unit == "pt" || unit == "pc" || unit == "px")
        return SvgUnit::kInch;
    return SvgUnit::kUnstated;
}

}  // namespace

SvgUnit StatedSvgUnit(const std::string& text)
{
    const std::string tag = SvgTag(text);
    const SvgUnit width = UnitOfLength(Attribute(tag, "width"));
    return width != SvgUnit::kUnstated ? width : UnitOfLength(Attribute(tag, "height"));
}

SvgUnit StatedSvgUnitOfFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSvgFileBytes)
        return SvgUnit::kUnstated;
    std::string text;
    return ReadFileToString(path, text) ? StatedSvgUnit(text) : SvgUnit::kUnstated;
}
