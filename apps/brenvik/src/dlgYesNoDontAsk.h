#pragma once
// The yes/no question with a "Don't ask again" box, and the three ways of
// asking it that honour and store a remembered answer (see DontAskAnswers.h).
// GUI thread only.

#include <string>

#include <wx/dialog.h>

class wxBoxSizer;
class wxCheckBox;
class wxStaticText;

class CdlgYesNoDontAsk : public wxDialog {
public:
    static constexpr wxWindowID kDialogId = 10025;
    static constexpr wxWindowID kCheckId = 30026;

    CdlgYesNoDontAsk() = default;
    // The size is in device-independent pixels.
    CdlgYesNoDontAsk(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                     long style);

    // Sets the message, wrapped at `wrapWidth` pixels, and refits the dialog.
    void SetMessage(const wxString& text, int wrapWidth);
    bool IsDontAskTicked() const;
    wxStaticText* GetMessageText() const { return message; }

    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

private:
    void CreateControls();

    wxBoxSizer* mainSizer = nullptr;
    wxStaticText* message = nullptr;
    wxCheckBox* check = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CdlgYesNoDontAsk);
    wxDECLARE_EVENT_TABLE();
};

// The question as the asking functions show it: parented to the main window,
// id 10025, caption "YesNoDontAsk", no close box. The caller destroys it.
CdlgYesNoDontAsk* MakeYesNoDontAskDialog();

// Each answers wxID_YES or wxID_NO. AskYesNoDontAsk honours and remembers
// either answer; the RememberYes form only a yes, the RememberNo form only a no.
int AskYesNoDontAsk(const wxString& title, const wxString& message, const std::string& suffix);
int AskYesNoDontAskRememberYes(const wxString& title, const wxString& message, const std::string& suffix);
int AskYesNoDontAskRememberNo(const wxString& title, const wxString& message, const std::string& suffix);
// Forgets every remembered answer, so every question is asked again.
void ResetDontAskAnswers();
