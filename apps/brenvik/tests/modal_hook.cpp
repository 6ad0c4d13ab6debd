#include "modal_hook.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <map>

class ModalRecorderHook : public wxModalDialogHook {
public:
    static ModalRecorderHook& Get()
    {
        static ModalRecorderHook hook;
        return hook;
    }

protected:
    // The toolkit's own message box passes the hook twice, once in its own
    // ShowModal and once in the dialog's: only the outer pass is recorded.
    // Exit comes only for a pass whose Enter let the dialog show.
    int Enter(wxDialog* dialog) override
    {
        if (++entered[dialog] > 1)
            return wxID_NONE;
        const int answer = ModalRecorder::Get().Enter(dialog);
        if (answer != wxID_NONE)
            Exit(dialog);
        return answer;
    }
    void Exit(wxDialog* dialog) override
    {
        if (--entered[dialog] == 0)
            entered.erase(dialog);
    }

private:
    std::map<wxDialog*, int> entered;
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
    // The desktop's message box and the toolkit's own one alike.
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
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
        PressOkOnceUp(dialog, shown.size() - 1);
        return wxID_NONE;
    }
    if (answers.empty())
        return wxID_OK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ModalRecorder::PressOkOnceUp(wxDialog* dialog, std::size_t index)
{
    dialog->CallAfter([this, dialog, index] {
        if (GTK_IS_DIALOG(dialog->m_widget)) {
            shown[index].wasOnScreen = gtk_widget_get_visible(dialog->m_widget);
            gtk_dialog_response(GTK_DIALOG(dialog->m_widget), GTK_RESPONSE_OK);
            return;
        }
        // Showing the toolkit's own box may run pending calls before its loop
        // starts: this one waits for the loop.
        if (!dialog->IsModal()) {
            PressOkOnceUp(dialog, index);
            return;
        }
        shown[index].wasOnScreen = dialog->IsShown();
        if (lookAtBox)
            lookAtBox(dialog);
        dialog->EndModal(wxID_OK);
    });
}
