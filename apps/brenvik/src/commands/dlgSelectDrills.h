#pragma once
// The drills the drill command proposes, one row each, with the values of the
// selected one beside the list. Records are edited in place: leaving a row
// stores it (under the store guards, without checks); OK checks the row shown
// and stores it. The caller uses the list only after OK.

#include <vector>

#include <wx/dialog.h>

#include "camlib/Holes.h"
#include "commands/DrillSelectionLogic.h"

class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class dlgSelectDrills : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(dlgSelectDrills);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int kDialogId = 10195;
    static constexpr int kListId = 10196;
    static constexpr int kDiameterId = 10197;
    static constexpr int kToolNumberId = 10198;
    static constexpr int kDepthId = 10200;
    static constexpr int kEnabledId = 10201;
    static constexpr int kPlungeId = 10202;
    static constexpr int kRpmId = 10203;
    static constexpr int kTipAngleId = 10204;

    dlgSelectDrills();
    dlgSelectDrills(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style);
    ~dlgSelectDrills() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // wxID_OK or wxID_CANCEL; wxID_CANCEL at once, showing nothing, without drills.
    int ShowModal() override;

    bool metric = true;
    std::vector<drill_group>* drills = nullptr;

    // The edit buffer: the values of the row at currentRow, in millimetres.
    DrillEditBuffer buffer;
    int currentRow = -1;

    wxListCtrl* drillList = nullptr;
    wxTextCtrl* diameterText = nullptr;
    wxStaticText* diameterUnit = nullptr;
    wxTextCtrl* toolNumberText = nullptr;
    wxChoice* tipAngleChoice = nullptr;
    wxStaticText* depthLabel = nullptr;
    wxTextCtrl* depthText = nullptr;
    wxStaticText* depthUnit = nullptr;
    wxTextCtrl* plungeText = nullptr;
    wxStaticText* plungeUnit = nullptr;
    wxTextCtrl* rpmText = nullptr;
    wxCheckBox* enabledCheck = nullptr;

    bool LoadDrill(int row);
    bool CheckDrill();
    void StoreDrill();
    void PutLengths();
    void GetLengths();

private:
    void Init();
    void CreateControls();
    void ShowMessage(const wxString& text, const wxString& caption);
    void OnListItemSelected(wxListEvent& event);
    void OnListItemDeselected(wxListEvent& event);
    void OnTipAngleSelected(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
};
