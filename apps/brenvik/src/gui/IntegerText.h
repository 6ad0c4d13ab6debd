#pragma once
// Reading a 32-bit integer typed into a field, as the C library's base-10
// conversion does (leading blanks and a sign accepted), without its locale.

#include <string>

// True only when the whole text is the number. A leading number followed by
// other characters is stored and answers false; text without digits, or a
// number outside 32 bits, answers false and leaves value as it was.
bool ReadIntegerText(const std::string& text, int& value);
