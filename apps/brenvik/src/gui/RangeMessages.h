#pragma once
// The words of the dialogs' range checks, apart from any control: each answers
// the message to show, or nothing when the value is acceptable. A value that is
// not a finite number never passes.

#include <optional>
#include <string>

std::optional<std::wstring> DimensionRangeMessage(double valueMM, bool isMM, double minMM, double maxMM,
                                                  double minInch, double maxInch, const std::wstring& name);
std::optional<std::wstring> PositiveDimensionMessage(double valueMM, bool isMM, const std::wstring& name);
std::optional<std::wstring> NumberRangeMessage(double value, int decimals, double min, double max,
                                               const std::wstring& name);
// For a value its operation clamps, or keeps unused while a switch is off: only
// a value that is no finite number is refused, named with the range it has.
std::optional<std::wstring> FiniteNumberMessage(double value, int decimals, double min, double max,
                                                const std::wstring& name);
std::optional<std::wstring> IntegerRangeMessage(int value, int min, int max, const std::wstring& name);

// What a refusal adds about the text itself, or nothing: a number written
// with the other decimal separator than the user's is told which one is
// theirs, and a number closer to zero than a double holds ("1e-320") is told
// so, since the range it is refused with seems to hold it. Each note starts
// on a line of its own.
std::wstring TypedTextNote(const std::wstring& text);
std::wstring TypedTextNote(const std::wstring& text, wchar_t separator);
