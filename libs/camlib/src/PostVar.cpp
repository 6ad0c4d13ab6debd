/*
 * Turns a definition such as "[X|@|X|1.3|1.0]" into a variable that prints numbers as G-code
 * words. Read splits the text, checks its parts and takes them over only when all pass. Format
 * then writes prefix and scaled number into text, and GetOutput hands that text out and records
 * that it was taken, which decides whether an unchanged value is written again. The checks and the
 * helpers that predict a word print through FormatPostNumber too, so they judge the same digits
 * that reach the output.
 */
#include "camlib/PostVar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "PostWordChar.h"
#include "bv/Exception.h"
#include "camlib/MachineLimits.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The blanks of the definition pattern: space, tab, line feed, vertical tab, form feed, return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The parts are views into the text given to SplitDefinition and are valid only while that text
// lives. The scale keeps its leading "|", so a present but empty scale has length 1.
struct Definition {
    std::string_view name, mode, prefix, format, scale;
    bool hasScale = false;
};

// Cuts the longest accepted start off rest and returns it. It may be empty, so a caller that needs
// at least one character has to test for that.
std::string_view TakeWhile(std::string_view& rest, bool (*accept)(char))
{
    std::size_t n = 0;
    while (n < rest.size() && accept(rest[n]))
        ++n;
    std::string_view taken = rest.substr(0, n);
    rest.remove_prefix(n);
    return taken;
}

bool Take(std::string_view& rest, char c)
{
    if (rest.empty() || rest.front() != c)
        return false;
    rest.remove_prefix(1);
    return true;
}

// The whole text against "^\[([\w\d]+)\|([@#]?)\|([\w\d\s\t]+)?\|([\d\.\+]+)?(\|\-?[\.\w\d]*)?\]$",
// by hand: the regular-expression engine recurses once per character.
bool SplitDefinition(std::string_view rest, Definition& d)
{
    if (!Take(rest, '['))
        return false;
    d.name = TakeWhile(rest, IsPostWordChar);
    if (d.name.empty() || !Take(rest, '|'))
        return false;
    // The mode may be left empty; Read then treats the variable like one with "@".
    if (!rest.empty() && (rest.front() == '@' || rest.front() == '#')) {
        d.mode = rest.substr(0, 1);
        rest.remove_prefix(1);
    }
    if (!Take(rest, '|'))
        return false;
    d.prefix = TakeWhile(rest, [](char c) { return IsPostWordChar(c) || IsSpace(c); });
    if (!Take(rest, '|'))
        return false;
    d.format = TakeWhile(rest, [](char c) { return IsDigit(c) || c == '.' || c == '+'; });
    if (!rest.empty() && rest.front() == '|') {
        const std::string_view start = rest;
        rest.remove_prefix(1);
        Take(rest, '-');
        TakeWhile(rest, [](char c) { return IsPostWordChar(c) || c == '.'; });
        // What was consumed since start, bar included: "|-10]" gives "|-10".
        d.scale = start.substr(0, start.size() - rest.size());
        d.hasScale = true;
    }
    return rest == "]";
}

// The scale after its "|" read as the C library's atof reads it: the leading
// number. False for text without one, for a number that is not finite and for
// zero; how large or small a finite one may be depends on the format and the
// variable (WritesSaneWords).
bool ReadScale(std::string_view text, double& scale)
{
    // The sign is taken by hand because from_chars does not accept a leading "+".
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double magnitude = 0.0;
    std::from_chars_result r{};
    // In hex mode from_chars does not take the "0x" itself, so it is skipped: "0x10" reads as 16.
    // Without a hex digit after it only the "0" counts, and that is refused below as zero.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        r = std::from_chars(text.data() + 2, text.data() + text.size(), magnitude, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument)
            r = std::from_chars(text.data(), text.data() + 1, magnitude);  // just the "0"
    } else {
        r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    }
    // A number out of range, such as "1e999", comes back as an error, while "inf" and "nan" parse
    // well and need the finite test. Text after the number is ignored, so "2abc" reads as 2.
    if (r.ec != std::errc() || !std::isfinite(magnitude) || magnitude == 0.0)
        return false;
    scale = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

