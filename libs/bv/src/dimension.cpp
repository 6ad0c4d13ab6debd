#include "bv/dimension.h"

#include <cmath>
#include <locale>
#include <ostream>
#include <regex>
#include <sstream>

#include "bv/str.h"
#include "check.h"

namespace {

// Written only by the start-up self-checks, before any other thread runs.
int g_defaultUnit = Dimension::kInch;

constexpr double kInchToMM = 25.4;
constexpr double kMMToInch = 0.03937007874015748;

// No real length text comes near this; longer text is refused before the regular
// expression runs, since the library's matcher recurses once per character.
constexpr size_t kMaxLengthText = 64;

constexpr const char* kParsePattern =
    "^\\s*([+-]?[0-9]+[\\.,]?[0-9]*|[+-]?[\\.,][0-9]+) ?(in|IN|In|iN|inch|Inch|mm|MM|Mm|mM)?\\s*$";
constexpr const wchar_t* kParsePatternW =
    L"^\\s*([+-]?[0-9]+[\\.,]?[0-9]*|[+-]?[\\.,][0-9]+) ?(in|IN|In|iN|inch|Inch|mm|MM|Mm|mM)?\\s*$";

const std::regex& ParseRegex()
{
    static const std::regex re(kParsePattern, std::regex::ECMAScript);
    return re;
}

const std::wregex& ParseRegexW()
{
    static const std::wregex re(kParsePatternW, std::regex::ECMAScript);
    return re;
}

int NormalUnit(int unit) { return unit == Dimension::kInch || unit == Dimension::kMM ? unit : g_defaultUnit; }

bool UnitIsInch(const std::string& unit) { return unit.find_first_of("iInN") != std::string::npos; }
bool UnitIsMM(const std::string& unit) { return unit.find_first_of("mM") != std::string::npos; }

}  // namespace

Dimension::Dimension() : unit_(g_defaultUnit), val_(BV_UNSET_VALUE) {}
Dimension::Dimension(int unit, double value) : unit_(NormalUnit(unit)), val_(value) {}
Dimension::Dimension(double value) : unit_(g_defaultUnit), val_(value) {}

Dimension Dimension::Zero() { return Dimension(0.0); }
Dimension Dimension::FromMM(double value) { return Dimension(kMM, value); }
Dimension Dimension::FromInch(double value) { return Dimension(kInch, value); }

Dimension& Dimension::SetMM(double value)
{
    unit_ = kMM;
    val_ = value;
    return *this;
}

Dimension& Dimension::SetInch(double value)
{
    unit_ = kInch;
    val_ = value;
    return *this;
}

void Dimension::SetDefaultUnit(bool inch) { g_defaultUnit = inch ? kInch : kMM; }
int Dimension::GetDefaultUnit() { return g_defaultUnit; }

double Dimension::InchToMM(double x) { return x * kInchToMM; }
double Dimension::MMToInch(double x) { return x * kMMToInch; }

double Dimension::Convert(double x, int from, int to)
{
    if (from == to)
        return x;
    return from != 0 ? MMToInch(x) : InchToMM(x);
}

double Dimension::GetMM() const { return unit_ == kInch && IsSet() ? InchToMM(val_) : val_; }
double Dimension::GetInch() const { return unit_ == kMM && IsSet() ? MMToInch(val_) : val_; }
double Dimension::GetValue(int unit) const { return unit != 0 ? GetMM() : GetInch(); }
double Dimension::GetValueIn(const Dimension& other) const { return GetValue(other.unit_); }

Dimension& Dimension::ToMM()
{
    val_ = GetMM();
    unit_ = kMM;
    return *this;
}

Dimension& Dimension::ToInch()
{
    val_ = GetInch();
    unit_ = kInch;
    return *this;
}

Dimension& Dimension::ToUnit(int unit) { return unit != 0 ? ToMM() : ToInch(); }
Dimension& Dimension::ToUnit(const Dimension& other) { return ToUnit(other.unit_); }
Dimension& Dimension::ToMMIf(bool flag) { return flag ? ToMM() : *this; }
Dimension& Dimension::ToInchIf(bool flag) { return flag ? ToInch() : *this; }

