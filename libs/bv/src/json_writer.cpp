// The compact and pretty text forms. Both are file formats: keys in byte order,
// doubles with six decimals and a point (or, where those would not read back
// as the same number, the shortest text that does), objects in the pretty form
// laid out with tabs at their own level and closed by "}\n".

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/json.h"
#include "json_value_access.h"

namespace {

using A = json_value_access;

void WriteEscaped(std::string& out, std::string_view text)
{
    out.push_back('"');
    // Runs of bytes that need nothing are appended whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool quoted = c == '"' || c == '\\';
        // A raw NUL would end the text for the reader; other control bytes are
        // escaped with it. Tabs and line breaks stay raw, as files always had them.
        const bool escaped = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        if (!quoted && !escaped)
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (quoted) {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

// The millionths "%.6f" gives, by integer arithmetic, for the numbers of a
// drawing or a model (below 1e7): d * 1e6 is then within 2^-9 of its exact
// value, so unless it lies within 2^-8 of a half it rounds to the same integer
// as the exact product does. False for any other number.
bool Millionths(double m, std::uint64_t& k)
{
    if (!(m < 1e7))
        return false;
    const double r = m * 1e6;
    const double whole = std::floor(r);
    const double fraction = r - whole;
    if (std::fabs(fraction - 0.5) < 1.0 / 256)
        return false;
    k = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// Whether six decimals, k millionths, read back as the magnitude m (the
// reader rounds the text to the nearest double, as k / 1e6 with both exact
// is rounded) and, for a float, as that float.
bool SixDecimalsHold(double m, bool asFloat, std::uint64_t& k)
{
    if (!Millionths(m, k))
        return false;
    const double back = static_cast<double>(k) / 1e6;
    return asFloat ? static_cast<float>(back) == static_cast<float>(m) : back == m;
}

// Six decimals when they hold the number; nothing written otherwise.
bool WriteSixDecimals(std::string& out, double d, bool asFloat)
{
    std::uint64_t k = 0;
    if (!SixDecimalsHold(std::fabs(d), asFloat, k))
        return false;
    char buffer[32];
    char* p = buffer;
    if (std::signbit(d))
        *p++ = '-';  // as printf: also for -0 and for what rounds to 0
    p = std::to_chars(p, buffer + sizeof buffer, k / 1000000).ptr;
    *p++ = '.';
    std::uint64_t decimals = k % 1000000;
    for (int i = 5; i >= 0; --i) {
        p[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    out.append(buffer, p + 6);
    return true;
}

bool WriteNull(std::string& out, double d)
{
    if (std::isfinite(d))
        return false;
    // "inf" or "nan" would make the whole file unreadable; a reader sees a missing value.
    spdlog::warn("json_value: a non-finite number ({}) is written as null", d);
    out += "null";
    return true;
}

// The shortest text that reads back as the number. A whole number gets its
// point: the reader takes text without one for an integer.
template <class Number>
void WriteShortest(std::string& out, Number d)
{
    char buffer[64];
    const std::string_view text(buffer,
                                static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, d).ptr - buffer));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// What a file holds must open as itself: a number that six decimals would
// change is written in full.
void WriteDouble(std::string& out, double d)
{
    if (WriteNull(out, d))
        return;
    std::uint64_t k = 0;
    if (Millionths(std::fabs(d), k)) {
        if (!WriteSixDecimals(out, d, false))
            WriteShortest(out, d);
        return;
    }
    // Beyond 1e7, or a hair beside a half: "%f" when it reads back as the
    // number. Through a buffer on the stack: most numbers fit it, the longest
    // (a double near its limit has over 300 digits) are formatted again.
    char buffer[64];
    const auto written = fmt::format_to_n(buffer, sizeof buffer, "{:.6f}", d);
    double back = 0.0;
    if (written.size <= sizeof buffer) {
        if (std::from_chars(buffer, buffer + written.size, back).ec == std::errc() && back == d)
            out.append(buffer, written.size);
        else
            WriteShortest(out, d);
        return;
    }
    const std::string whole = fmt::format("{:.6f}", d);
    if (std::from_chars(whole.data(), whole.data() + whole.size(), back).ec == std::errc() && back == d)
        out += whole;
    else
        WriteShortest(out, d);
}

// Hands each child whose value is defined to writeEntry (with its index), with a
// comma between them; undefined values leave no trace.
template <class WriteEntry>
void WriteDefined(std::string& out, const json_value& v, WriteEntry writeEntry)
{
    bool first = true;
    const std::uint32_t n = A::Count(v);
    for (std::uint32_t i = 0; i < n; ++i) {
        const json_value& child = A::Child(v, i);
        if (!child.IsDefined())
            continue;
        if (!first)
            out.push_back(',');
        writeEntry(i, child);
        first = false;
    }
}

std::string_view Key(const json_value& v, std::uint32_t i) { return A::Text(A::Members(A::GetBlock(v))[i].key); }

}  // namespace

bool json_value::Write(std::string& out) const
{
    switch (GetType()) {
    case Type::Undefined:
        return false;
    case Type::Null:
        out += "null";
        return true;
    case Type::Bool:
        out += A::Integer(*this) ? "true" : "false";
        return true;
    case Type::Int:
    case Type::Long: {
        char buffer[24];
        const auto end = fmt::format_to(buffer, "{}", A::Integer(*this));
        out.append(buffer, end);
        return true;
    }
    case Type::Double:
        WriteDouble(out, A::Number(*this));
        return true;
    case Type::String:
        WriteEscaped(out, A::Text(*this));
        return true;
    case Type::Array: {
        out.push_back('[');
        WriteDefined(out, *this, [&out](std::uint32_t, const json_value& item) { item.Write(out); });
        out.push_back(']');
        return true;
    }
    case Type::Object: {
        out.push_back('{');
        WriteDefined(out, *this, [&out, this](std::uint32_t i, const json_value& member) {
            WriteEscaped(out, Key(*this, i));
            out.push_back(':');
            member.Write(out);
        });
        out.push_back('}');
        return true;
    }
    }
    return false;
}

namespace {

// The pretty form of v at `level`. With a sink, the text is handed on between
// values once a piece's worth has gathered, and values with a deferred writer
// are written by it; false once the sink refused.
bool Pretty(std::string& out, const json_value& v, int level, json_text_sink* sink, const json_deferred* deferred)
{
    if (deferred && !deferred->writers.empty()) {
        const auto found = deferred->writers.find(&v);
        if (found != deferred->writers.end())
            return found->second(*sink, level);
    }
    const json_value::Type type = v.GetType();
    if (type == json_value::Type::Array) {
        out.push_back('[');
        bool ok = true;
        WriteDefined(out, v, [&](std::uint32_t, const json_value& item) {
            ok = ok && Pretty(out, item, level + 1, sink, deferred) && (!sink || sink->Drain());
        });
        out.push_back(']');
        return ok;
    }
    if (type != json_value::Type::Object) {
        v.Write(out);
        return true;
    }

    const std::size_t indent = static_cast<std::size_t>(std::max(level, 0));
    out.push_back('{');
    bool ok = true;
    WriteDefined(out, v, [&](std::uint32_t i, const json_value& member) {
        out.push_back('\n');
        out.append(indent, '\t');
        WriteEscaped(out, Key(v, i));
        out.push_back(':');
        ok = ok && Pretty(out, member, level + 1, sink, deferred) && (!sink || sink->Drain());
    });
    out.push_back('\n');
    out.append(indent, '\t');
    out += "}\n";
    return ok;
}

}  // namespace

bool json_value::WritePretty(std::string& out, int level) const
{
    if (!IsDefined())
        return false;
    return Pretty(out, *this, level, nullptr, nullptr);
}

bool json_value::WritePretty(json_text_sink& sink, const json_deferred& deferred, int level) const
{
    if (!IsDefined())
        return false;
    return Pretty(sink.text, *this, level, &sink, &deferred) && sink.Finish();
}

json_text_sink::json_text_sink(std::function<bool(std::string&)> take, std::size_t piece)
    : take_(std::move(take)), piece_(piece)
{
    text.reserve(piece_ + piece_ / 4);
}

bool json_text_sink::Drain()
{
    if (text.size() < piece_)
        return ok_;
    return Hand();
}

bool json_text_sink::Finish()
{
    return text.empty() ? ok_ : Hand();
}

bool json_text_sink::Hand()
{
    // Once refused, nothing more is handed on: the writers see false and stop.
    if (ok_)
        ok_ = take_(text);
    text.clear();
    return ok_;
}

void AppendJsonNumber(std::string& out, double d) { WriteDouble(out, d); }

// The text a tree holding JsonFloat(f) gives, so that a list written straight
// and the same list in a tree are one text.
void AppendJsonNumber(std::string& out, float f) { WriteDouble(out, JsonFloat(f)); }

double JsonFloat(float f)
{
    if (!std::isfinite(f))
        return f;
    std::uint64_t k = 0;
    if (SixDecimalsHold(std::fabs(f), true, k))
        return std::copysign(static_cast<double>(k) / 1e6, f);
    if (std::fabs(f) >= 1e7f)
        return f;
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
    double d = f;
    std::from_chars(buffer, end, d);
    return d;
}
