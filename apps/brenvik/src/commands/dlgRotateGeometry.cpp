/*
 * Lets the user choose how a part is turned, as three angles in degrees left in angleX, angleY and
 * angleZ. Create makes the window first and then CreateControls fills it, binding every button
 * except Cancel. A side button takes the short way out: EndWithSide overwrites the three angles
 * and ends the dialog. OK takes the long way through the validators, which write the typed numbers
 * into the same angles, and then a range check of its own. Both ways end with wxID_OK, so the
 * caller reads the angles without knowing which was used.
 */
#include "commands/dlgRotateGeometry.h"

#include <cmath>

#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppFolders.h"
#include "TypedNumberValidator.h"
#include "gui/RangeMessages.h"
#include "ToolkitImageLoad.h"

// Creation by class name runs the default constructor, which makes no window, so Create must be
// called before the dialog is shown.
wxIMPLEMENT_DYNAMIC_CLASS(dlgRotateGeometry, wxDialog);

namespace {

// More than a turn either way is no side a part is set on.
constexpr double kMostRotationDegrees = 360;

}  // namespace

dlgRotateGeometry::dlgRotateGeometry(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

void dlgRotateGeometry::Init()
{
    bottom = front = back = left = right = nullptr;
    angleX = angleY = angleZ = 0.0;
}

bool dlgRotateGeometry::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

wxButton* MakeSideButton(wxWindow* parent, int id, const wxString& imagePath, const wxString& sideName)
{
    const wxImage picture = LoadCheckedImageFile(imagePath);
    // A failed load still gives a button with the same id, so the handler bound to that id works
    // with or without the picture.
    if (!picture.IsOk())
        return new wxButton(parent, id, sideName);
    auto* button = new wxBitmapButton(parent, id, wxBitmap(picture));
    button->SetToolTip(sideName);
    return button;
}

wxButton* dlgRotateGeometry::AddSideButton(wxWindow* parent, wxSizer* row, int id, const char* image,
                                           const char* name)
{
    wxButton* button = MakeSideButton(parent, id, wxString(GetImgDir()) + "/" + image, wxGetTranslation(name));
    row->Add(button, 0, wxALL, 5);
    return button;
}

void dlgRotateGeometry::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* sides = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Pick side to machine"));
    top->Add(sides, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The buttons are children of the static box, as wx advises for a wxStaticBoxSizer; their
    // clicks still reach the handlers bound on the dialog because command events climb through the
    // parents.
    wxWindow* box = sides->GetStaticBox();
    bottom = AddSideButton(box, sides, ID_BOTTOM, "rotate-bottom.png", "Bottom");
    front = AddSideButton(box, sides, ID_FRONT, "rotate-front.png", "Front");
    back = AddSideButton(box, sides, ID_BACK, "rotate-back.png", "Back");
    left = AddSideButton(box, sides, ID_LEFT, "rotate-left.png", "Left");
    right = AddSideButton(box, sides, ID_RIGHT, "rotate-right.png", "Right");

    auto* angles = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Enter rotation angles"));
    top->Add(angles, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    angles->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxWindow* anglesBox = angles->GetStaticBox();
    const struct {
        const char* label;
        int id;
        double* value;
    } rows[] = {{"X", ID_ANGLE_X, &angleX}, {"Y", ID_ANGLE_Y, &angleY}, {"Z", ID_ANGLE_Z, &angleZ}};
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(anglesBox, wxID_STATIC, wxGetTranslation(row.label)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
        const CTypedNumberValidator validator(row.value, 3, -kMostRotationDegrees, kMostRotationDegrees,
                                              wxGetTranslation(row.label));
        grid->Add(new wxTextCtrl(anglesBox, row.id, wxEmptyString, wxDefaultPosition, wxSize(80, -1), 0, validator),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(new wxStaticText(anglesBox, wxID_STATIC, wxGetTranslation("Degrees")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, wxGetTranslation("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, 5);

    Bind(wxEVT_BUTTON, &dlgRotateGeometry::OnBottom, this, ID_BOTTOM);
    Bind(wxEVT_BUTTON, &dlgRotateGeometry::OnFront, this, ID_FRONT);
    Bind(wxEVT_BUTTON, &dlgRotateGeometry::OnBack, this, ID_BACK);
    Bind(wxEVT_BUTTON, &dlgRotateGeometry::OnLeft, this, ID_LEFT);
    Bind(wxEVT_BUTTON, &dlgRotateGeometry::OnRight, this, ID_RIGHT);
    // OnOK does not skip the event, so wx's own OK handling does not run and OnOK alone decides
    // whether to close; Cancel is left unbound and ends with wxID_CANCEL.
    Bind(wxEVT_BUTTON, &dlgRotateGeometry::OnOK, this, wxID_OK);
}

// Ignores the text fields and their validators, so a half-typed angle does not block a side
// button.
void dlgRotateGeometry::EndWithSide(double x, double y, double z)
{
    angleX = x;
    angleY = y;
    angleZ = z;
    EndModal(wxID_OK);
}

// A half turn about X for the bottom; front and back are opposite quarter turns about X, left and
// right opposite quarter turns about Y. OnFront, for one, leaves 90, 0, 0. Z stays 0 for all five.
void dlgRotateGeometry::OnBottom(wxCommandEvent&) { EndWithSide(180, 0, 0); }
void dlgRotateGeometry::OnFront(wxCommandEvent&) { EndWithSide(90, 0, 0); }
void dlgRotateGeometry::OnBack(wxCommandEvent&) { EndWithSide(-90, 0, 0); }
void dlgRotateGeometry::OnLeft(wxCommandEvent&) { EndWithSide(0, -90, 0); }
void dlgRotateGeometry::OnRight(wxCommandEvent&) { EndWithSide(0, 90, 0); }

void dlgRotateGeometry::OnOK(wxCommandEvent&)
{
    if (!Validate())
        return;
    // An empty or unreadable field is refused by its validator; a number too
    // large for the machine would turn every vertex into nonsense, and more
    // than a turn either way is no side a part is set on.
    const bool transferred = TransferDataFromWindow();
    // Built after the transfer because it copies the angles by value; built earlier it would hold
    // the numbers from before this click.
    const struct {
        int id;
        double angle;
        const char* name;
    } rows[] = {{ID_ANGLE_X, angleX, "X"}, {ID_ANGLE_Y, angleY, "Y"}, {ID_ANGLE_Z, angleZ, "Z"}};
    for (const auto& row : rows) {
        // After a failed transfer the members may hold old numbers, so NAN is judged in their
        // place.
        const auto problem = NumberRangeMessage(transferred ? row.angle : NAN, 1, -kMostRotationDegrees,
                                                kMostRotationDegrees,
                                                wxGetTranslation(row.name).ToStdWstring());
        if (!problem)
            continue;
        wxMessageBox(*problem, wxGetTranslation("Error"), wxOK | wxCENTRE, this);
        // The first refused angle gets the focus and ends the pass, so one click shows at most one
        // of these messages.
        if (wxWindow* field = FindWindow(row.id))
            field->SetFocus();
        return;
    }
    EndModal(wxID_OK);
}
