#pragma once
// The tolerance dialog of "SaveRelief3d", driven while the command polls it.

#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "dlgTriangulate.h"

// Drives the tolerance dialog from the test's own timer while the command
// polls it: each showing gets the next step. The steps act on the controls
// directly, as simulated input is only delivered once the timer returns.
//
// A step waits for the showing's map notification: the toolkit marks a
// top-level window shown again when that arrives after a hide, so a press
// made before it would leave the dialog looking open to the command.
class ToleranceScript : public wxTimer {
public:
    std::vector<std::function<void(dlgTriangulate*)>> steps;
    std::size_t next = 0;
    std::vector<std::wstring> shownValues;

    ToleranceScript() { hook = g_signal_add_emission_hook(MapSignal(), 0, &ToleranceScript::OnMap, this, nullptr); }
    ~ToleranceScript() override { g_signal_remove_emission_hook(MapSignal(), hook); }

    void Notify() override
    {
        auto* dialog = Dialog();
        if (!dialog || !dialog->IsShown() || busy || next >= steps.size() || mapped <= next)
            return;
        busy = true;
        shownValues.push_back(
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(dlgTriangulate::kToleranceId))->GetValue().ToStdWstring());
        steps[next++](dialog);
        busy = false;
    }

private:
    static dlgTriangulate* Dialog()
    {
        return dynamic_cast<dlgTriangulate*>(wxWindow::FindWindowById(dlgTriangulate::kDialogId));
    }
    static guint MapSignal() { return g_signal_lookup("map-event", GTK_TYPE_WIDGET); }
    static gboolean OnMap(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
    {
        dlgTriangulate* dialog = Dialog();
        if (dialog && dialog->m_widget == g_value_get_object(&values[0]))
            ++static_cast<ToleranceScript*>(data)->mapped;
        return TRUE;
    }

    bool busy = false;
    std::size_t mapped = 0;
    gulong hook = 0;
};
