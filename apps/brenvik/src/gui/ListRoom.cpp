/*
 * Raises the minimum height of list boxes and refits the dialog around them. Only direct children
 * are looked at.
 */
#include "gui/ListRoom.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/window.h>

namespace {

// A few rows of the standard theme and a scroll bar's two ends, at any scale.
constexpr int kListLeastHeight = 120;

}  // namespace

void GiveListRoomForItsScrollBar(wxWindow* list)
{
    if (list == nullptr)
        return;
    const wxSize least = list->GetMinSize();
    // A larger minimum wins: at scale 1, 80 becomes 120 but 150 stays.
    list->SetMinSize(wxSize(least.x, std::max(least.y, list->FromDIP(kListLeastHeight))));
}

void GiveDialogListsRoom(wxDialog* dialog)
{
    if (dialog == nullptr)
        return;
    bool found = false;
    for (wxWindow* child : dialog->GetChildren())
        if (dynamic_cast<wxListBox*>(child) != nullptr) {
            GiveListRoomForItsScrollBar(child);
            found = true;
        }
    if (!found)
        return;
    dialog->SetMinSize(wxDefaultSize);
    dialog->SetMinSize(dialog->GetBestSize());
    wxSize size = dialog->GetSize();
    // Each dimension grows by itself: 300 x 200 against 250 x 240 gives 300 x 240.
    size.IncTo(dialog->GetMinSize());
    dialog->SetSize(size);
}
