/*
 * Builds a picker in which a list box sits above a framed text repeating the highlighted entry.
 * SetPostNames fills the list once Create has made the controls, and SetSelection may then mark a
 * row. A click and SetSelection both end in OnListSelected, which copies the row's string into the
 * text. GetSelection gives the choice back as a row number, which is an index into the names in
 * the order they were handed in.
 */
#include "dlgSelectPostProcessor.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(dlgSelectPostProcessor, wxDialog);

wxBEGIN_EVENT_TABLE(dlgSelectPostProcessor, wxDialog)
    EVT_LISTBOX(dlgSelectPostProcessor::kListId, dlgSelectPostProcessor::OnListSelected)
wxEND_EVENT_TABLE()

dlgSelectPostProcessor::dlgSelectPostProcessor() = default;

dlgSelectPostProcessor::dlgSelectPostProcessor(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgSelectPostProcessor::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style)
{
    // Command events that nothing in the dialog handles stop here instead of climbing to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    // The smallest size is measured from the finished controls, so this follows CreateControls;
    // centring comes last because it needs the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgSelectPostProcessor::CreateControls()
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);
    auto* intro = new wxStaticText(this, wxID_STATIC,
                                   wxGetTranslation("Select the Post Processor that best represents your machine"),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    intro->Wrap(200);
    box->Add(intro, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(10));

    listBox = new wxListBox(this, kListId, wxDefaultPosition, FromDIP(wxSize(250, 200)), 0, nullptr, wxLB_SINGLE,
                            wxDefaultValidator, "listBox");
    box->Add(listBox, 1, wxGROW | wxALL, FromDIP(5));

    groupBox = new wxStaticBox(this, wxID_ANY, wxGetTranslation("Current Selection"), wxDefaultPosition,
                               wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(groupBox, wxVERTICAL);
    box->Add(group, 0, wxGROW | wxALL, FromDIP(5));
    selectionText = new wxStaticText(groupBox, wxID_STATIC, wxGetTranslation("Static text"), wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_CENTRE | wxST_NO_AUTORESIZE, "staticText");
    group->Add(selectionText, 0, wxGROW | wxALL, FromDIP(5));

    auto* buttons = new wxStdDialogButtonSizer;
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "button"));
    buttons->Realize();
}

// Replaces the whole list. Row i shows postNames[i], as the list box has no sort style. Clearing
// drops the selection as well, so SetSelection belongs after this call, and Create before it.
void dlgSelectPostProcessor::SetPostNames(std::vector<std::wstring> names)
{
    postNames = std::move(names);
    listBox->Clear();
    for (std::size_t i = 0; i < postNames.size(); ++i)
        listBox->Insert(postNames[i], static_cast<unsigned>(i));
}

// Before Create there is no list box, and the answer is the same as for a list with nothing
// selected.
int dlgSelectPostProcessor::GetSelection() const { return listBox ? listBox->GetSelection() : wxNOT_FOUND; }

void dlgSelectPostProcessor::SetSelection(int index)
{
    listBox->SetSelection(index);
    // Selecting a row from code sends no wxEVT_LISTBOX, so the handler is called by hand; without
    // it the text below would keep its old content.
    wxCommandEvent selected(wxEVT_LISTBOX, kListId);
    OnListSelected(selected);
}

void dlgSelectPostProcessor::OnListSelected(wxCommandEvent&)
{
    selectionText->SetLabel(listBox->GetStringSelection());
    Layout();
}

wxBitmap dlgSelectPostProcessor::GetBitmapResource(const wxString&) { return wxNullBitmap; }

wxIcon dlgSelectPostProcessor::GetIconResource(const wxString&) { return wxNullIcon; }
