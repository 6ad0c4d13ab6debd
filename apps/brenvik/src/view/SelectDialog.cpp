/*
 * Shows the picker's selected contours as rows and passes the user's clicks back to the picker as
 * row numbers. The dialog changes no contour itself: the picker acts on a row, and UpdateList
 * rebuilds the rows from the entries it is given. Each handler checks the picker pointer, since
 * Detach can clear it while the window still exists.
 */
#include "view/SelectDialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/intl.h>
#include <wx/xrc/xmlres.h>

#include "commands/XrcDialogResource.h"
#include "view/PolylinePicker.h"

SelectDialog::SelectDialog(wxWindow* parent, PolylinePicker* picker) : picker_(picker)
{
    if (!LoadXrcDialog(this, kSelectContoursResource, kSelectContoursFile, parent)) {
        problem_ = XrcLoadProblem(kSelectContoursResource, kSelectContoursFile);
        return;
    }
    auto* list = dynamic_cast<wxCheckListBox*>(FindWindow(XRCID("idList")));
    auto* flip = dynamic_cast<wxButton*>(FindWindow(XRCID("idFlip")));
    auto* remove = dynamic_cast<wxButton*>(FindWindow(XRCID("idDelete")));
    auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL));
    if (list == nullptr || flip == nullptr || remove == nullptr || ok == nullptr || cancel == nullptr) {
        problem_ = wxString::Format(wxGetTranslation("The dialog resource \"%s\" lacks one of its controls"),
                                    kSelectContoursResource)
                       .ToStdWstring();
        return;
    }
    // Set only once the five controls are found, so a failed load leaves it null, which IsLoaded
    // reports and UpdateList checks.
    list_ = list;
    list_->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
        const int n = event.GetInt();
        // Passes the box's state after the click, not a toggle; a negative row is sent as not
        // flipped.
        if (picker_ != nullptr)
            picker_->SetFlipRow(n, n >= 0 && list_->IsChecked(static_cast<unsigned>(n)));
    });
    flip->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // With no row selected this passes wxNOT_FOUND (-1) on to the picker, as the delete
        // handler does.
        if (picker_ != nullptr)
            picker_->ToggleFlipRow(list_->GetSelection());
    });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (picker_ != nullptr)
            picker_->RemoveRow(list_->GetSelection());
    });
    // The owner's callback may destroy the picker and with it this dialog
    // (deferred by the toolkit): nothing here runs after Finish.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Hide();
        if (PolylinePicker* picker = picker_)
            picker->Finish(true);
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Hide();
        if (PolylinePicker* picker = picker_)
            picker->Finish(false);
    });
}

SelectDialog::~SelectDialog() = default;

void SelectDialog::UpdateList(const std::vector<SelectableContour>& entries)
{
    if (list_ == nullptr)
        return;
    // Read before Clear, which drops the selection.
    const int remembered = list_->GetSelection();
    list_->Clear();
    for (const SelectableContour& entry : entries) {
        // Rows count selected entries only: if entries 0 and 2 are selected, they become rows 0
        // and 1.
        if (!entry.selected)
            continue;
        const wxString text = wxGetTranslation("Polyline") + wxString::Format(" %d ", entry.index) +
                              (entry.flip ? wxGetTranslation("(FLIPPED)") : wxString());
        const int row = list_->Append(text);
        if (entry.flip)
            list_->Check(static_cast<unsigned>(row), true);
    }
    const int count = static_cast<int>(list_->GetCount());
    // After the last of four rows is removed, remembered is 3 and count 3, so row 2 is selected. A
    // remembered -1 stays unselected.
    if (count > 0)
        list_->SetSelection(remembered < count ? remembered : count - 1);
    SetFocus();
}
