#include "bv/dimension.h"

#include <cmath>
#include <locale>
#include <ostream>
#include <string>
#include <vector>
#include <sstream>

#include "bv/str.h"
#include "InternalCheck.h"

namespace {

// Written only by the start-up self-checks, before any other thread runs.
int g_defaultUnit = Dimension::kInch;

constexpr double kInchToMM = 25.4;
constexpr double kMMToInch = 0.03937007874015748;

// Longer text is refused: the longest real text is the unset value's, about 320
// characters.
constexpr size_t kMaxLengthText = 400;

// The grammar of a length, scanned once from left to right (a backtracking
// matcher took time quadratic in the length of a text of digits):
//   space* number (" "? unit)? space*      where number is
//   [+-]? digits+ (sep digits*)?  or  [+-]? sep digits+
// The caller chooses whether the outer spaces are taken, which separators count
// and which unit spellings there are. None of the characters after a number can
// continue it, so the longest number is the only one that can lead to a match.
struct LengthGrammar {
    bool outerSpace;
    bool commaSeparator;
    bool unitRequired;
    std::vector<const char*> units;
};

template <class Char>
bool IsSpace(Char c)
{
    return std::use_facet<std::ctype<Char>>(std::locale()).is(std::ctype_base::space, c);
}

template <class Char>
bool IsDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

// The unit spelling that fills text[pos, end) exactly, or null.
template <class Char>
const char* UnitAt(const std::basic_string<Char>& text, size_t pos, size_t end, const LengthGrammar& g)
{
    for (const char* unit : g.units) {
        const size_t n = std::char_traits<char>::length(unit);
        if (end - pos != n)
            continue;
        size_t i = 0;
        while (i < n && text[pos + i] == Char(static_cast<unsigned char>(unit[i])))
            ++i;
        if (i == n)
            return unit;
    }
    return nullptr;
}

// True when text matches; number and unit are the matched spans.
template <class Char>
bool ScanLength(const std::basic_string<Char>& text, const LengthGrammar& g, std::basic_string<Char>& number,
                std::basic_string<Char>& unit)
{
    const auto isSep = [&](Char c) { return c == Char('.') || (g.commaSeparator && c == Char(',')); };
    size_t pos = 0, end = text.size();
    if (g.outerSpace) {
        while (pos < end && IsSpace(text[pos]))
            ++pos;
        while (end > pos && IsSpace(text[end - 1]))
            --end;
    }
    const size_t numberStart = pos;
    if (pos < end && (text[pos] == Char('+') || text[pos] == Char('-')))
        ++pos;
    if (pos < end && IsDigit(text[pos])) {
        while (pos < end && IsDigit(text[pos]))
            ++pos;
        if (pos < end && isSep(text[pos]))
            ++pos;
        while (pos < end && IsDigit(text[pos]))
            ++pos;
    } else if (pos < end && isSep(text[pos])) {
        ++pos;
        if (pos == end || !IsDigit(text[pos]))
            return false;
        while (pos < end && IsDigit(text[pos]))
            ++pos;
    } else {
        return false;
    }
    number = text.substr(numberStart, pos - numberStart);
    unit.clear();
    // With the outer spaces trimmed, a bare number reaches the end exactly; the
    // trailing spaces of the text can never hold a unit.
    if (pos == end)
        return !g.unitRequired;
    if (text[pos] == Char(' '))
        ++pos;
    const char* spelling = UnitAt(text, pos, end, g);
    if (!spelling)
        return false;
    unit = text.substr(pos, end - pos);
    return true;
}

// The text is lower-cased before it is scanned.
const LengthGrammar& FromStringGrammar()
{
    static const LengthGrammar g{true, true, false, {"in", "inch", "mm"}};
    return g;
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
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    return Dimension(unit_, val_ + o.GetValueIn(*this));
}

Dimension& Dimension::operator+=(const Dimension& o)
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    val_ += o.GetValueIn(*this);
    return *this;
}

Dimension Dimension::operator-(const Dimension& o) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    return Dimension(unit_, val_ - o.GetValueIn(*this));
}

Dimension Dimension::operator*(const Dimension& o) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    return Dimension(unit_, val_ * o.GetValueIn(*this));
}

double Dimension::operator/(const Dimension& o) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    return val_ / o.GetValueIn(*this);
}

Dimension Dimension::operator*(double s) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    return Dimension(unit_, val_ * s);
}

Dimension Dimension::operator/(double s) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    return Dimension(unit_, val_ / s);
}

bool Dimension::IsNear(const Dimension& other, double tolerance) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
    BV_VERIFY(other.val_ != BV_UNSET_VALUE, "other.val_ != BV_UNSET_VALUE");
    return std::abs(val_ - other.GetValueIn(*this)) < tolerance;
}

std::string Dimension::ToString(int decimals, bool withUnit) const
{
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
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
    BV_VERIFY(val_ != BV_UNSET_VALUE, "val_ != BV_UNSET_VALUE");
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
    // A number too large (or too small) to hold reads there as 0: no length.
    if (value == 0.0 && number.find_first_of("123456789") != std::string::npos)
        return false;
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
        std::string number, unit;
        if (!ScanLength(text, FromStringGrammar(), number, unit))
            return false;
        return StoreParsed(*this, number, unit, allowBare);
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
        std::wstring number, unit;
        if (!ScanLength(text, FromStringGrammar(), number, unit))
            return false;
        return StoreParsed(*this, ToUtf8(number), ToUtf8(unit), allowBare);
    } catch (...) {
        return false;
    }
}

bool IsDimensionText(const std::string& text)
{
    static const LengthGrammar strict{false, false, true,
                                            {"in", "IN", "In", "iN", "inch", "Inch", "mm", "MM", "Mm", "mM"}};
    if (text.size() > kMaxLengthText)
        return false;
    std::string number, unit;
    return ScanLength(text, strict, number, unit);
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
