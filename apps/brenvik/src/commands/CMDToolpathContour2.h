#pragma once
// "toolpath_contour" and "toolpath_pocket": create or edit an operation along
// paths picked on the part. The flow outlives Run: from the dialog the user may
// go and pick paths in the 3-D view, and the dialog comes back when the picking
// ends; the command counts as running until the dialog is closed for good.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "Command.h"
#include "ContourPicking.h"
#include "ContourValues.h"

class CMachineOp;

class CCMDToolpathContour2 : public CCAMCommand {
public:
    CCMDToolpathContour2() { Register(); }
    ~CCMDToolpathContour2() override;
    // Argument "UUID": the operation to edit; missing, not a string or empty
    // creates one. True once the dialog was shown.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    // The same flow making a pocket.
    bool RunPocket(CBrenvik* app, CBrenvikDoc* doc, json_value& args);
    const char* GetName() override { return "toolpath_contour"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return false; }
    bool EnabledForReserved() override { return false; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
    // A picking left open ends with the program: nothing is stored.
    void OnAppClosing() override;

    bool IsPicking() const { return picker != nullptr; }

private:
    bool RunFlow(CBrenvik* app, CBrenvikDoc* doc, const json_value& args, bool pocket);
    bool Start();
    void ShowDialog();
    void StartPicking();
    void OnPickingDone(bool ok);
    void Accept();
    void Finish();

    std::shared_ptr<CMachineOp> operation;
    std::unique_ptr<ContourPicking> picker;
    // The dialog's values, kept while the user picks.
    std::optional<ContourValues> dialog;
    std::vector<OpContour> contours;
    CBrenvik* controller = nullptr;
    CBrenvikDoc* document = nullptr;
    double pickRadius = 3.0;
    bool isPocket = false;
    bool editing = false;
};

class CCMDToolpathPocket2 : public CCAMCommand {
public:
    CCMDToolpathPocket2() { Register(); }
    // Runs the pocket flow on the "toolpath_contour" command, which holds its state.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "toolpath_pocket"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return false; }
    bool EnabledForReserved() override { return false; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
};

// How the flow shows its dialog: wxID_OK, wxID_CANCEL, or wxID_MORE to pick
// paths. Tests install a script; empty: the real dialog.
using ContourDialogScript = std::function<int(ContourValues&)>;
void SetContourDialogScript(ContourDialogScript script);

class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

// The contour and pocket dialog, laid out by the resource "CONTOUR_TOOLPATH_DIALOG".
class ContourDialog : public wxDialog {
public:
    explicit ContourDialog(wxWindow* parent);
    bool IsComplete() const { return problem.empty(); }
    const std::wstring& Problem() const { return problem; }
    // The end code: wxID_OK, wxID_CANCEL or wxID_MORE.
    int Run();
    void FillControls();
    bool ReadControls(bool validate);

    ContourValues values;

private:
    void CreateControls(wxWindow* parent);
    void OnToolButton(wxCommandEvent& event);
    void OnSelectPolylines(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::wstring problem;
    wxTextCtrl* stepoverCtrl = nullptr;
    wxTextCtrl* stepdownCtrl = nullptr;
    wxTextCtrl* feedrateCtrl = nullptr;
    wxTextCtrl* plungerateCtrl = nullptr;
    wxTextCtrl* rpmCtrl = nullptr;
    wxStaticText* stepoverLabel = nullptr;
    wxStaticText* polylineLabel = nullptr;
    wxStaticText* toolTextCtrl = nullptr;
    wxStaticText* unitsText = nullptr;
};
