#pragma once
// What the value prompts show and how they read the answer, apart from the
// dialogs: the dialogs only show `message` with `initial` in the entry and hand
// back the entered text. Numbers are written and read in the user's decimal
// convention, whatever the program's C locale.

#include <string>

struct ValuePrompt {
    std::wstring message;
    std::wstring initial;
};

// The entry read by the one rule of typed numbers (gui/TypedNumber.h): the
// whole text a number in the user's decimal convention; false, with value
// unchanged, for anything else.
bool ReadWholeNumber(const std::wstring& text, double& value);
bool ReadWholeInteger(const std::wstring& text, int& value);
// True when the entry is wholly a number, one too large to hold included
// (which a length prompt takes as its limit).
bool IsPromptNumber(const std::wstring& entered);

// A number with three decimals; " (label)" follows the prompt when the label is not empty.
ValuePrompt MakeNumberPrompt(const std::wstring& prompt, double value, const std::wstring& unitLabel);
// Stores the entry and answers true when it is a number within [min, max] (any
// number when min equals max); otherwise false with value unchanged.
bool AcceptNumber(const std::wstring& entered, double& value, double min, double max);

ValuePrompt MakeIntegerPrompt(const std::wstring& prompt, int value);
bool AcceptInteger(const std::wstring& entered, int& value, int min, int max);

// A length in the interface unit: three decimals and " (mm)", or four and
// " (in)". With a range (min differs from max) the shown value and the entry
// are pulled into it rather than refused.
struct LengthPrompt {
    ValuePrompt text;
    double shown = 0;
    double min = 0;
    double max = 0;
};
LengthPrompt MakeLengthPrompt(const std::wstring& prompt, double valueInUnit, bool mm, double minMM, double maxMM,
                              double minInch, double maxInch);
// The entered length in the interface unit; an entry that is no number (see
// IsPromptNumber, which the caller asks first) gives the length shown.
double ReadLength(const LengthPrompt& prompt, const std::wstring& entered);

// What a length entry that must be above zero holds. An entry too large to
// hold counts by its sign, as ReadLength takes it.
enum class PositiveLengthEntry { Positive, NotPositive, NoNumber };
PositiveLengthEntry CheckPositiveLengthEntry(const std::wstring& entered);
