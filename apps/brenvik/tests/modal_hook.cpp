#include "modal_hook.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

class ModalRecorderHook : public wxModalDialogHook {
public:
    static ModalRecorderHook& Get()
    {
        static ModalRecorderHook hook;
        return hook;
    }

protected:
    int Enter(wxDialog* dialog) override { return ModalRecorder::Get().Enter(dialog); }
    void Exit(wxDialog*) override {}
};

ModalRecorder& ModalRecorder::Get()
{
    static ModalRecorder recorder;
    return recorder;
}

void ModalRecorder::Register()
{
    ModalRecorderHook::Get().Register();
}

void ModalRecorder::Unregister()
{
    ModalRecorderHook::Get().Unregister();
}

int ModalRecorder::Enter(wxDialog* dialog)
{
    Shown record;
    record.caption = dialog->GetTitle().ToStdWstring();
    record.parent = dialog->GetParent();
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    // Other dialogs are driven by their own tests.
    if (!box) {
        if (drive)
            dialog->CallAfter([this, dialog] { drive(dialog); });
        return wxID_NONE;
    }
    record.message = box->GetMessage().ToStdWstring();
    record.style = box->GetMessageDialogStyle();
    record.yesLabel = box->GetYesLabel().ToStdWstring();
    record.noLabel = box->GetNoLabel().ToStdWstring();
    shown.push_back(record);
    if (showForReal) {
        // The native box runs its own loop; pending calls still run inside it,
        // so the press happens once the box is up.
        const std::size_t index = shown.size() - 1;
        dialog->CallAfter([this, dialog, index] {
            if (GTK_IS_DIALOG(dialog->m_widget)) {
                shown[index].wasOnScreen = gtk_widget_get_visible(dialog->m_widget);
                gtk_dialog_response(GTK_DIALOG(dialog->m_widget), GTK_RESPONSE_OK);
            } else {
                shown[index].wasOnScreen = dialog->IsShown();
                dialog->EndModal(wxID_OK);
            }
        });
        return wxID_NONE;
    }
    if (answers.empty())
        return wxID_OK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}
