#pragma once
// Fields sized by what they must show rather than by a fixed width: a width in
// dialog units holds a different count of characters in every font.

#include <vector>

#include <wx/string.h>

class wxControl;
class wxTopLevelWindow;

// The widest coordinates a length field shows, sign and unit included, in
// millimetres and in inches.
const std::vector<wxString>& WidestLengthTexts();
// The same numbers for fields whose unit stands in a label beside them.
const std::vector<wxString>& WidestLengthNumbers();

// Widens the field (a text, a choice), never narrows it, so that every sample
// shows whole.
void WidenFieldFor(wxControl* field, const std::vector<wxString>& samples);

// The width the window's title bar needs to show the whole title beside the
// window manager's icon and buttons.
int TitleBarWidth(const wxTopLevelWindow* window);
// Widens the window, never narrows it, to that width. After the sizer has set
// the window's size hints.
void WidenForTitle(wxTopLevelWindow* window);
