/*
 * Builds a small modal dialog once and fills in its question at each showing. ShowModal(title,
 * text) sets the words, refits the window and runs it until a button handler ends it with that
 * button's id. It needs the constructor that takes a parent, since the default one creates no
 * message control.
 */
#include "bvYesNo.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "bv/Exception.h"

wxIMPLEMENT_DYNAMIC_CLASS(bvYesNo, wxDialog);

wxBEGIN_EVENT_TABLE(bvYesNo, wxDialog)
    EVT_BUTTON(wxID_YES, bvYesNo::OnYes)
    EVT_BUTTON(wxID_NO, bvYesNo::OnNo)
wxEND_EVENT_TABLE()

bvYesNo::bvYesNo(wxWindow* parent, wxWindowID id, const wxString& caption)
{
    wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU, "dialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    message = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Static text"));
    message->Wrap(200);
    sizer->Add(message, 0, wxEXPAND | wxALL, 15);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_YES, wxGetTranslation("&Yes")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_NO, wxGetTranslation("&No")), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    sizer->SetSizeHints(this);
    Centre();
}

int bvYesNo::ShowModal(const wxString& title, const wxString& text)
{
    message->SetLabel(text);
    // A new label loses the earlier line breaks, so it is wrapped again, and this has to come
    // before the sizer measures it.
    message->Wrap(200);
    SetTitle(title);
    GetSizer()->SetSizeHints(this);
    return wxDialog::ShowModal();
}

int bvYesNo::ShowModal() { throw bv::Exception("Cannot call bvYesNo::ShowModal(void)"); }

void bvYesNo::OnYes(wxCommandEvent&) { EndModal(wxID_YES); }

void bvYesNo::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }
