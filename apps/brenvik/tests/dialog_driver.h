#pragma once
// Lets a test drive the real modal dialogs the code under test opens: each
// dialog is shown for real and the test's function runs once it is up, inside
// the dialog's own loop. While a driver lives the recording hook steps aside.

#include <functional>

#include <wx/dialog.h>
#include <wx/modalhook.h>

class DialogDriver : public wxModalDialogHook {
public:
    explicit DialogDriver(std::function<void(wxDialog*)> drive);
    ~DialogDriver() override;

    int count = 0;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> drive;
};

// The first child window of that type, searched depth first.
template <class T>
T* FindChildOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (auto* found = FindChildOf<T>(child))
            return found;
    }
    return nullptr;
}

// Handles events until the condition holds or a generous limit passes; false then.
bool PumpUntil(const std::function<bool()>& condition);

// Ends a dialog the test did not expect: a native box with its Cancel
// response, any other with Cancel.
void CloseDialog(wxDialog* dialog);

// Presses the dialog's button with that id as a click would.
void PressButton(wxWindow* dialog, int id);

// Handles pending events and deletes the windows waiting for deletion.
void PumpUntilIdleAndDeleted();
