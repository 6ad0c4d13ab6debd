#pragma once
// A dialog asking for a rotation axis and an angle. Nothing in the program
// opens it yet; it can be made by its class name.

#include <wx/dialog.h>

class wxChoice;

class dlgRotateObjects : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(dlgRotateObjects);

public:
    static constexpr int ID_AXIS = 10001;
    static constexpr int ID_ANGLE = 10002;

    dlgRotateObjects() = default;
    dlgRotateObjects(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    void CreateControls();

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxChoice* axis = nullptr;
};
