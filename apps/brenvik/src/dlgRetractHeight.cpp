/*
 * Asks for one length through a text field whose validator reads and writes the height member
 * directly. The constructor notes the unit of the given height before anything can change it, and
 * OnOK converts the entry back to that unit before ending the modal run.
 */
#include "dlgRetractHeight.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DimensionValidator.h"
#include "gui/FieldWidth.h"

wxBEGIN_EVENT_TABLE(CdlgRetractHeight, wxDialog)
    EVT_BUTTON(wxID_OK, CdlgRetractHeight::OnOK)
wxEND_EVENT_TABLE()

CdlgRetractHeight::CdlgRetractHeight(wxWindow* parent, const Dimension& retractHeight)
    : height(retractHeight), unit(retractHeight.GetUnit())
{
    // Keeps command events that this dialog leaves unhandled from climbing to the parent window's
    // handlers.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, wxID_ANY, wxGetTranslation("Set Retract Height"), wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void CdlgRetractHeight::CreateControls()
{
    const int border = FromDIP(5);
    auto* grid = new wxFlexGridSizer(2, 3, 3);
    SetSizer(grid);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Retract Height Above Program Zero")), 0,
              wxALIGN_CENTER | wxALL, border);
    // The text control clones the validator, so this local may go out of scope, but the field name
    // has to be set before the control is made.
    CDimensionValidator validator(&height);
    validator.SetFieldName(wxGetTranslation("Retract Height"));
    auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(80, -1)), 0,
                                 validator);
    WidenFieldFor(field, WidestLengthTexts());
    grid->Add(field, 0, wxALIGN_CENTER | wxALL, border);
    grid->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 0, wxALIGN_CENTER | wxALL, border);
    grid->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALIGN_CENTER | wxALL, border);
}

void CdlgRetractHeight::OnOK(wxCommandEvent&)
{
    // Text that is refused keeps the dialog open. With a height given in millimetres, an entry of
    // 1 inch is returned as 25.4 mm.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // The text may name another unit than the one the caller works in.
    height.ToUnit(unit);
    EndModal(wxID_OK);
}
