#pragma once
// The "Preferences" dialog: the display switches, the interface unit, and
// forgetting the remembered answers of the "Don't ask again" questions. The
// switches and the unit take effect only through OK; the forgetting at once.
// GUI thread only.

#include <wx/dialog.h>

class wxButton;
class wxChoice;

class CdlgPrefs : public wxDialog {
public:
    static constexpr wxWindowID kResetDontAskId = 20011;
    static constexpr wxWindowID kOkId = 20012;

    explicit CdlgPrefs(wxWindow* parent);

    void OnOK(wxCommandEvent& event);
    void OnResetDontAsk(wxCommandEvent& event);

private:
    void CreateControls();

    bool displayMM = false;
    bool showFullProgramZero = true;
    bool showGeometryEdges = true;
    bool showThickLines = true;

    wxChoice* units = nullptr;
    wxButton* resetDontAsk = nullptr;

    wxDECLARE_EVENT_TABLE();
};
