#pragma once
// Fields sized by what they must show rather than by a fixed width: a width in
// dialog units holds a different count of characters in every font.

#include <vector>

#include <wx/string.h>

class wxTextCtrl;

// The widest coordinates a length field shows, sign and unit included, in
// millimetres and in inches.
const std::vector<wxString>& WidestLengthTexts();

// Widens the field, never narrows it, so that every sample shows whole.
void WidenFieldFor(wxTextCtrl* field, const std::vector<wxString>& samples);
