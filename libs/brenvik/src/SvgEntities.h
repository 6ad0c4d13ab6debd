#pragma once
// The XML entities a document declares in its DOCTYPE: the parse reads the
// text with every reference to them replaced by its value, as an XML reader
// does, and without the DOCTYPE (whose markup in values the parser would take
// for elements). Character references to white space become spaces. At most
// kMostSvgEntityPasses levels of entities within entities, and no more text
// than the budget; references past either are left as they were and counted.

#include <cstddef>
#include <string>

inline constexpr std::size_t kMostSvgEntities = 256;
inline constexpr int kMostSvgEntityPasses = 8;

// How many bytes the expansion may add to a document of `length` bytes (up
// to its first NUL, `text`): as much again and a megabyte, or 0 when it
// declares no entity.
std::size_t SvgEntityBudget(const char* text, std::size_t length);

// The text (up to its first NUL) with its entities expanded into `expanded`,
// the DOCTYPE's lines kept as empty lines so that lines keep their numbers;
// `notExpanded` the references left. False (both untouched) when the
// document declares no entity.
bool ExpandSvgEntities(const char* text, std::string& expanded, std::size_t& notExpanded);
