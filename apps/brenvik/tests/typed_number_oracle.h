#pragma once
// What a typed text holds as a number, by the rule every field reads with,
// written apart from the program's reader: the whole text (blanks around it
// aside) a decimal number with the given separator and an optional exponent,
// read by the C library in the "C" locale; finite, and zero or a normal double.

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

inline std::optional<double> OracleNumber(const std::string& text, char separator = '.')
{
    static const std::regex point("\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*");
    static const std::regex comma("\\s*[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]+)?\\s*");
    if (!std::regex_match(text, separator == ',' ? comma : point))
        return std::nullopt;
    std::string c = text;
    for (char& ch : c)
        if (ch == separator)
            ch = '.';
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    errno = 0;
    const double value = std::strtod(c.c_str(), nullptr);
    const bool overflowed = errno == ERANGE;
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (overflowed || !std::isfinite(value) || (value != 0 && !std::isnormal(value)))
        return std::nullopt;
    return value == 0 ? 0.0 : value;
}

// True when the text is no number at all for a field of the point-decimal convention.
inline bool NoTypedNumber(const std::string& text) { return !OracleNumber(text).has_value(); }
