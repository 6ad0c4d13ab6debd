#pragma once
// A bare yes/no question: two buttons that record the answer and hide the
// dialog. Closing it leaves the answer as it was. GUI thread only.

#include <wx/dialog.h>

class CdlgYesNo : public wxDialog {
public:
    static constexpr wxWindowID kYesId = 20014;
    static constexpr wxWindowID kNoId = 20015;

    explicit CdlgYesNo(wxWindow* parent);

    bool GetAnswer() const { return answer; }

    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

private:
    void CreateControls();

    bool answer = false;

    wxDECLARE_EVENT_TABLE();
};
