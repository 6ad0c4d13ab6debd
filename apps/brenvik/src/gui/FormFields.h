#pragma once
// How every dialog moves values between its controls and its variables.
// Lengths are held in millimetres and shown in the unit the caller passes
// (isMM), with the display rules of FormatNumber.h in the user's decimal
// convention (gui/TypedNumber.h), so what a field shows reads back by the same
// rule. Setters of text controls
// are quiet: no text-changed event, and (but for the wide SetTextValue) the
// control is left unmodified. A number or length field whose text is still
// the one a setter wrote reads back as the full-precision value it was given,
// not as its rounded text. A field whose text was read as no number shows that
// text again when a setter is given no number for it (NaN, or kNoTypedInteger),
// so a dialog that writes back what it read keeps the refused text for OK to
// name. GUI thread only.

#include <string>

class wxCheckBox;
class wxChoice;
class wxControl;
class wxTextCtrl;
class wxWindow;

// Captions and unit labels.
void SetUnitsCaption(wxWindow* label, bool isMM);
void SetLengthUnitLabel(wxWindow* label, bool isMM);
void SetRateUnitLabel(wxWindow* label, bool isMM);

// Narrow text is UTF-8.
void SetTextValue(wxTextCtrl* text, std::string value);
// Leaves the control's modified flag as it was.
void SetTextValue(wxTextCtrl* text, std::wstring value);
void SetLabelText(wxWindow* window, const std::string& label);
void SetLabelText(wxWindow* window, const std::wstring& label);

// decimals below 0: 3 in millimetres, 4 in inches.
void SetDimensionText(wxTextCtrl* text, double mm, bool isMM, int decimals = -1);
// The label's literal text ('&' shown as it is).
void SetDimensionLabel(wxControl* label, double mm, bool isMM, int decimals = -1);
// The same followed by " mm" or " in".
void SetDimensionLabelWithUnit(wxControl* label, double mm, bool isMM, int decimals = -1);
// Zero-clamped, but a tiny negative may show as "-0.000" here; decimals below 0 give 3.
void SetNumberText(wxTextCtrl* text, double value, int decimals = -1);
void SetIntegerText(wxTextCtrl* text, int value);

void SetChoiceFromBool(wxChoice* choice, bool value);
void SetChoiceSelection(wxChoice* choice, int index);
void SetCheckBoxValue(wxCheckBox* box, bool value);
// Item 1 or later is true; no selection is false. Always true.
bool GetBoolFromChoice(wxChoice* choice, bool& value);
// The index (-1 when none); true when an item is selected.
bool GetChoiceSelection(wxChoice* choice, int& index);
void GetCheckBoxValue(wxCheckBox* box, bool& value);

// Text readers never refuse text.
bool GetTextValue(wxTextCtrl* text, std::string& value);
bool GetTextValue(wxTextCtrl* text, std::wstring& value);
// Number fields read by the one rule of gui/TypedNumber.h: the whole text a
// number in the user's decimal convention. A length may be followed by "mm" or
// "in", which wins over the field's unit. Text that is no number, or a length
// not finite in millimetres, answers false and gives NaN, which every range
// check of gui/RangeChecks.h refuses naming its field.
bool GetDimensionFromText(wxTextCtrl* text, double& mm, bool isMM);
bool GetNumberFromText(wxTextCtrl* text, double& value);
// The same for a whole number within 32 bits; any other text answers false and
// gives kNoTypedInteger, which no field's range admits.
constexpr int kNoTypedInteger = -2147483647 - 1;
bool GetIntegerFromText(wxTextCtrl* text, int& value);
// True while the field holds text that a reader above found to be no number.
bool HoldsRefusedText(wxTextCtrl* text);
