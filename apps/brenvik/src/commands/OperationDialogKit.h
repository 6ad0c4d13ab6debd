#pragma once
// Small pieces every operation parameter dialog needs beyond the form fields:
// finding resource controls with a clear report of a missing one, showing a
// refused value on its field, and reading values that files may have spoiled.

#include <functional>
#include <memory>
#include <string>

#include <wx/window.h>

class CTool;
class wxDialog;
class wxTextCtrl;

// Looks controls up by resource name and remembers the first one that is missing,
// so a damaged resource fails with a message naming it instead of a crash.
class ResourceControls {
public:
    ResourceControls(wxWindow* dialog, const char* resourceName) : dialog(dialog), resource(resourceName) {}

    template <class T>
    T* Find(const char* name, const char* member = nullptr)
    {
        T* control = dynamic_cast<T*>(FindByName(name));
        if (!control && missing.empty())
            missing = member ? member : name;
        return control;
    }
    bool Complete() const { return missing.empty(); }
    // "The dialog resource ... lacks ..."; empty when nothing is missing.
    std::wstring Problem() const;

private:
    wxWindow* FindByName(const char* name) const;

    wxWindow* dialog;
    const char* resource;
    std::string missing;
};

// Loads the dialog's resource into `dialog`: empty on success, else the text
// that names the resource that could not be loaded.
std::wstring LoadOperationDialog(wxDialog* dialog, const char* resourceName, const char* fileName,
                                 wxWindow* parent = nullptr);
// The error box of a dialog that cannot be shown.
void ReportIncompleteDialog(const std::wstring& problem);
// Shows a refused value: the message box, then the field's text selected and focused.
void ShowRefusedField(const std::wstring& message, wxTextCtrl* field);
// A tool a dialog may accept: present and passing its own check.
bool UsableTool(const std::shared_ptr<CTool>& tool);
// A value from an operation or a record as a dialog may show it: anything not
// finite becomes 0, which the dialog's checks then refuse where 0 is not allowed.
double Shown(double value);
// The proposal's speed as a whole number, 0 when it is not usable.
int WholeRpm(double rpm);
// A number field with the given decimals that never shows "-0.0".
void SetShownNumber(wxTextCtrl* text, double value, int decimals);
// The spindle speed field: text that does not begin with a number reads 0, so
// the speed check refuses it.
int ReadRpm(wxTextCtrl* text);

// How a command shows its dialog over a copy of its values; tests install a
// script here, the program never does. Empty: the real dialog.
template <class Values>
std::function<bool(Values&)>& DialogScript()
{
    static std::function<bool(Values&)> script;
    return script;
}
template <class Values>
void SetDialogScript(std::function<bool(Values&)> script)
{
    DialogScript<Values>() = std::move(script);
}

// Shows a resource dialog over a copy of `values`, handing the copy back on OK.
// A resource without one of the dialog's controls is reported, never shown.
template <class Dialog, class Values>
bool RunOperationDialog(Values& values)
{
    if (DialogScript<Values>())
        return DialogScript<Values>()(values);
    auto* dialog = new Dialog();
    bool confirmed = false;
    if (dialog->IsComplete()) {
        dialog->values = values;
        confirmed = dialog->RunModal();
        if (confirmed)
            values = dialog->values;
    } else {
        ReportIncompleteDialog(dialog->Problem());
    }
    dialog->Destroy();
    return confirmed;
}
