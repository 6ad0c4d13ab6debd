/*
 * Records a yes or no in a field and hides the dialog. The handlers set no return code of their
 * own, so the caller reads GetAnswer; a dialog closed before any click answers no, and one shown
 * again starts from its previous answer.
 */
#include "dlgYesNo.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(CdlgYesNo, wxDialog)
    EVT_BUTTON(CdlgYesNo::kYesId, CdlgYesNo::OnYes)
    EVT_BUTTON(CdlgYesNo::kNoId, CdlgYesNo::OnNo)
wxEND_EVENT_TABLE()

CdlgYesNo::CdlgYesNo(wxWindow* parent)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, wxID_ANY, "YesNo", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void CdlgYesNo::CreateControls()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(row);
    row->Add(new wxButton(this, kYesId, wxGetTranslation("Yes")), 0, wxALL, FromDIP(10));
    row->Add(new wxButton(this, kNoId, wxGetTranslation("No")), 0, wxALL, FromDIP(5));
}

void CdlgYesNo::OnYes(wxCommandEvent&)
{
    answer = true;
    Hide();
}

void CdlgYesNo::OnNo(wxCommandEvent&)
{
    answer = false;
    Hide();
}
