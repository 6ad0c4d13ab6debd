/*
 * Converts text between UTF-8 and wide strings and between numbers and text, independently of the
 * C locale. Templates do the work for both kinds of string, and the public overloads wrap them.
 * ParseNumber and ParseFiniteNumber share one scanner and differ in how they report text without a
 * usable number. Malformed input raises no error: it is answered with '?', 0, false or, for
 * hexadecimal text, all bits set.
 */
#include "bv/str.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

#include <fmt/format.h>
#include <fmt/xchar.h>

namespace {

// Appends the decoding of n bytes; malformed bytes become '?'.
void DecodeUtf8(std::wstring& out, const char* in, size_t n)
{
    out.clear();
    // pending counts the continuation bytes still due, and acc gathers their six bits each. C3 A9:
    // the lead byte leaves 3 with one byte due, then 3 * 64 + 0x29 gives 0xE9.
    int pending = 0;
    std::uint32_t acc = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            // A plain character cuts the sequence short: '?' stands for the broken part and the
            // character itself is kept.
            if (pending > 0) {
                out.push_back(L'?');
                pending = 0;
            }
            out.push_back(static_cast<wchar_t>(b));
        } else if (b < 0xC0) {
            if (pending > 0) {
                acc = (acc << 6) | (b & 0x3F);
                if (--pending == 0)
                    out.push_back(static_cast<wchar_t>(acc));
            } else {
                out.push_back(L'?');
            }
        } else if (b < 0xE0) {
            acc = b & 0x1F;
            pending = 1;
        } else if (b < 0xF0) {
            acc = b & 0x0F;
            pending = 2;
        } else if (b < 0xF8) {
            acc = b & 0x07;
            pending = 3;
        } else {
            out.push_back(L'?');
            pending = 0;
        }
    }
    if (pending > 0)
        out.push_back(L'?');
}

