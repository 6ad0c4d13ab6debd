#pragma once
// Driving the tool dialogs in tests: the dialog a code path opens is handed to
// the test's script from inside its own modal loop.

#include <functional>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app_test_support.h"
#include "modal_hook.h"

// Runs `script` on every dialog that is shown while `body` runs. A dialog the
// script leaves open is cancelled and counted, so no test can hang on it.
struct ScriptedDialogs {
    int leftOpen = 0;
    explicit ScriptedDialogs(std::function<void(wxDialog*)> script)
    {
        ModalRecorder::Get().drive = [this, script](wxDialog* dialog) {
            script(dialog);
            if (dialog->IsModal()) {
                ++leftOpen;
                dialog->EndModal(wxID_CANCEL);
            }
        };
    }
    ~ScriptedDialogs() { ModalRecorder::Get().drive = nullptr; }
};

template <class T>
T* Named(wxWindow* dialog, const char* name)
{
    return dynamic_cast<T*>(dialog->FindWindow(XRCID(name)));
}

// A new choice as the user's pick sends it.
inline void Choose(wxChoice* choice, int item)
{
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(item);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

inline void Tick(wxCheckBox* box, bool ticked)
{
    box->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(ticked);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

inline std::string TextOf(wxWindow* dialog, const char* name)
{
    return Named<wxTextCtrl>(dialog, name)->GetValue().utf8_string();
}

inline void Type(wxWindow* dialog, const char* name, const std::string& text)
{
    Named<wxTextCtrl>(dialog, name)->ChangeValue(wxString::FromUTF8(text));
}

// A test of a tool editor: `open` shows it (as the picker or a command does),
// and `script` fills in each dialog shown meanwhile and presses its buttons.
// What `open` answered is returned; `leftOpen` counts the dialogs the script
// left open.
class ToolEditorTest : public AppTest {
protected:
    bool Drive(const std::function<bool()>& open, std::function<void(wxDialog*)> script)
    {
        ScriptedDialogs dialogs(std::move(script));
        const bool result = open();
        leftOpen = dialogs.leftOpen;
        return result;
    }
    int leftOpen = 0;
};
