#pragma once
// Text helpers: the UTF-8 <-> wide codec, trimming and case, number text that
// never depends on the C locale, hexadecimal text and rounding.
//
// Narrow text is UTF-8. Wide text holds one code point per wchar_t (32 bits on
// Linux), so no surrogate pairs are formed or combined.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

void Utf8ToWide(std::wstring& out, const std::string& in);
void Utf8ToWide(std::wstring& out, const char* in);
void WideToUtf8(std::string& out, const std::wstring& in);
void WideToUtf8(std::string& out, const wchar_t* in);

std::wstring ToWide(const std::string& s);
std::wstring ToWide(const char* s);
const std::wstring& ToWide(const std::wstring& s);  // already wide
std::string ToUtf8(const std::wstring& s);
std::string ToUtf8(const wchar_t* s);
const std::string& ToUtf8(const std::string& s);  // already narrow

// Path text for the file functions; the same bytes as ToUtf8.
std::string WStringToString(const std::wstring& s);
std::string WStringToString(const wchar_t* s);

std::ostream& operator<<(std::ostream& os, const std::wstring& s);
std::istream& operator>>(std::istream& is, std::wstring& s);

// Case and blanks: ASCII only, whatever the C locale.
void ToLower(std::string& s);
void ToLower(std::wstring& s);
void Trim(std::string& s);
void Trim(std::wstring& s);
std::string Trimmed(std::string s);
std::wstring Trimmed(std::wstring s);
void EraseChar(std::string& s, char c);

std::vector<std::string> separateIntoLines(const std::string& text);
bool endsWith(const std::string& text, char c);

// Fixed notation with |precision| decimals; never a negative zero such as "-0.00".
std::string DoubleToString(double value, int precision);
std::wstring DoubleToWString(double value, int precision);
std::string FloatToString(float value, int precision);

std::string CommaToPoint(std::string s);
std::wstring CommaToPoint(std::wstring s);
void CommaToPoint(char* s);

// Lenient: leading blanks, a sign, digits, '.' or ',' and an exponent; 0 when unreadable.
double ParseNumber(const char* text);
// The same reading for a number a person typed: false, leaving value as it was,
// when the text holds no number or one beyond the double's range ("1e999").
bool ParseFiniteNumber(const char* text, double& value);
bool IsDigitChar(int c);

// 0xFFFFFFFF for text that is not hexadecimal.
std::uint32_t HexToUInt(const char* text);
std::uint32_t HexToUInt(std::string text);
std::string UIntToHex(std::uint32_t value);
std::string BytesToHex(const std::vector<std::uint8_t>& bytes, const char* separator);

// Half away from zero at that decimal.
double RoundTo(double x, int decimals);
double RadToDeg(double x);
double DegToRad(double x);
