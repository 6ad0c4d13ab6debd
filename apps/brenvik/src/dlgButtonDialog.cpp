#include "dlgButtonDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/FieldWidth.h"

namespace {

// The label bytes widened one by one: callers pass plain ASCII.
wxString Widened(const std::string& text)
{
    wxString wide;
    for (unsigned char c : text)
        wide += wxUniChar(static_cast<unsigned>(c));
    return wide;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(dlgButtonDialog, wxDialog);

wxBEGIN_EVENT_TABLE(dlgButtonDialog, wxDialog)
wxEND_EVENT_TABLE()

dlgButtonDialog::dlgButtonDialog()
{
    Build(wxGetActiveWindow(), kDefaultId, wxGetTranslation("Generic Dialog"), wxDefaultPosition, wxSize(400, 300),
           kDefaultStyle);
}

dlgButtonDialog::dlgButtonDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Build(parent, id, caption, pos, size, style);
}

void dlgButtonDialog::Build(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    // The buttons' clicks stay with the dialog and never reach its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, wxWindow::FromDIP(size, parent), style, "dialog");
    CreateControls();
    // The fitted size replaces the requested one and becomes the minimum.
    mainSizer->SetSizeHints(this);
    Centre();
}

void dlgButtonDialog::CreateControls()
{
    mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);
    message = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Static text"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText");
    mainSizer->Add(message, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(10));
    buttonRow = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
}

void dlgButtonDialog::Refit()
{
    Layout();
    // The contents decide the size, as small as they allow, unless the title
    // needs more room than they do.
    SetMinSize(wxDefaultSize);
    SetMinClientSize(mainSizer->GetMinSize());
    SetClientSize(mainSizer->GetMinSize());
    WidenForTitle(this);
    Layout();
}

int dlgButtonDialog::AddButton(const wxString& label)
{
    // Ids come from the toolkit's pool of automatic ids, which lies outside
    // the range of its predefined ones.
    const wxWindowID id = wxWindow::NewControlId();
    auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    buttonRow->Add(button, 0, wxALL, 5);
    Refit();
    Bind(wxEVT_BUTTON, &dlgButtonDialog::OnButton, this, id);
    return id;
}

int dlgButtonDialog::AddButton(const std::string& label) { return AddButton(Widened(label)); }

int dlgButtonDialog::AddButton(const wxString& label, std::function<void()> callback)
{
    const int id = AddButton(label);
    FindWindow(id)->Bind(wxEVT_BUTTON, [this, callback](wxCommandEvent& event) {
        CallAfter(callback);
        event.Skip();
    });
    return id;
}

void dlgButtonDialog::SetText(const wxString& title, const wxString& text)
{
    SetTitle(title);
    ShowMessage(text);
}

void dlgButtonDialog::SetText(const std::string& title, const std::string& text)
{
    SetText(Widened(title), Widened(text));
}

void dlgButtonDialog::SetMessage(const wxString& text) { ShowMessage(text); }

void dlgButtonDialog::ShowMessage(const wxString& text)
{
    message->SetLabel(text);
    // An empty message keeps its line, greyed.
    message->Enable(!text.empty());
    Refit();
}

void dlgButtonDialog::EnableCloseBox(bool enable)
{
    const long style = GetWindowStyleFlag();
    SetWindowStyleFlag(enable ? style | wxCLOSE_BOX : style & ~wxCLOSE_BOX);
    EnableCloseButton(enable);
}

void dlgButtonDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (IsModal()) {
        EndModal(id);
    } else {
        SetReturnCode(id);
        Hide();
    }
}
