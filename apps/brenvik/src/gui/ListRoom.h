#pragma once
// A list box sized to its few rows leaves its scroll bar less height than the
// toolkit's theme needs for it, and the toolkit complains on standard error
// every time the list is laid out. A list given room here is never shorter
// than that.

class wxDialog;
class wxWindow;

void GiveListRoomForItsScrollBar(wxWindow* list);
// The list boxes among the dialog's children given room, the dialog grown
// to hold them if it was made smaller.
void GiveDialogListsRoom(wxDialog* dialog);
