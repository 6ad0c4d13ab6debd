#pragma once

// Text identifiers of persistent objects: 64 lower-case hexadecimal digits.
// Callers store and compare them as opaque text.

#include <string>

// A fresh identifier, different from every other one made.
std::string MakeUUID(const char* prefix);

// The identifier of a name: the same text gives the same identifier in every
// run, so stored references to built-in records keep matching.
std::string MakeUUID(const char* prefix, const char* text);
