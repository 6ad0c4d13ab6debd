/*
 * Builds a small dialog with an axis list, an angle field, OK and Cancel, and leaves the closing
 * to wx. Create makes the window, CreateControls fills it and binds the handlers, and only then is
 * the size taken from the sizer.
 */
#include "commands/dlgRotateObjects.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(dlgRotateObjects, wxDialog);

dlgRotateObjects::dlgRotateObjects(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgRotateObjects::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    // The sizer exists only once CreateControls has run, and centring comes last because it needs
    // the final size.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgRotateObjects::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // Two columns, with the number of rows worked out by wx: the four items added below make two
    // rows.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Rotation Axis")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    axis = new wxChoice(this, ID_AXIS);
    grid->Add(axis, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Angle (degrees)")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxTextCtrl(this, ID_ANGLE, wxEmptyString), 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, 5);
    Bind(wxEVT_BUTTON, &dlgRotateObjects::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &dlgRotateObjects::OnCancel, this, wxID_CANCEL);
}

// Both buttons keep the toolkit's own handling: the dialog ends with their ids.
void dlgRotateObjects::OnOK(wxCommandEvent& event) { event.Skip(); }
// Without Skip the bound handler would swallow the click and the dialog would stay open.
void dlgRotateObjects::OnCancel(wxCommandEvent& event) { event.Skip(); }
