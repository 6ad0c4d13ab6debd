#pragma once
// SHA-256 digests as 64 lower-case hexadecimal digits.
#include <string>
#include <string_view>

namespace bv {

void Sha256Hex(const unsigned char* first, const unsigned char* last, std::string& out);
std::string Sha256Hex(std::string_view bytes);

} // namespace bv
