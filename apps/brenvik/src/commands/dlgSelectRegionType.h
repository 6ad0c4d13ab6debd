#pragma once
// "Select Region Type": eight buttons, one per kind of region to draw (four to
// machine, four to keep out), the job's regions in a list whose entries can be
// deleted from a right-click menu, "Clear All" and "Done". The dialog changes
// nothing itself: it ends with the chosen kind's code (0 for Done or closing)
// and reports a deletion as an EVT_DELETE_REGION event carrying the list index.

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

class wxBitmapButton;
class wxButton;
class wxListBox;

wxDECLARE_EVENT(EVT_DELETE_REGION, wxCommandEvent);

enum {
    ID_SELECT_REGION_TYPE = 10151,
    ID_REGION_CENTRE_RECT = 10152,
    ID_REGION_CORNER_RECT = 10153,
    ID_REGION_CIRCLE = 10154,
    ID_REGION_POLYGON = 10155,
    ID_EXCLUDE_CENTRE_RECT = 10000,
    ID_EXCLUDE_CORNER_RECT = 10001,
    ID_EXCLUDE_CIRCLE = 10002,
    ID_EXCLUDE_POLYGON = 10003,
    ID_REGION_LIST = 10004,
    ID_REGION_CLEAR_ALL = 10163,
    ID_REGION_DONE = 10164,
    ID_REGION_DELETE_ITEM = 10000,
};

class dlgSelectRegionType : public wxDialog {
public:
    static constexpr int kClearAllCode = 11;

    dlgSelectRegionType() = default;
    dlgSelectRegionType(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    wxListBox* GetRegionList() const { return list; }
    void FillList(const std::vector<std::wstring>& labels);

    void OnKindButton(wxCommandEvent& event);
    // Ends with kClearAllCode; an owner that clears in place binds the button
    // itself, and the click never gets here.
    void OnClearAll(wxCommandEvent& event);
    void OnDone(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnListSelected(wxCommandEvent& event);
    void OnListRightDown(wxMouseEvent& event);

private:
    void CreateControls();

    wxBitmapButton* kindButtons[8] = {};
    wxListBox* list = nullptr;
    wxButton* clearAll = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgSelectRegionType);
    wxDECLARE_EVENT_TABLE();
};

// What the editor lets the dialog do to the job's regions.
struct RegionTypeActions {
    std::function<std::vector<std::wstring>()> labels;
    std::function<void()> clearAll;
    std::function<void(int entry)> deleteRegion;
};
// Shows the dialog modally over the main window; the kind code.
int RunRegionTypeDialog(RegionTypeActions& actions);
