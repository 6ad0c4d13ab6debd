#pragma once
// The hole list: the holes a command found, one row each, in which the user
// ticks the ones the command will use. It is modeless: ShowModal fills the
// list, shows the window and returns at once, and the caller keeps the
// application running (and its markers in the view up to date) until the
// window is hidden. It changes nothing but the holes' enabled flags.

#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "camlib/Holes.h"

class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxStaticText;

class dlgHoles : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(dlgHoles);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int kDialogId = 10191;
    static constexpr int kListId = 10192;

    dlgHoles();
    dlgHoles(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
             long style);
    ~dlgHoles() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // Fills the list and shows the dialog without a modal loop; 1 when it was
    // hidden and is now shown, 0 otherwise.
    int ShowModal() override;

    std::vector<hole> holes;
    int selectedIndex = -1;
    double clickedDiameter = 0;
    double diameterTolerance = 0.005;
    double topZ = 0;
    bool changed = false;
    bool displayMM = true;

    // True once OK, Cancel, Escape or the close box ended the dialog. The
    // window system may map a window again that was hidden before it first
    // appeared, so callers wait on this rather than on the window being shown.
    bool IsEnded() const { return ended; }

    // The list control, for callers and tests that read the rows.
    wxListCtrl* GetList() const { return listCtrl; }
    wxStaticText* GetCountLabel() const { return countLabel; }

    void EnableHoles(int index);
    void DisableHoles(int index);
    void EnableDiameter(double diameter);
    void DisableDiameter(double diameter);
    void ClearSelection();
    void UpdateCount();
    int CountEnabled() const;

private:
    void Init();
    void CreateControls();
    void ShowRowState(int row);
    void OnItemSelected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnItemRightClick(wxListEvent& event);
    void OnMenu(int id);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::shared_ptr<wxMenu> menu;
    wxListCtrl* listCtrl = nullptr;
    wxStaticText* countLabel = nullptr;
    bool ended = false;
};

// The row colours: enabled and disabled.
wxColour HoleRowColour(bool enabled);
