// The compact and pretty text forms. Both are file formats: keys in byte order,
// doubles with six decimals and a point, objects in the pretty form laid out with
// tabs at their own level and closed by "}\n".

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/json.h"

namespace {

void WriteEscaped(std::string& out, const std::string& text)
{
    out.push_back('"');
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            // A raw NUL would end the text for the reader; other control bytes are
            // escaped with it. Tabs and line breaks stay raw, as files always had them.
            fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

void WriteDouble(std::string& out, double d)
{
    if (!std::isfinite(d)) {
        // "inf" or "nan" would make the whole file unreadable; a reader sees a missing value.
        spdlog::warn("json_value: a non-finite number ({}) is written as null", d);
        out += "null";
        return;
    }
    fmt::format_to(std::back_inserter(out), "{:.6f}", d);
}

const json_value& ValueOf(const std::unique_ptr<json_value>& item) { return *item; }
const json_value& ValueOf(const std::pair<const std::string, std::unique_ptr<json_value>>& member)
{
    return *member.second;
}

// Hands each entry whose value is defined to writeEntry, with a comma between them;
// undefined values leave no trace.
template <class Range, class WriteEntry>
void WriteDefined(std::string& out, const Range& entries, WriteEntry writeEntry)
{
    bool first = true;
    for (const auto& entry : entries) {
        if (!ValueOf(entry).IsDefined())
            continue;
        if (!first)
            out.push_back(',');
        writeEntry(entry);
        first = false;
    }
}

}  // namespace

bool json_value::Write(std::string& out) const
{
    switch (type_) {
    case Type::Undefined:
        return false;
    case Type::Null:
        out += "null";
        return true;
    case Type::Bool:
        out += integer_ ? "true" : "false";
        return true;
    case Type::Int:
    case Type::Long:
        fmt::format_to(std::back_inserter(out), "{}", integer_);
        return true;
    case Type::Double:
        WriteDouble(out, number_);
        return true;
    case Type::String:
        WriteEscaped(out, text_);
        return true;
    case Type::Array: {
        out.push_back('[');
        WriteDefined(out, items_, [&out](const auto& item) { item->Write(out); });
        out.push_back(']');
        return true;
    }
    case Type::Object: {
        out.push_back('{');
        WriteDefined(out, members_, [&out](const auto& member) {
            WriteEscaped(out, member.first);
            out.push_back(':');
            member.second->Write(out);
        });
        out.push_back('}');
        return true;
    }
    }
    return false;
}

bool json_value::WritePretty(std::string& out, int level) const
{
    if (type_ == Type::Array) {
        out.push_back('[');
        WriteDefined(out, items_, [&out, level](const auto& item) { item->WritePretty(out, level + 1); });
        out.push_back(']');
        return true;
    }
    if (type_ != Type::Object)
        return Write(out);

    const std::string indent(static_cast<size_t>(std::max(level, 0)), '\t');
    out.push_back('{');
    WriteDefined(out, members_, [&out, &indent, level](const auto& member) {
        out.push_back('\n');
        out += indent;
        WriteEscaped(out, member.first);
        out.push_back(':');
        member.second->WritePretty(out, level + 1);
    });
    out.push_back('\n');
    out += indent;
    out += "}\n";
    return true;
}
