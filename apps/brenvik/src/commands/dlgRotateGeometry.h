#pragma once
// The rotate geometry dialog: five side buttons, each turning one side of the
// part up and ending the dialog at once, or three typed angles in degrees.

#include <wx/dialog.h>

class wxButton;

class dlgRotateGeometry : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(dlgRotateGeometry);

public:
    static constexpr int ID_ANGLE_X = 10170;
    static constexpr int ID_ANGLE_Y = 10171;
    static constexpr int ID_ANGLE_Z = 10172;
    static constexpr int ID_BOTTOM = 10173;
    static constexpr int ID_FRONT = 10174;
    static constexpr int ID_BACK = 10175;
    static constexpr int ID_LEFT = 10176;
    static constexpr int ID_RIGHT = 10177;

    dlgRotateGeometry() { Init(); }
    dlgRotateGeometry(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();

    void OnBottom(wxCommandEvent& event);
    void OnFront(wxCommandEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnLeft(wxCommandEvent& event);
    void OnRight(wxCommandEvent& event);

    wxButton* bottom = nullptr;
    wxButton* front = nullptr;
    wxButton* back = nullptr;
    wxButton* left = nullptr;
    wxButton* right = nullptr;
    double angleX = 0.0;
    double angleY = 0.0;
    double angleZ = 0.0;

private:
    void EndWithSide(double x, double y, double z);
    void OnOK(wxCommandEvent& event);
    wxButton* AddSideButton(wxWindow* parent, wxSizer* row, int id, const char* image, const char* name);
};

// A button showing the picture, or the side's name when the picture is
// missing or unreadable.
wxButton* MakeSideButton(wxWindow* parent, int id, const wxString& imagePath, const wxString& sideName);
