// The buttons whose whole job is to end a dialog with a code, or to let the
// toolkit's own handling go on, across the dialogs that have them.

#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/listbox.h>

#include "bvYesNo.h"
#include "commands/dlgRotateObjects.h"
#include "commands/dlgSelectRegionType.h"
#include "dialog_driver.h"
#include "dlgYesNoDontAsk.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// What a dialog answers when the act left it open and the test ended it.
constexpr int kStillOpen = -77;

struct Case {
    const char* what;
    std::function<wxDialog*()> make;
    std::function<void(wxDialog*)> act;
    int code;
    // How the dialog is shown; its plain ShowModal when empty.
    std::function<int(wxDialog*)> show = nullptr;
};

wxDialog* MakeRegionType()
{
    auto* dialog = new dlgSelectRegionType(nullptr, ID_SELECT_REGION_TYPE, "Select Region Type", wxDefaultPosition,
                                           wxSize(267, 185), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog->FillList({L"Region 1", L"Exclude 1"});
    return dialog;
}
wxDialog* MakeYesNo() { return new bvYesNo(nullptr); }
int AskYesNo(wxDialog* dialog) { return static_cast<bvYesNo*>(dialog)->ShowModal("Question", "Go on?"); }
wxDialog* MakeYesNoDontAsk() { return MakeYesNoDontAskDialog(); }
wxDialog* MakeRotateObjects() { return new dlgRotateObjects(nullptr, wxID_ANY, "Rotate Objects"); }

std::function<void(wxDialog*)> Press(int id)
{
    return [id](wxDialog* dialog) { PressButton(dialog, id); };
}

void PickFirstRegion(wxDialog* dialog)
{
    wxListBox* list = static_cast<dlgSelectRegionType*>(dialog)->GetRegionList();
    list->SetSelection(0);
    wxCommandEvent picked(wxEVT_LISTBOX, ID_REGION_LIST);
    picked.SetEventObject(list);
    picked.SetInt(0);
    list->GetEventHandler()->ProcessEvent(picked);
}

TEST(DialogEventRolesGui, EachEndingButtonEndsTheDialogWithItsCode)
{
    const Case cases[] = {
        {"region type: Clear All", MakeRegionType, Press(ID_REGION_CLEAR_ALL), 11},
        {"region type: Done", MakeRegionType, Press(ID_REGION_DONE), 0},
        {"region type: close box, as Done", MakeRegionType, [](wxDialog* d) { d->Close(); }, 0},
        {"region type: picking a region goes on to the toolkit", MakeRegionType, PickFirstRegion, kStillOpen},
        {"yes/no: Yes", MakeYesNo, Press(wxID_YES), wxID_YES, AskYesNo},
        {"yes/no: No", MakeYesNo, Press(wxID_NO), wxID_NO, AskYesNo},
        {"remembered yes/no: Yes", MakeYesNoDontAsk, Press(wxID_YES), wxID_YES},
        {"remembered yes/no: No", MakeYesNoDontAsk, Press(wxID_NO), wxID_NO},
        {"rotate objects: OK goes on to the toolkit", MakeRotateObjects, Press(wxID_OK), wxID_OK},
        {"rotate objects: Cancel goes on to the toolkit", MakeRotateObjects, Press(wxID_CANCEL), wxID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxDialog* dialog = c.make();
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            ASSERT_EQ(shown, dialog);
            WaitUntilShown(shown);
            c.act(shown);
            // Whatever the act posted is handled before the dialog counts as left open.
            for (int i = 0; i < 3 && shown->IsModal(); ++i)
                wxTheApp->Yield(true);
            if (shown->IsModal())
                shown->EndModal(kStillOpen);
        };
        const int code = c.show ? c.show(dialog) : dialog->ShowModal();
        EXPECT_EQ(code, c.code);
        dialog->Destroy();
        ModalRecorder::Get().Reset();
    }
    PumpUntilIdleAndDeleted();
}

}  // namespace
