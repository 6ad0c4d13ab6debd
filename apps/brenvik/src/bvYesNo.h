#pragma once
// A plain yes/no question without a "Don't ask again" box. GUI thread only.

#include <wx/dialog.h>

class wxStaticText;

class bvYesNo : public wxDialog {
public:
    bvYesNo() = default;
    bvYesNo(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxEmptyString);

    // wxID_YES or wxID_NO.
    int ShowModal(const wxString& title, const wxString& message);
    // The question needs its words: this form throws bv::Exception.
    int ShowModal() override;

    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

private:
    wxStaticText* message = nullptr;

    wxDECLARE_DYNAMIC_CLASS(bvYesNo);
    wxDECLARE_EVENT_TABLE();
};
