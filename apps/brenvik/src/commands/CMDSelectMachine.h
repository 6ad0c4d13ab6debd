#pragma once
// "selectmachine": the list of machines, from which the user chooses the
// current machine, or adds, edits or deletes one of their own; and the list
// dialog it shows.

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "Command.h"

class wxButton;
class wxListBox;

class dlgSelectMachine : public wxDialog {
public:
    dlgSelectMachine();
    dlgSelectMachine(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // Shows `items` with row `selection` highlighted; afterwards `selection`
    // holds the highlighted row.
    int RunModal();
    // Edit and Delete are for the user's own machines only.
    void UpdateButtons();
    // Asks before a machine is deleted; ends the dialog with wxID_DELETE on Yes.
    void ConfirmDelete();

    wxListBox* listBox = nullptr;
    wxButton* addButton = nullptr;
    wxButton* editButton = nullptr;
    wxButton* deleteButton = nullptr;
    wxButton* selectButton = nullptr;
    wxArrayString items;
    int selection = 0;

private:
    void CreateControls();

    wxDECLARE_DYNAMIC_CLASS(dlgSelectMachine);
};

class CCMDSelectMachine : public CCAMCommand {
public:
    CCMDSelectMachine() { Register(); }
    // Shows the list until the user selects a machine or closes it; always true.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    // One showing of the list and its action; true: show the list again.
    bool RunOnce(CBrenvik* app);
    const char* GetName() override { return "selectmachine"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
