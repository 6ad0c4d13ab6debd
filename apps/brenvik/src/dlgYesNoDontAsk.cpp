/*
 * Shows a yes/no question with a "Don't ask again" box and connects it to the stored answers. The
 * three public asking functions differ only in the DontAskKind they pass to Ask, which gives
 * AskRemembering a callback that runs the dialog once and reports the answer and the tick. The
 * dialog itself knows nothing of the preference store.
 */
#include "dlgYesNoDontAsk.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Brenvik.h"
#include "DontAskAnswers.h"
#include "PreferenceStore.h"

// The value from ShowModal goes to AskRemembering unconverted, so the two sets of constants must
// agree or answers would be misread.
static_assert(kAnswerYes == wxID_YES && kAnswerNo == wxID_NO, "the toolkit's answer ids");

wxIMPLEMENT_DYNAMIC_CLASS(CdlgYesNoDontAsk, wxDialog);

wxBEGIN_EVENT_TABLE(CdlgYesNoDontAsk, wxDialog)
    EVT_BUTTON(wxID_YES, CdlgYesNoDontAsk::OnYes)
    EVT_BUTTON(wxID_NO, CdlgYesNoDontAsk::OnNo)
wxEND_EVENT_TABLE()

CdlgYesNoDontAsk::CdlgYesNoDontAsk(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, wxWindow::FromDIP(size, parent), style, "dialog");
    CreateControls();
    // Fits the dialog around its contents, so the size passed in does not last; SetMessage fits it
    // again for the real text.
    mainSizer->SetSizeHints(this);
    Centre();
}

void CdlgYesNoDontAsk::CreateControls()
{
    mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);
    message = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Static text"), wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE, "staticText");
    message->Wrap(300);
    mainSizer->Add(message, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(10));
    check = new wxCheckBox(this, kCheckId, wxGetTranslation("Don't ask again"), wxDefaultPosition, wxDefaultSize,
                           wxCHK_2STATE, wxDefaultValidator, "check");
    check->SetValue(false);
    mainSizer->Add(check, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    // The pairs deduce const char* for both labels and so share one type, which a braced list in a
    // range-for requires.
    for (const auto& [id, label] : {std::pair{wxID_YES, "&Yes"}, std::pair{wxID_NO, "&No"}}) {
        auto* button = new wxButton(this, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button");
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));
    }
}

// Needs the controls, so it must not be called on a default-constructed dialog. Wrap works by
// putting line breaks into the current label, so it has to follow SetLabel, and the minimum size
// is right only after both.
void CdlgYesNoDontAsk::SetMessage(const wxString& text, int wrapWidth)
{
    message->SetLabel(text);
    message->Wrap(wrapWidth);
    SetClientSize(mainSizer->GetMinSize());
    mainSizer->Layout();
}

bool CdlgYesNoDontAsk::IsDontAskTicked() const { return check->GetValue(); }

void CdlgYesNoDontAsk::OnYes(wxCommandEvent&) { EndModal(wxID_YES); }

void CdlgYesNoDontAsk::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }

CdlgYesNoDontAsk* MakeYesNoDontAskDialog()
{
    // The main window is the application's top window once it exists.
    return new CdlgYesNoDontAsk(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, CdlgYesNoDontAsk::kDialogId,
                                wxGetTranslation("YesNoDontAsk"), wxDefaultPosition, wxSize(400, 300),
                                wxCAPTION | wxSYSTEM_MENU);
}

namespace {

int Ask(DontAskKind kind, const wxString& title, const wxString& text, const std::string& suffix)
{
    // The callback captures by reference, so it may run only during this call.
    return AskRemembering(CBrenvik::GetPrefs(), kind, suffix, [&](bool& dontAskAgain) {
        CdlgYesNoDontAsk* dialog = MakeYesNoDontAskDialog();
        dialog->SetTitle(title);
        dialog->SetMessage(text, 450);
        const int answer = dialog->ShowModal();
        // EndModal only hides the dialog, so the box can still be read here, but it must be read
        // before Destroy. The tick is reported whatever the answer was; the kind settles whether
        // it is kept.
        dontAskAgain = dialog->IsDontAskTicked();
        dialog->Destroy();
        return answer;
    });
}

}  // namespace

int AskYesNoDontAsk(const wxString& title, const wxString& message, const std::string& suffix)
{
    return Ask(DontAskKind::Both, title, message, suffix);
}

// A No given with the box ticked is returned but not remembered, so the question comes up again
// next time.
int AskYesNoDontAskRememberYes(const wxString& title, const wxString& message, const std::string& suffix)
{
    return Ask(DontAskKind::RememberYes, title, message, suffix);
}

int AskYesNoDontAskRememberNo(const wxString& title, const wxString& message, const std::string& suffix)
{
    return Ask(DontAskKind::RememberNo, title, message, suffix);
}

// Also what the reset button in the preferences dialog calls.
void ResetDontAskAnswers() { CBrenvik::GetPrefs().ClearDontAsk(); }
