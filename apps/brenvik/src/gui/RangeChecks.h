#pragma once
// Range checks of dialog fields. A failed check shows its message through the
// platform's Error box, then focuses the field with all its text selected and
// answers false; the caller keeps its dialog open. Both limits are inclusive.
// The name is shown as given (callers translate it). GUI thread only.

#include <string>

class wxTextCtrl;

// Limits of the interface unit; an inch interface compares valueMM / 25.4.
bool CheckDimensionRange(wxTextCtrl* text, double valueMM, bool isMM, double minMM, double maxMM, double minInch,
                         double maxInch, std::wstring name);
bool CheckPositiveDimension(wxTextCtrl* text, double valueMM, bool isMM, std::wstring name);
// The limits are shown with |decimals| decimals.
bool CheckNumberRange(wxTextCtrl* text, double value, int decimals, double min, double max, std::wstring name);
bool CheckIntegerRange(wxTextCtrl* text, int value, int min, int max, std::wstring name);
