#pragma once
// The "Select Tool" dialog: the document's tool library as a list, with Add,
// Delete, Copy and Edit acting on the library at once, and Done handing back
// the selected row. GUI thread only.

#include <memory>

#include <wx/dialog.h>

class CTool;
class CToolLibrary;
class wxListCtrl;
class wxListEvent;

class CdlgPickTool2 : public wxDialog {
public:
    CdlgPickTool2();
    CdlgPickTool2(wxWindow* parent, int initialIndex);
    ~CdlgPickTool2() override;

    // The library row handed back; -1 for none.
    int GetChosenIndex() const { return chosenIndex; }

    void FillList();
    void SelectRow(int row);
    int GetSelectedRow() const;

    void OnDone(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnItemActivated(wxListEvent& event);

private:
    CToolLibrary& Library() const;
    // A confirmed tool the library refuses is reported rather than dropped.
    void AddToLibrary(const std::shared_ptr<CTool>& tool);
    void SelectLastRow();

    int chosenIndex = -1;
    wxListCtrl* list = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Installs this dialog as the program's tool picker.
void InstallToolPickerDialog();
