/*
 * Converts bytes to padded Base64 text and back. Encoding turns each three bytes into four
 * characters and pads the last group with '='. Both decoding functions share Decode, which stops
 * at the first character outside the alphabet: Base64Decode returns whatever came before it, while
 * Base64DecodeAll also reports whether nothing but '=' followed.
 */
#include "bv/base64.h"

#include <spdlog/spdlog.h>

#include <limits>

namespace bv {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Callers must check IsBase64Char first, because every character not matched here yields 63, as
// '/' does.
int Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

// Decodes from the start up to the first character outside the alphabet;
// returns how many characters were read.
std::size_t Decode(std::string_view text, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::size_t i = 0;
    unsigned quad[4];
    int have = 0;
    for (; i < text.size() && IsBase64Char(text[i]); ++i) {
        quad[have++] = static_cast<unsigned>(Value(text[i]));
        if (have == 4) {
            // Four 6-bit values form three bytes: "TWFu" gives 19, 22, 5, 46, hence 77, 97, 110,
            // which is "Man".
            bytes += char((quad[0] << 2) | (quad[1] >> 4));
            bytes += char(((quad[1] & 0xF) << 4) | (quad[2] >> 2));
            bytes += char(((quad[2] & 0x3) << 6) | quad[3]);
            have = 0;
        }
    }
    // Two leftover characters hold one full byte and three hold two; a single one carries just 6
    // bits and adds nothing.
    if (have >= 2)
        bytes += char((quad[0] << 2) | (quad[1] >> 4));
    if (have == 3)
        bytes += char(((quad[1] & 0xF) << 4) | (quad[2] >> 2));
    return i;
}
} // namespace

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

std::string Base64Encode(const void* data, int32_t length)
{
    if (length < 0) {
        spdlog::error("Base64Encode: refused a negative length {}", length);
        return {};
    }
    const auto* p = static_cast<const unsigned char*>(data);
    const std::size_t n = static_cast<std::size_t>(length);
    std::string out;
    // Rounds up to whole groups: 4 bytes need two groups, so 8 characters.
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        out += ALPHABET[p[i] >> 2];
        out += ALPHABET[((p[i] & 0x3) << 4) | (p[i + 1] >> 4)];
        out += ALPHABET[((p[i + 1] & 0xF) << 2) | (p[i + 2] >> 6)];
        out += ALPHABET[p[i + 2] & 0x3F];
    }
    // A single byte 77 splits into 19 and, with its low two bits shifted up, 16, giving "TQ==".
    if (n - i == 1) {
        out += ALPHABET[p[i] >> 2];
        out += ALPHABET[(p[i] & 0x3) << 4];
        out += "==";
    } else if (n - i == 2) {
        out += ALPHABET[p[i] >> 2];
        out += ALPHABET[((p[i] & 0x3) << 4) | (p[i + 1] >> 4)];
        out += ALPHABET[(p[i + 1] & 0xF) << 2];
        out += '=';
    }
    return out;
}

std::string Base64Encode(std::string_view bytes)
{
    // Checked before the cast below, which could otherwise turn a large size into a negative or
    // much smaller length.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        spdlog::error("Base64Encode: refused {} bytes (at most 2^31 - 1)", bytes.size());
        return {};
    }
    return Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string Base64Decode(std::string_view text)
{
    std::string bytes;
    Decode(text, bytes);
    return bytes;
}

// On false, bytes still holds what was decoded before the offending character. The number of '='
// is not checked, and empty text succeeds with empty bytes.
bool Base64DecodeAll(std::string_view text, std::string& bytes)
{
    std::size_t i = Decode(text, bytes);
    while (i < text.size() && text[i] == '=')
        ++i;
    return i == text.size();
}

} // namespace bv