// Prints as printf would with "%", the format and "f". The format must have passed
// ValidateNumFormat, since width and precision are each read as one digit. With "08.3", -1.5 has
// the body "1.500"; the sign makes six characters, so two zeros go between them: "-001.500".
std::string FormatPostNumber(double value, std::string_view format)
{
    bool plus = false;
    bool zeros = false;
    int width = 0;
    int precision = 6;
    std::size_t i = 0;
    if (i < format.size() && format[i] == '+') {
        plus = true;
        ++i;
    }
    // Zeros before the width digit are printf's zero-padding flag.
    while (i + 1 < format.size() && format[i] == '0' && format[i + 1] != '.') {
        zeros = true;
        ++i;
    }
    if (i < format.size() && IsDigit(format[i])) {
        if (format[i] == '0')
            zeros = true;
        else
            width = format[i] - '0';
        ++i;
    }
    // Without a point the precision stays at printf's default of six decimals.
    if (i + 1 < format.size() && format[i] == '.')
        precision = format[i + 1] - '0';

    // Room for the largest double: 309 digits, the point and at most nine decimals.
    char digits[400];
    std::string_view body;
    // Read from the sign bit and not by comparing with zero, so -0.0001 in format "1.3" prints as
    // "-0.000", as printf has it.
    bool negative = std::signbit(value);
    if (std::isnan(value)) {
        body = "nan";
        zeros = false;
    } else if (std::isinf(value)) {
        body = "inf";
        zeros = false;
    } else {
        const auto r = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed,
                                     precision);
        body = std::string_view(digits, static_cast<std::size_t>(r.ptr - digits));
    }
    const char* sign = negative ? "-" : (plus ? "+" : "");
    const std::size_t length = body.size() + (*sign ? 1 : 0);
    // Compared before subtracting, since the unsigned difference would wrap for a number wider
    // than the field.
    const std::size_t pad = static_cast<std::size_t>(width) > length ? width - length : 0;
    std::string out;
    out.reserve(length + pad);
    if (!zeros)
        out.append(pad, ' ');
    // Padding blanks go before the sign, padding zeros after it.
    out += sign;
    if (zeros)
        out.append(pad, '0');
    out += body;
    return out;
}

PostVar::PostVar() = default;

// A null pointer is read as an empty definition; a definition that cannot be read throws.
PostVar::PostVar(const char* definition)
{
    consumed = false;
    if (!ReadFormat(definition ? definition : ""))
        throw bv::Exception("PostVar::PostVar() Error reading format");
}

bool PostVar::ValidateNumFormat(const std::string& f)
{
    std::string_view rest = f;
    Take(rest, '+');
    // "0*[0-9]": any zeros, then one digit (which may itself be a zero).
    const std::string_view digits = TakeWhile(rest, IsDigit);
    // Everything before the last digit must be a zero: "08" passes as the padding flag and width
    // 8, "10" does not. This keeps the width to one digit.
    if (digits.empty() || digits.substr(0, digits.size() - 1).find_first_not_of('0') != std::string_view::npos)
        return false;
    if (Take(rest, '.'))
        return rest.size() == 1 && IsDigit(rest.front());
    return rest.empty();
}

// Stricter than ReadScale, which also reads ".5", an exponent or a number followed by letters.
bool PostVar::ValidateScale(const std::string& s)
{
    std::string_view rest = s;
    if (!Take(rest, '+'))
        Take(rest, '-');
    if (TakeWhile(rest, IsDigit).empty())
        return false;
    if (Take(rest, '.') && TakeWhile(rest, IsDigit).empty())
        return false;
    return rest.empty();
}

// Names are compared exactly, case included. Any name not listed, "T" and "N" among them, is held
// to the travel limits.
PostVar::Reach PostVar::ReachOf(std::string_view name)
{
    if (name == "F" || name == "FC" || name == "FP" || name == "FR")
        return Reach::Feed;
    if (name == "S")
        return Reach::Speed;
    return Reach::Travel;
}

// The largest value expected before scaling, from which the checks on a definition work out its
// longest word.
double PostVar::LargestValue(Reach reach)
{
    using namespace machine_limits;
    switch (reach) {
    case Reach::Feed:
        // Either interface's fastest feed, whichever is the faster.
        return std::max(kMaxFeedMM, kMaxFeedInch * 25.4);
    case Reach::Speed:
        return kMaxMaxRPM;
    case Reach::Travel:
        break;
    }
    return kMaxTravelMM;
}

const char* PostVar::ReachWord(Reach reach)
{
    return reach == Reach::Feed ? "feed" : reach == Reach::Speed ? "speed" : "travel";
}

// The largest step between neighbouring printed values that a definition may have, in unscaled
// units.
double PostVar::CoarsestStep(Reach reach) { return reach == Reach::Travel ? 1.0 : 100.0; }

// How far the unscaled value moves when the last printed digit changes by one. Format "1.0" with
// scale 0.001 gives 1000, too coarse for a feed; "1.3" with scale 0.1 gives 0.01. The scale must
// not be zero.
double PostVar::PrintedStep(double scale, std::string_view format)
{
    // The precision digit follows the format's only ".", if any.
    const std::size_t point = format.find('.');
    const int decimals = point != std::string_view::npos && point + 1 < format.size() && IsDigit(format[point + 1])
                             ? format[point + 1] - '0'
                             : 6;
    return std::pow(10.0, -decimals) / std::fabs(scale);
}

namespace {

// How the largest value prints, as a refusal: none for a short, finite word
// that is not all zeros.
PostVar::Refusal LargestWordRefusal(double scale, std::string_view format, PostVar::Reach reach)
{
    const std::string word = FormatPostNumber(PostVar::LargestValue(reach) * scale, format);
    // The letters catch "inf" and "nan", which a product that overflows would print.
    if (word.find_first_of("in") != std::string::npos ||
        std::count_if(word.begin(), word.end(), IsDigit) > PostVar::kMostWordDigits)
        return PostVar::Refusal::Scale;
    // If even the largest value prints without a nonzero digit, all smaller ones would print as
    // zero too.
    if (word.find_first_of("123456789") == std::string::npos)
        return PostVar::Refusal::Vanishing;
    return PostVar::Refusal::None;
}

}  // namespace

