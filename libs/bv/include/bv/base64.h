#pragma once
// Base64 text of bytes (RFC 4648 alphabet, "=" padding, no line breaks).
#include <cstdint>
#include <string>
#include <string_view>

namespace bv {

// An empty text for a negative length.
std::string Base64Encode(const void* data, int32_t length);
// Refuses (empty text, logged) inputs of 2^31 bytes or more.
std::string Base64Encode(std::string_view bytes);

// Decodes up to the end, the first "=" or the first character outside the
// alphabet, whichever comes first, and returns what it decoded.
std::string Base64Decode(std::string_view text);
// As Base64Decode, but true only when nothing but "=" padding follows what was
// decoded, so callers that need the whole text see a truncated one.
bool Base64DecodeAll(std::string_view text, std::string& bytes);

bool IsBase64Char(char c);

} // namespace bv
