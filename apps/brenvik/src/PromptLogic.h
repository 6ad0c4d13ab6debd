#pragma once
// What the value prompts show and how they read the answer, apart from the
// dialogs: the dialogs only show `message` with `initial` in the entry and hand
// back the entered text. Numbers are written and read with '.' in any locale.

#include <string>

struct ValuePrompt {
    std::wstring message;
    std::wstring initial;
};

// The number at the start of the text (after blanks); false, with value
// unchanged, when the text does not start with a finite number.
bool ReadLeadingNumber(const std::wstring& text, double& value);
// The base-10 integer at the start of the text; false, with value unchanged,
// when there is none or it does not fit an int.
bool ReadLeadingInteger(const std::wstring& text, int& value);

// A number with three decimals; " (label)" follows the prompt when the label is not empty.
ValuePrompt MakeNumberPrompt(const std::wstring& prompt, double value, const std::wstring& unitLabel);
// Stores the entry and answers true when it lies in [min, max] or min equals
// max; otherwise false with value unchanged. Text that is no number counts as
// the value shown.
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
// The entered length in the interface unit.
double ReadLength(const LengthPrompt& prompt, const std::wstring& entered);

// What a length entry that must be above zero holds. An entry too large to
// hold counts by its sign, as ReadLength takes it.
enum class PositiveLengthEntry { Positive, NotPositive, NoNumber };
PositiveLengthEntry CheckPositiveLengthEntry(const std::wstring& entered);
