#pragma once
// What the roughing, waterline and pencil dialogs share: their resource loaded
// with a report of a missing control, the units caption, and the OK, Cancel and
// tool buttons. Each dialog finds, fills and reads its own controls and says
// what a newly picked tool changes.

#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>

class CTool;
class ResourceControls;
class wxCommandEvent;

class OperationDialog : public wxDialog {
public:
    // False when the resource lacks one of the controls; Problem names it.
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    virtual void FillControls() = 0;
    virtual bool ReadControls(bool validate) = 0;

protected:
    // Loads the resource, then looks up the dialog's own controls through
    // `findOwn`, the tool, OK and Cancel buttons and "idUnitsText"; the buttons
    // are bound only when nothing is missing. Called from the derived constructor.
    void CreateControls(const char* resource, const char* fileName,
                        const std::function<void(ResourceControls&)>& findOwn);
    // Writes the units caption, then shows the dialog modally; true on OK.
    bool ShowWithUnits(bool displayMM);

    // The dialog's tool, and what a tool the user picked changes in its values.
    virtual std::shared_ptr<CTool> CurrentTool() const = 0;
    virtual void TakeTool(std::shared_ptr<CTool> tool) = 0;

private:
    void OnToolButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
};