bool PostVar::WritesSaneWords(double scale, std::string_view format, Reach reach)
{
    return LargestWordRefusal(scale, format, reach) == Refusal::None;
}

// The fields change only after the last check, so a refused definition leaves the variable as it
// was. The order of the checks decides which reason is reported when several apply.
PostVar::Refusal PostVar::Read(std::string definition)
{
    Definition d;
    if (!SplitDefinition(definition, d))
        return Refusal::Definition;
    const std::string newFormat(d.format);
    if (!ValidateNumFormat(newFormat))
        return Refusal::Definition;
    double newScale = 1.0;
    if (d.hasScale && d.scale.size() > 1 && !ReadScale(d.scale.substr(1), newScale))
        return Refusal::NoScale;
    const Reach reach = ReachOf(d.name);
    if (const Refusal words = LargestWordRefusal(newScale, newFormat, reach); words != Refusal::None)
        return words;
    // A mirrored axis is a machine's business; a negative feed or speed is no
    // word any controller takes.
    if (reach != Reach::Travel && newScale < 0.0)
        return Refusal::Negative;
    if (PrintedStep(newScale, newFormat) > CoarsestStep(reach))
        return Refusal::Coarse;
    name = d.name;
    prefix = d.prefix;
    format = newFormat;
    scale = newScale;
    always = d.mode != "#";
    // Passes the value already held, so a new definition does not reset it.
    SetValue(value);
    return Refusal::None;
}

void PostVar::Format(double newValue, bool force)
{
    text.clear();
    // Text stays empty only for an unchanged value under "#" that is not forced and whose word was
    // taken. If 5 is formatted twice before GetOutput, the second call writes it again, or the
    // word would be lost. Unscaled values are compared, so a change too small to show still writes
    // the word.
    if (newValue == value && !always && !force && stated)
        return;
    text = prefix;
    text += FormatPostNumber(newValue * scale, format);
    value = newValue;
    consumed = false;
    stated = false;
}

// The value a controller would read back from the printed word. With scale -10 and format "1.3",
// 1.23456 prints as "-12.346" and comes back as about 1.2346.
double PostVar::AsPrinted(double newValue) const
{
    const std::string printed = FormatPostNumber(newValue * scale, format);
    std::string_view number = printed;
    // from_chars accepts neither the padding blanks nor a plus sign.
    while (!number.empty() && (number.front() == ' ' || number.front() == '+'))
        number.remove_prefix(1);
    double read = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), read);
    // A word that is not wholly one finite number gives the value back unchanged.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(read))
        return newValue;
    return read / scale;
}

// Length in bytes, prefix included, for values up to largest in size. Both signs are tried because
// a minus can add a character: prefix "X", format "1.3" and 100 give "X-100.000", nine bytes.
std::size_t PostVar::WidestWord(double largest) const
{
    const double reach = std::fabs(largest * scale);
    return prefix.size() + std::max(FormatPostNumber(reach, format).size(), FormatPostNumber(-reach, format).size());
}

// Raises a positive value that would print as zero to the smallest printable step. In format "1.3"
// with scale 1, 0.0002 becomes 0.001, while 0.0006 already prints as 0.001 and is returned as it
// is.
double PostVar::NotPrintedAsZero(double newValue) const
{
    const auto printsZero = [this](double v) {
        const std::string printed = FormatPostNumber(v * scale, format);
        return printed.find_first_of("123456789") == std::string::npos;
    };
    // Written as a negated comparison so that a NaN is returned too. The test for a zero scale
    // keeps the division below from being reached with it.
    if (!(newValue > 0.0) || !std::isfinite(newValue * scale) || scale == 0.0 || !printsZero(newValue))
        return newValue;
    // A format has at most nine decimals: the first power of ten that prints
    // is the unit of its last one.
    for (int decimals = 9; decimals >= 0; --decimals) {
        // Steps grow from the finest, and one below newValue is passed over, so the result is
        // never smaller than the value given.
        const double step = std::pow(10.0, -decimals) / std::fabs(scale);
        if (step >= newValue && !printsZero(step))
            return step;
    }
    return newValue;
}

const std::string& PostVar::GetOutput()
{
    // Under "#" a word is handed out once and a second call gets an empty text; otherwise the same
    // word comes again.
    if (!always && consumed)
        text.clear();
    consumed = true;
    // Taking an empty text does not clear the flag; it stays set until Format writes another word.
    stated = stated || !text.empty();
    return text;
}

// The reference is to the variable's own text, which the next call replaces; copy it to keep two
// words side by side.
const std::string& PostVar::Output(double newValue)
{
    Format(newValue, false);
    return GetOutput();
}

// Writes the word even when "#" would leave out an unchanged value.
const std::string& PostVar::ForceOutput(double newValue)
{
    Format(newValue, true);
    return GetOutput();
}
