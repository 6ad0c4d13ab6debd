#pragma once
// Driving the tool dialogs in tests: the dialog a code path opens is handed to
// the test's script from inside its own modal loop.

#include <functional>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "EditToolDialog.h"
#include "app_test_support.h"
#include "bv/dimension.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Tool.h"
#include "dlgEditTool.h"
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

// A 10 mm flat end mill that passes every check.
inline std::shared_ptr<CTool> MetricTool()
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetToolNumber(3);
    tool->SetDiameter(10);
    tool->SetFluteLength(20);
    tool->SetOverallLength(60);
    tool->SetShaftDiameter(10);
    tool->SetNumFlutes(3);
    tool->SetFeedrate(Dimension::FromMM(800));
    tool->SetPlungerate(Dimension::FromMM(200));
    tool->SetRPM(18000);
    tool->SetStepover(Dimension::FromMM(4));
    tool->SetDepthPerPass(Dimension::FromMM(2));
    tool->SetAutomaticParameters(false);
    tool->SetDescription(L"roughing cutter");
    return tool;
}

// Each editor's field of a tool value: the library editor's control name and
// the code-built editor's label, and the name each editor's refusal gives it.
struct EditorField {
    const char* key;  // the member of the tool's saved form
    const char* control;
    const char* label;
    const char* libraryName = nullptr;  // when not the label
    const char* codeBuiltName = nullptr;
};
inline const EditorField kEditorFields[] = {
    {"diameter", "idFluteDiameter", "Flute Diameter"},   {"fluteLength", "idFluteLength", "Flute Length"},
    {"overallLength", "idOverallLength", "Overall Length"}, {"shaftDiameter", "idShaftDiameter", "Shaft Diameter"},
    {"taperAngle", "idTaperAngle", "Taper Angle"},        {"toolNumber", "idToolNumber", "Tool Number"},
    {"feedrate", "idFeedrate", "Feedrate"},               {"plungerate", "idPlungerate", "Plunge Rate"},
    {"rpm", "idRPM", "Spindle Speed (RPM)"},              {"stepover", "idStepover", "Stepover"},
    {"depthPerPass", "idStepdown", "Depth per Pass", "Step down"},
};
inline const EditorField& EditorFieldOf(const std::string& key)
{
    for (const EditorField& f : kEditorFields)
        if (key == f.key)
            return f;
    return kEditorFields[0];
}
// Types into the field of the editor `library` names, as a user's typing leaves it.
inline void TypeInEditor(wxWindow* dialog, const EditorField& field, const std::string& text, bool library)
{
    if (library)
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(XRCID(field.control)))->ChangeValue(wxString::FromUTF8(text));
    else
        dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(field.label, dialog))
            ->ChangeValue(wxString::FromUTF8(text));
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
    // The editor the picker's Copy opens, as it opens it.
    bool EditInCodeBuiltEditor(const std::shared_ptr<CTool>& tool, std::function<void(wxDialog*)> script)
    {
        return Drive(
            [&tool] {
                CdlgEditTool editor(nullptr, 10091, "Edit Tool", wxDefaultPosition, wxSize(400, 300));
                return editor.Edit(tool, false);
            },
            std::move(script));
    }
    bool EditInLibraryEditor(const std::shared_ptr<CTool>& tool, std::function<void(wxDialog*)> script)
    {
        return Drive([&tool] { return EditToolDialog::EditTool(tool, nullptr); }, std::move(script));
    }
    // A new current machine of these limits.
    static void UseMachine(const char* name, double maxToolDiameterMM, int maxRPM)
    {
        MachineDefinition machine;
        machine.machineName = name;
        machine.maxToolDiameter = maxToolDiameterMM;
        machine.maxRPM = maxRPM;
        GetController().AddMachine(machine);
        GetController().SetCurrentMachine(machine.uuid);
    }
    int leftOpen = 0;
};