Dimension Dimension::operator+(const Dimension& o) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    return Dimension(unit_, val_ + o.GetValueIn(*this));
}

Dimension& Dimension::operator+=(const Dimension& o)
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    val_ += o.GetValueIn(*this);
    return *this;
}

Dimension Dimension::operator-(const Dimension& o) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    return Dimension(unit_, val_ - o.GetValueIn(*this));
}

Dimension Dimension::operator*(const Dimension& o) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    return Dimension(unit_, val_ * o.GetValueIn(*this));
}

double Dimension::operator/(const Dimension& o) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    return val_ / o.GetValueIn(*this);
}

Dimension Dimension::operator*(double s) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    return Dimension(unit_, val_ * s);
}

Dimension Dimension::operator/(double s) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    return Dimension(unit_, val_ / s);
}

bool Dimension::IsNear(const Dimension& other, double tolerance) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    BV_CHECK(other.val_ != BV_UNSET_VALUE);
    return std::abs(val_ - other.GetValueIn(*this)) < tolerance;
}

std::string Dimension::ToString(int decimals, bool withUnit) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    double v = decimals >= 0 ? RoundTo(val_, decimals) : val_;
    if (v == 0.0)
        v = 0.0;  // drops the sign of a negative zero
    std::string t = DoubleToString(v, decimals >= 0 ? decimals : 4);
    if (withUnit)
        t += unit_ == kInch ? " in" : " mm";
    return t;
}

std::wstring Dimension::ToWString(int decimals, bool withUnit) const
{
    BV_CHECK(val_ != BV_UNSET_VALUE);
    double v = decimals >= 0 ? RoundTo(val_, decimals) : val_;
    if (v == 0.0)
        v = 0.0;
    std::wstring t = DoubleToWString(v, decimals >= 0 ? decimals : 4);
    if (withUnit)
        t += unit_ == kInch ? L" in" : L" mm";
    return t;
}

namespace {

// The shared tail of both parsers: the number text and the unit text as matched.
bool StoreParsed(Dimension& d, const std::string& number, std::string unit, bool allowBare)
{
    const double value = StringToDouble(number);
    Trim(unit);
    if (unit.empty() && allowBare) {
        d.SetValue(value);
        return true;
    }
    if (UnitIsInch(unit))
        d.SetInch(value);
    else if (UnitIsMM(unit))
        d.SetMM(value);
    else
        return false;
    return true;
}

}  // namespace

bool Dimension::FromString(std::string text, bool allowBare)
{
    if (text.size() > kMaxLengthText)
        return false;
    try {
        ToLower(text);
        std::smatch m;
        if (!std::regex_match(text, m, ParseRegex()))
            return false;
        return StoreParsed(*this, m[1].str(), m[2].str(), allowBare);
    } catch (...) {
        return false;
    }
}

bool Dimension::FromString(std::wstring text, bool allowBare)
{
    if (text.size() > kMaxLengthText)
        return false;
    try {
        ToLower(text);
        std::wsmatch m;
        if (!std::regex_match(text, m, ParseRegexW()))
            return false;
        return StoreParsed(*this, ToUtf8(m[1].str()), ToUtf8(m[2].str()), allowBare);
    } catch (...) {
        return false;
    }
}

bool IsDimensionText(const std::string& text)
{
    static const std::regex re("([+-]?[0-9]+\\.?[0-9]*|[+-]?\\.[0-9]+) ?(in|IN|In|iN|inch|Inch|mm|MM|Mm|mM)",
                               std::regex::ECMAScript);
    if (text.size() > kMaxLengthText)
        return false;
    try {
        return std::regex_match(text, re);
    } catch (...) {
        return false;
    }
}

double StringToDouble(std::string text)
{
    for (auto& c : text)
        if (c == ',')
            c = '.';
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    double v = 0.0;
    is >> v;
    return is.fail() ? 0.0 : v;
}

std::ostream& operator<<(std::ostream& os, const Dimension& d) { return os << d.ToString(2, true); }