void EncodeUtf8(std::string& out, const wchar_t* in, size_t n)
{
    out.clear();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // One wide character is taken as one whole code point. 0x20AC falls in the three-byte
        // range and becomes E2 82 AC.
        const std::uint32_t u = static_cast<std::uint32_t>(in[i]);
        if (u <= 0x7F) {
            out.push_back(static_cast<char>(u));
        } else if (u <= 0x7FF) {
            out.push_back(static_cast<char>(0xC0 | ((u >> 6) & 0x1F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u <= 0xFFFF) {
            out.push_back(static_cast<char>(0xE0 | ((u >> 12) & 0x0F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | ((u >> 18) & 0x07)));
            out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back('?');
        }
    }
}

// The blanks of the "C" locale's isspace.
template <class Ch>
bool IsBlank(Ch c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Str>
void TrimInPlace(Str& s)
{
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    // Stops at b, so text of blanks alone ends up empty.
    size_t e = s.size();
    while (e > b && IsBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
}

// Touches only A to Z, so the bytes of other UTF-8 characters stay intact.
template <class Str>
void LowerInPlace(Str& s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<typename Str::value_type>(c - 'A' + 'a');
}

// "-0.000" and the like: a minus, a zero, one character, then only zeros.
template <class Str>
bool IsNegativeZeroText(const Str& t)
{
    if (t.size() < 4 || t[0] != '-' || t[1] != '0')
        return false;
    // Starts at 3 to pass over the decimal point at 2. "-0.05" has a 5 there and keeps its minus.
    for (size_t i = 3; i < t.size(); ++i)
        if (t[i] != '0')
            return false;
    return true;
}

// Reads decimal digits at p. Only the first maxDigits count in `used`; later digits
// are read and dropped. Past the 64-bit range the value goes on in floating point.
double ReadDigits(const char*& p, int maxDigits, int& used)
{
    std::int64_t v = 0;
    // A negative value means the integer v still holds the number.
    double big = -1.0;
    used = 0;
    while (*p >= '0' && *p <= '9') {
        if (used < maxDigits) {
            const int d = *p - '0';
            // Tested before multiplying, so v * 10 + d cannot overflow: 9223372036854775807 stays
            // an integer, and one more moves to floating point.
            if (big < 0 && v <= (std::numeric_limits<std::int64_t>::max() - d) / 10) {
                v = v * 10 + d;
            } else {
                if (big < 0)
                    big = static_cast<double>(v);
                big = big * 10 + d;
            }
            ++used;
        }
        ++p;
    }
    return big < 0 ? static_cast<double>(v) : big;
}

}  // namespace

void Utf8ToWide(std::wstring& out, const std::string& in) { DecodeUtf8(out, in.data(), in.size()); }
// A null pointer reads as empty text, here and in WideToUtf8.
void Utf8ToWide(std::wstring& out, const char* in) { DecodeUtf8(out, in, in ? std::strlen(in) : 0); }
void WideToUtf8(std::string& out, const std::wstring& in) { EncodeUtf8(out, in.data(), in.size()); }
void WideToUtf8(std::string& out, const wchar_t* in) { EncodeUtf8(out, in, in ? std::wcslen(in) : 0); }

namespace {

template <class In>
std::wstring WideOf(const In& s)
{
    std::wstring w;
    Utf8ToWide(w, s);
    return w;
}

template <class In>
std::string Utf8Of(const In& s)
{
    std::string n;
    WideToUtf8(n, s);
    return n;
}

}  // namespace

std::wstring ToWide(const std::string& s) { return WideOf(s); }
std::wstring ToWide(const char* s) { return WideOf(s); }
// Returns the argument itself, so the result of a temporary must not be kept by reference.
const std::wstring& ToWide(const std::wstring& s) { return s; }

std::string ToUtf8(const std::wstring& s) { return Utf8Of(s); }
std::string ToUtf8(const wchar_t* s) { return Utf8Of(s); }
const std::string& ToUtf8(const std::string& s) { return s; }

std::string WStringToString(const std::wstring& s) { return ToUtf8(s); }
std::string WStringToString(const wchar_t* s) { return ToUtf8(s); }

std::ostream& operator<<(std::ostream& os, const std::wstring& s) { return os << ToUtf8(s); }
// Reads one word up to the next blank; s keeps its value when nothing could be read.
std::istream& operator>>(std::istream& is, std::wstring& s)
{
    std::string word;
    if (is >> word)
        s = ToWide(word);
    return is;
}

void ToLower(std::string& s) { LowerInPlace(s); }
void ToLower(std::wstring& s) { LowerInPlace(s); }
void Trim(std::string& s) { TrimInPlace(s); }
void Trim(std::wstring& s) { TrimInPlace(s); }
std::string Trimmed(std::string s)
{
    TrimInPlace(s);
    return s;
}
std::wstring Trimmed(std::wstring s)
{
    TrimInPlace(s);
    return s;
}

void EraseChar(std::string& s, char c) { std::erase(s, c); }

// Every '\r' is dropped, wherever it stands. Empty lines are kept, but nothing is added after a
// final newline: "a\r\n\nb" gives "a", "" and "b", while "a\n" gives only "a".
std::vector<std::string> separateIntoLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool endsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

std::string DoubleToString(double value, int precision)
{
    const int p = std::abs(precision);
    std::string t = fmt::format("{:.{}f}", value, p);
    // A small negative value may round to zero and keep its minus: -0.001 with two decimals would
    // show as "-0.00".
    if (IsNegativeZeroText(t))
        t = fmt::format("{:.{}f}", 0.0, p);
    return t;
}

std::wstring DoubleToWString(double value, int precision)
{
    const int p = std::abs(precision);
    std::wstring t = fmt::format(L"{:.{}f}", value, p);
    if (IsNegativeZeroText(t))
        t = fmt::format(L"{:.{}f}", 0.0, p);
    return t;
}

// A negative precision means 6 digits here, whereas DoubleToString takes its absolute value.
std::string FloatToString(float value, int precision)
{
    // fmt never uses the C locale, so no comma can appear to be replaced.
    return fmt::format("{:.{}f}", static_cast<double>(value), precision < 0 ? 6 : precision);
}

std::string CommaToPoint(std::string s)
{
    for (auto& c : s)
        if (c == ',')
            c = '.';
    return s;
}
std::wstring CommaToPoint(std::wstring s)
{
    for (auto& c : s)
        if (c == L',')
            c = L'.';
    return s;
}
void CommaToPoint(char* s)
{
    for (; s && *s; ++s)
        if (*s == ',')
            *s = '.';
}

bool IsDigitChar(int c) { return c >= '0' && c <= '9'; }

namespace {

// ParseNumber's reading; seen says whether the text held a number at all.
double ScanNumber(const char* text, bool& seen)
{
    seen = false;
    if (!text || !*text)
        return 0.0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    double sign = 1.0;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        ++p;
        sign = -1.0;
    }
    double result = 0.0;
    // More than 18 fraction digits no longer fit a 64-bit integer exactly; later ones
    // are read and dropped so that a long fraction keeps its value.
    constexpr int maxDigits = 18;
    if (IsDigitChar(*p)) {
        int used = 0;
        result = ReadDigits(p, std::numeric_limits<int>::max(), used);
        seen = true;
    }
    // Point and comma both start the fraction, so "1,234" reads as 1.234 and not as thousands.
    if (*p == '.' || *p == ',') {
        ++p;
        if (IsDigitChar(*p)) {
            int used = 0;
            // The fraction is read as an integer and scaled by the digits used: ".25" gives 25 /
            // 100.
            result += ReadDigits(p, maxDigits, used) / std::pow(10.0, used);
            seen = true;
        }
    }
    if (!seen)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        // Blanks may follow the letter: "1e 5" is 100000. A letter without digits after it changes
        // nothing.
        while (IsBlank(*p))
            ++p;
        int esign = 1;
        if (*p == '+') {
            ++p;
        } else if (*p == '-') {
            ++p;
            esign = -1;
        }
        if (IsDigitChar(*p)) {
            int used = 0;
            // 1e9 is already far past a double's range, so the cap changes no result.
            const double e = std::min(ReadDigits(p, std::numeric_limits<int>::max(), used), 1e9);
            // Zero stays zero at any exponent ("0e999" is no 0 times infinity).
            if (result != 0.0)
                result *= std::pow(10.0, esign * e);
        }
    }
    return result * sign;
}

}  // namespace

// Reads the number at the start and ignores what follows: "12 mm" gives 12. "0" and "abc" both
// give 0; ParseFiniteNumber tells them apart.
double ParseNumber(const char* text)
{
    bool seen = false;
    return ScanNumber(text, seen);
}

// Refuses text without a number and values that overflow, such as "1e999"; value is then left
// untouched.
bool ParseFiniteNumber(const char* text, double& value)
{
    bool seen = false;
    const double read = ScanNumber(text, seen);
    if (!seen || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

// Adds the digits from the right: "1F" is 15 + 1 * 16 = 31. Any other character, the x of "0x1F"
// included, gives 0xFFFFFFFF, which "FFFFFFFF" gives as well. Null or empty text gives 0.
std::uint32_t HexToUInt(const char* text)
{
    if (!text)
        return 0;
    const size_t n = std::strlen(text);
    std::uint32_t value = 0;
    std::uint32_t weight = 1;
    for (size_t i = n; i-- > 0;) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return 0xFFFFFFFFu;
        value += d * weight;  // wraps: digits before the last eight add nothing
        weight *= 16;
    }
    return value;
}
std::uint32_t HexToUInt(std::string text) { return HexToUInt(text.c_str()); }

// Capitals, with no prefix or leading zeros: 10 gives "A".
std::string UIntToHex(std::uint32_t value) { return fmt::format("{:X}", value); }

// Two digits per byte, with the separator only between bytes: 0A and FF with ":" give "0A:FF". A
// null separator joins them directly.
std::string BytesToHex(const std::vector<std::uint8_t>& bytes, const char* separator)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && separator)
            out += separator;
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

// Rounds halves away from zero: 2.5 to 0 decimals goes 25, 30, 3, and -2.5 likewise gives -3.
double RoundTo(double x, int decimals)
{
    // From 2^52 units of the last decimal on, a double holds no fraction to round,
    // and scaling it could overflow to infinity.
    constexpr double kNoFraction = 4503599627370496.0;
    // Negated so that NaN is returned as it came.
    if (!(std::fabs(x) * std::pow(10.0, decimals) < kNoFraction))
        return x;
    // Scaled to one decimal more than wanted, so that the 5 added below is half a unit of the last
    // decimal kept.
    double t = x * std::pow(10.0, decimals + 1);
    if (!std::isfinite(t))
        return x;
    t = x < 0 ? t - 5 : t + 5;
    t = std::trunc(t / 10);
    return t / std::pow(10.0, decimals);
}

double RadToDeg(double x) { return x * 180.0 / 3.141592653589793; }
double DegToRad(double x) { return x * 3.141592653589793 / 180.0; }
