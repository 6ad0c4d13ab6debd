/*
 * Asks for a single length above the stock and keeps it in `height`. There are no handlers of its
 * own: the standard dialog code writes the member into the field on showing, and on OK validates
 * the text and stores it before closing. Callers therefore enter through ShowForHeight and read
 * GetHeight after wxID_OK.
 */
#include "dlgRetractHeight2.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DimensionValidator.h"
#include "camlib/MachineLimits.h"
#include "camlib/OperationLimits.h"

wxIMPLEMENT_DYNAMIC_CLASS(CdlgRetractHeight2, wxDialog);

CdlgRetractHeight2::CdlgRetractHeight2(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CdlgRetractHeight2::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style)
{
    // The field is a direct child of the dialog, so its validator is reached without the recursive
    // validation style.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CdlgRetractHeight2::CreateControls()
{
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    row->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Enter Height Above Stock")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, border);
    // The height a job keeps and its calculation accepts, refused here while the dialog is open;
    // in inches up to the largest travel an inch user is told, as the job's other lengths.
    CDimensionValidator validator = MakePositiveDimValidator(&height, wxGetTranslation("Height Above Stock"));
    // The lower inch limit is the millimetre one converted: 2.54 mm would give 0.1 inch.
    validator.SetRange(kRetractHeightRange.min, kRetractHeightRange.max, kRetractHeightRange.min / 25.4,
                       machine_limits::kMaxTravelInch);
    // The control keeps its own copy of the validator, so the local one may go out of scope.
    row->Add(new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(120), -1), 0, validator),
             0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("&OK")), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0, wxALL, border);
}

int CdlgRetractHeight2::ShowForHeight(const Dimension& shown)
{
    // Has to precede ShowModal, which fills the field from this member.
    height = shown;
    return ShowModal();
}
