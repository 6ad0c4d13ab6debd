#pragma once
// A dialog showing a Z range (top, height, bottom) before and after an edit:
// changing the top or bottom recomputes the height, changing the height keeps
// the middle of the range in place. Nothing in the program opens it yet; it
// can be made by its class name.

#include <string>

#include <wx/dialog.h>

class Dimension;
class wxStaticText;
class wxTextCtrl;

// The number a text begins with (blanks, a sign, digits and a point or comma);
// false, and value 0, when it does not begin with one or it is not finite.
bool ReadLeadingNumber(const wxString& text, double& value);
// Four decimals with '.', whatever the locale.
wxString FormatZText(double value);

class dlgScaleHeight : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(dlgScaleHeight);

public:
    static constexpr int ID_MAX_Z = 10082;
    static constexpr int ID_SIZE = 10083;
    static constexpr int ID_MIN_Z = 10084;

    dlgScaleHeight() = default;
    dlgScaleHeight(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    void CreateControls();

    // Shows the range modally; on OK the edited bottom and top are written back.
    int EditZRange(const Dimension& minZ, const Dimension& maxZ, double& newMinZ, double& newMaxZ);

    void OnMaxZText(wxCommandEvent& event);
    void OnSizeText(wxCommandEvent& event);
    void OnMinZText(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxStaticText* maxZBefore = nullptr;
    wxTextCtrl* maxZText = nullptr;
    wxStaticText* sizeBefore = nullptr;
    wxTextCtrl* sizeText = nullptr;
    wxStaticText* minZBefore = nullptr;
    wxTextCtrl* minZText = nullptr;
    wxString minZAfter;
    wxString maxZAfter;
    wxString sizeAfter;
    bool updating = false;

private:
    void UpdateSize();
};
