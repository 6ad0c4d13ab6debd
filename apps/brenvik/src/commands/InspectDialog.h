#pragma once
// The modeless dialog of an inspection: the enabled operations of one setup
// with their machining times, ticked while they are in the display; the setup
// choice, the model and rapid-move boxes, simulation, saving and Done. What it
// changes lives in the inspect command and in the operations. It destroys
// itself when the inspection ends; the close box ends it as Done does.

#include <memory>
#include <vector>

#include <wx/dialog.h>

class CCMDInspectToolpath;
class CMachineOp;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxCommandEvent;

class InspectDialog : public wxDialog {
public:
    InspectDialog(wxWindow* parent, CCMDInspectToolpath& command);
    ~InspectDialog() override;

    // False when the resource lacks a control; such a dialog is never shown.
    bool IsComplete() const { return list && setup && simulate && showGeometry && showRapids && save && done; }
    void RefreshList();

    void OnList(wxCommandEvent& event);
    void OnSetup(wxCommandEvent& event);
    void OnSimulate(wxCommandEvent& event);
    void OnShowGeometry(wxCommandEvent& event);
    void OnShowRapids(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnDone(wxCommandEvent& event);

    std::vector<std::shared_ptr<CMachineOp>> listedOps;

private:
    CCMDInspectToolpath& command;
    wxCheckListBox* list = nullptr;
    wxChoice* setup = nullptr;
    wxButton* simulate = nullptr;
    wxCheckBox* showGeometry = nullptr;
    wxCheckBox* showRapids = nullptr;
    wxButton* save = nullptr;
    wxButton* done = nullptr;
};

// The open inspection's dialog, or null.
InspectDialog* GetOpenInspectDialog();
