/*
 * Creates the controls of the flip pages and places them in the sizers handed in. Windows belong
 * to their parent window and sizers to the sizer they are added to, so the returned pointers are
 * for access only and must not be deleted.
 */
#include "FlipPageLayout.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxStaticBoxSizer* AddFlipGroup(wxWindow* parent, wxSizer* top, const wxString& title)
{
    auto* group = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title), wxHORIZONTAL);
    // Proportion 0 with wxEXPAND: the group takes the full width but only the height it needs.
    top->Add(group, 0, wxEXPAND | wxALL, 5);
    return group;
}

wxTextCtrl* AddFlipField(wxWindow* parent, wxSizer* grid, const wxString& label, wxWindowID id, long style)
{
    // Fills two cells per call, so the grid needs two columns for labels and fields to line up.
    grid->Add(new wxStaticText(parent, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* field = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return field;
}

wxStaticBitmap* AddFlipPicture(wxWindow* parent, wxSizer* sizer)
{
    auto* picture = new wxStaticBitmap(parent, wxID_STATIC, wxNullBitmap);
    sizer->Add(picture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return picture;
}

wxStaticText* AddFlipUnitsAndButtons(wxWindow* parent, wxSizer* top)
{
    // The longer of the two captions, so the laid-out page has room for either.
    auto* caption = new wxStaticText(parent, wxID_STATIC, _("All units are in inches"));
    top->Add(caption, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The standard ids let wxDialog handle both buttons itself unless a page binds its own
    // handlers; SetDefault makes Enter press OK.
    auto* ok = new wxButton(parent, wxID_OK, _("OK"));
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 5);
    row->Add(new wxButton(parent, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    return caption;
}
