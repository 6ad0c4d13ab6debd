/*
 * Queues the test's function onto each dialog as it opens, and supplies the event pumping, presses
 * and closing that such functions need.
 */
#include "dialog_driver.h"

#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/utils.h>

#include "modal_hook.h"

#include <gtk/gtk.h>

DialogDriver::DialogDriver(std::function<void(wxDialog*)> drive_) : drive(std::move(drive_))
{
    ModalRecorder::Get().Unregister();
    Register();
}

DialogDriver::~DialogDriver()
{
    Unregister();
    ModalRecorder::Get().Register();
}

int DialogDriver::Enter(wxDialog* dialog)
{
    ++count;
    // Deferred because the dialog is not up yet; its own loop runs the call, and wxID_NONE lets it
    // open.
    dialog->CallAfter([this, dialog] { drive(dialog); });
    return wxID_NONE;
}

bool PumpUntil(const std::function<bool()>& condition)
{
    // The sleeps alone add up to about ten seconds (1000 x 10 ms) before this gives up.
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return condition();
}

void PressButton(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(button ? button : dialog);
    (button ? button : dialog)->GetEventHandler()->ProcessEvent(press);
}

void CloseDialog(wxDialog* dialog)
{
    if (GTK_IS_DIALOG(dialog->m_widget))
        gtk_dialog_response(GTK_DIALOG(dialog->m_widget), GTK_RESPONSE_CANCEL);
    else
        dialog->EndModal(wxID_CANCEL);
}

void PumpUntilIdleAndDeleted()
{
    PumpUntil([] {
        // Idle processing is what empties wxPendingDelete, so it runs before each check.
        wxTheApp->ProcessIdle();
        return wxPendingDelete.IsEmpty();
    });
}
