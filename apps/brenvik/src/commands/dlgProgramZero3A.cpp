/*
 * Lets the user set program zero by picking a place on the stock or by typing coordinates, and
 * keeps the two in step. Each axis has a coordinate and an anchor code: a pick computes the
 * coordinate from the stock box and stores its code, while typing turns the code into
 * kZeroExplicit. SetStockBox has to come before either way of showing the dialog, since it fixes
 * the display unit and the bounds that picks use. After wxID_OK the caller collects the point and
 * the codes.
 */
#include "dlgProgramZero3A.h"

#include <tuple>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppFolders.h"
#include "DimensionValidator.h"
#include "OperationDialogKit.h"
#include "camlib/OperationLimits.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"
#include "gui/FieldWidth.h"
#include "MainFrame.h"
#include "brenvik/Job.h"

namespace {

// Foreground colour of the Z button whose anchor is in force. It is display only; the choice
// itself is kept in anchorZ.
const wxColour kPressedZ(0, 0, 255);

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CdlgProgramZero3A, wxDialog);

wxBEGIN_EVENT_TABLE(CdlgProgramZero3A, wxDialog)
    EVT_INIT_DIALOG(CdlgProgramZero3A::OnInitDialog)
    EVT_BUTTON(ID_ZERO_TOP, CdlgProgramZero3A::OnTopOfStock)
    EVT_BUTTON(ID_ZERO_MIDDLE, CdlgProgramZero3A::OnMiddleOfStock)
    EVT_BUTTON(ID_ZERO_BOTTOM, CdlgProgramZero3A::OnBottomOfStock)
    EVT_BUTTON(ID_ZERO_GEOMETRY, CdlgProgramZero3A::OnSetToGeometryZero)
    EVT_BUTTON(wxID_OK, CdlgProgramZero3A::OnOK)
    EVT_BUTTON(wxID_CANCEL, CdlgProgramZero3A::OnCancel)
wxEND_EVENT_TABLE()

bool RunRealProgramZeroDialog(ProgramZeroValues& values)
{
    auto* dialog = new CdlgProgramZero3A(GetMainFrame(), ID_PROGRAM_ZERO_DIALOG, wxGetTranslation("Program Zero"),
                                         wxDefaultPosition, wxSize(400, 300),
                                         wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP);
    // Unit code 1 stands for millimetres, so the stock box in `values` is taken as millimetres
    // whatever unit is displayed.
    dialog->SetStockBox(values.stock.GetMin(), values.stock.GetMax(), 1, values.displayMM);
    const bool confirmed = dialog->ShowModalFor(values.zero, values.anchors) == wxID_OK;
    if (confirmed) {
        // Results are copied out while the dialog still exists. After Cancel, `values` keeps what
        // the caller put in.
        values.zero = dialog->GetZeroPoint();
        dialog->GetAnchors(values.anchors[0], values.anchors[1], values.anchors[2]);
    }
    // A top-level window is released with Destroy rather than delete, so that events still pending
    // for it can be dealt with first.
    dialog->Destroy();
    return confirmed;
}

CdlgProgramZero3A::CdlgProgramZero3A() { Init(); }

CdlgProgramZero3A::CdlgProgramZero3A(wxWindow* parent, int id, const wxString& caption, const wxPoint& position,
                                     const wxSize& size, long style)
{
    Init();
    // This constructor scales the size for the screen's resolution; a direct call of Create takes
    // its size as given.
    Create(parent, id, caption, position, FromDIP(size), style);
}

// Clears the control pointers and must therefore run before CreateControls; later it would lose
// the live controls.
void CdlgProgramZero3A::Init()
{
    topButton = middleButton = bottomButton = nullptr;
    zField = xField = yField = nullptr;
    xyColumn = nullptr;
    panel = nullptr;
}

bool CdlgProgramZero3A::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& position,
                               const wxSize& size, long style)
{
    Init();
    // The fields sit inside the group boxes, so their validators are reached recursively.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, caption, position, size, style, "dialog");
    CreateControls();
    // The layout decides the final size and the minimum, so this waits for the controls, and
    // centring waits for this.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

namespace {

// A coordinate of program zero: named by its axis, held to the reach of a job.
CDimensionValidator CoordinateValidator(Dimension* value, const char* axis)
{
    // The pointer ties a field to the dialog's own x, y or z: the transfers in both directions
    // work directly on those members.
    CDimensionValidator validator(value);
    validator.SetFieldName(wxGetTranslation(axis));
    // The limits are given separately for millimetres and inches, and lie evenly about zero
    // because program zero may be on either side of the origin.
    validator.SetRange(-kMaxSetupPositionMM, kMaxSetupPositionMM, -kMaxSetupPositionInch, kMaxSetupPositionInch);
    return validator;
}

}  // namespace

void CdlgProgramZero3A::CreateControls()
{
    const int border = FromDIP(5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* zBox = new wxStaticBox(this, wxID_ANY, wxGetTranslation("Z Position"), wxDefaultPosition,
                                 wxDefaultSize, 0, "groupBox");
    auto* zSizer = new wxStaticBoxSizer(zBox, wxVERTICAL);
    top->Add(zSizer, 0, wxEXPAND | wxALL, border);
    auto* zButtons = new wxBoxSizer(wxHORIZONTAL);
    zSizer->Add(zButtons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    // The buttons start without a picture; the bitmaps are loaded and set once all the controls
    // exist.
    auto makeZButton = [&](int id, const char* tip) {
        auto* button = new wxBitmapButton(zBox, id, wxBitmapBundle(), wxDefaultPosition, wxDefaultSize,
                                          wxBU_AUTODRAW, wxDefaultValidator, "button");
        button->SetToolTip(wxGetTranslation(tip));
        zButtons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        return button;
    };
    topButton = makeZButton(ID_ZERO_TOP, "Top of stock");
    middleButton = makeZButton(ID_ZERO_MIDDLE, "Middle of stock");
    bottomButton = makeZButton(ID_ZERO_BOTTOM, "Bottom of stock");
    auto* zRow = new wxBoxSizer(wxHORIZONTAL);
    zSizer->Add(zRow, 0, wxALIGN_CENTER_HORIZONTAL | wxRIGHT | wxBOTTOM, border);
    zRow->Add(new wxStaticText(zBox, wxID_STATIC, "Z", wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, border);
    zField = new wxTextCtrl(zBox, ID_ZERO_Z_FIELD, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(80), -1), 0,
                            CoordinateValidator(&z, "Z"), "text");
    zRow->Add(zField, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);

    auto* xyBox = new wxStaticBox(this, wxID_ANY, wxGetTranslation("XY Position"), wxDefaultPosition,
                                  wxDefaultSize, 0, "groupBox");
    auto* xySizer = new wxStaticBoxSizer(xyBox, wxHORIZONTAL);
    top->Add(xySizer, 0, wxEXPAND | wxALL, border);
    xyColumn = new wxBoxSizer(wxVERTICAL);
    xySizer->Add(xyColumn, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    // OnInitDialog places the marks for this same 200 by 120 area, so a change of size has to be
    // made there and in the minimum size below as well.
    panel = new wxPanel(xyBox, ID_ZERO_XY_PANEL, wxDefaultPosition, FromDIP(wxSize(200, 120)), 0, "panel");
    xyColumn->Add(panel, 0, wxALIGN_CENTER_HORIZONTAL);
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    xyColumn->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, border);
    grid->Add(new wxStaticText(xyBox, wxID_STATIC, "X"), 0, wxALIGN_CENTER | wxALL, border);
    xField = new wxTextCtrl(xyBox, ID_ZERO_X_FIELD, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(90), -1), 0,
                            CoordinateValidator(&x, "X"), "text");
    grid->Add(xField, 0, wxALIGN_CENTER | wxALL, border);
    grid->Add(new wxStaticText(xyBox, wxID_STATIC, "Y"), 0, wxALIGN_CENTER | wxALL, border);
    yField = new wxTextCtrl(xyBox, ID_ZERO_Y_FIELD, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(90), -1), 0,
                            CoordinateValidator(&y, "Y"), "text");
    grid->Add(yField, 0, wxALIGN_CENTER | wxALL, border);
    for (wxTextCtrl* field : {xField, yField, zField})
        WidenFieldFor(field, WidestLengthTexts());

    auto* geometryRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(geometryRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    geometryRow->Add(new wxButton(this, ID_ZERO_GEOMETRY, wxGetTranslation("Set to Geometry Zero"),
                                  wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"),
                     0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* okRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(okRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    okRow->Add(new wxButton(this, wxID_OK, wxGetTranslation("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    okRow->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALIGN_CENTER_VERTICAL | wxALL, border);

    // Paint, mouse and key events do not travel up to the parent as command events do, so the
    // dialog's event table would not see them. They are bound on the controls themselves.
    panel->Bind(wxEVT_PAINT, &CdlgProgramZero3A::OnPanelPaint, this);
    panel->Bind(wxEVT_LEFT_DOWN, &CdlgProgramZero3A::OnPanelLeftDown, this);
    xField->Bind(wxEVT_KEY_DOWN, &CdlgProgramZero3A::OnXYKeyDown, this);
    yField->Bind(wxEVT_KEY_DOWN, &CdlgProgramZero3A::OnXYKeyDown, this);
    zField->Bind(wxEVT_KEY_DOWN, &CdlgProgramZero3A::OnZKeyDown, this);

    const std::pair<wxBitmapButton*, const char*> faces[] = {{bottomButton, "program_zero_bottom.png"},
                                                             {middleButton, "program_zero_mid.png"},
                                                             {topButton, "program_zero_top.png"}};
    for (const auto& [button, file] : faces) {
        const wxImage image = LoadImage(file);
        // An image that fails to load leaves the button blank but working, with its tooltip still
        // telling what it does.
        if (image.IsOk())
            button->SetBitmap(wxBitmap(image));
    }
    panel->SetMinSize(FromDIP(wxSize(200, 120)));
    // Run by hand because ShowModalFor marks an entry of `positions` before the dialog is shown,
    // and the list is filled only here. The event that wxWidgets sends on showing then finds
    // `initialised` set.
    wxInitDialogEvent init;
    OnInitDialog(init);
}

void CdlgProgramZero3A::OnInitDialog(wxInitDialogEvent&)
{
    // A second run would rebuild `positions` and lose the mark ShowModalFor has just set. The
    // event is not skipped, so the standard transfer into the fields does not happen either;
    // ShowModalFor does that itself.
    if (initialised)
        return;
    unmarked = LoadImage("rb_unchecked.png");
    marked = LoadImage("rb_checked.png");
    picture = LoadImage("program_zero_xy.png");
    const wxSize size = FromDIP(wxSize(200, 120));
    panel->SetSize(size);
    xyColumn->Layout();
    // Without a picture the marks are laid out for a picture size of 0 by 0.
    const int pictureWidth = picture.IsOk() ? picture.GetWidth() : 0;
    const int pictureHeight = picture.IsOk() ? picture.GetHeight() : 0;
    positions = MakeXYPositions(size.x, size.y, pictureWidth, pictureHeight);
    initialised = true;
}

void CdlgProgramZero3A::SetStockBox(const Point& minimum, const Point& maximum, int documentUnit, bool displayMM)
{
    // Unit code 1 is millimetres and 0 is inches. The bounds are built in the document's unit and
    // then converted: with document unit 1 and an inch display, a bound of 50.8 becomes 2.
    displayUnit = displayMM ? 1 : 0;
    minX = Dimension(documentUnit, minimum.x);
    minY = Dimension(documentUnit, minimum.y);
    minZ = Dimension(documentUnit, minimum.z);
    maxX = Dimension(documentUnit, maximum.x);
    maxY = Dimension(documentUnit, maximum.y);
    maxZ = Dimension(documentUnit, maximum.z);
    for (Dimension* bound : {&maxX, &maxY, &maxZ, &minX, &minY, &minZ})
        bound->ToUnit(displayUnit);
}

int CdlgProgramZero3A::ShowModal(std::shared_ptr<CJob> job)
{
    // Each axis counts as typed unless the job supplies another code.
    int anchors[3] = {kZeroExplicit, kZeroExplicit, kZeroExplicit};
    job->GetProgramZeroAnchors(anchors[0], anchors[1], anchors[2]);
    return ShowModalFor(job->GetProgramZero(), anchors);
}

// Can be called repeatedly: marks from an earlier showing are cleared first. The coordinates come
// from `zeroMM` alone; the anchors only choose which button and mark to highlight, so a stored
// point is shown as it is even if the stock box would now give another.
int CdlgProgramZero3A::ShowModalFor(const Point& zeroMM, const int anchors[3])
{
    ResetZButtons();
    ClearXYMarks();
    anchorX = anchors[0];
    anchorY = anchors[1];
    anchorZ = anchors[2];
    x = Dimension(1, zeroMM.x);
    y = Dimension(1, zeroMM.y);
    z = Dimension(1, zeroMM.z);
    for (Dimension* value : {&x, &y, &z})
        value->ToUnit(displayUnit);
    TransferDataToWindow();
    // An explicit height has no button, so nothing is coloured.
    if (wxBitmapButton* button = GetZButton(anchorZ))
        button->SetForegroundColour(kPressedZ);
    // A negative index means that the two codes together match none of the places, and no mark is
    // set.
    const int index = XYPositionOfCodes(anchorX, anchorY);
    if (index >= 0)
        positions[index].marked = true;
    return wxDialog::ShowModal();
}

// Asks for unit 1, so the result is in millimetres whatever unit the dialog works in.
Point CdlgProgramZero3A::GetZeroPoint() const { return Point(x.GetValue(1), y.GetValue(1), z.GetValue(1)); }

void CdlgProgramZero3A::GetAnchors(int& ax, int& ay, int& az) const
{
    ax = anchorX;
    ay = anchorY;
    az = anchorZ;
}

wxBitmapButton* CdlgProgramZero3A::GetZButton(int code) const
{
    // The top of the stock is its largest Z and the bottom its smallest. Codes outside the three
    // give null, which callers have to check.
    switch (code) {
    case kZeroAtMaximum:
        return topButton;
    case kZeroAtMiddle:
        return middleButton;
    case kZeroAtMinimum:
        return bottomButton;
    default:
        return nullptr;
    }
}

void CdlgProgramZero3A::ShowFields(std::initializer_list<wxTextCtrl*> fields)
{
    // The validators write what the bound members hold, so the new coordinate has to be assigned
    // before this call.
    for (wxTextCtrl* field : fields)
        if (wxValidator* validator = field->GetValidator())
            validator->TransferToWindow();
}

void CdlgProgramZero3A::RefreshPanel()
{
    // Refresh only marks the panel as outdated; Update makes it paint at once.
    panel->Refresh(true);
    panel->Update();
}

// The index has to be a valid place, as it is used unchecked for `positions`; OnPanelLeftDown
// filters out misses. Z is left alone, and repainting is up to the caller.
void CdlgProgramZero3A::SelectXYPosition(int index)
{
    const XYPlace& place = GetXYPlace(index);
    // Both bounds are read in the display unit, and the result is labelled with that same unit.
    x = Dimension(displayUnit, AnchoredValue(place.xCode, minX.GetValue(displayUnit), maxX.GetValue(displayUnit)));
    y = Dimension(displayUnit, AnchoredValue(place.yCode, minY.GetValue(displayUnit), maxY.GetValue(displayUnit)));
    ShowFields({xField, yField});
    ClearXYMarks();
    positions[index].marked = true;
    anchorX = place.xCode;
    anchorY = place.yCode;
}

void CdlgProgramZero3A::SetZFrom(int code, wxBitmapButton* button)
{
    ResetZButtons();
    z = Dimension(displayUnit, AnchoredValue(code, minZ.GetValue(displayUnit), maxZ.GetValue(displayUnit)));
    ShowFields({zField});
    ResetZButtons();
    // Coloured only after all three buttons were reset, so one at most stands out.
    button->SetForegroundColour(kPressedZ);
    anchorZ = code;
}

void CdlgProgramZero3A::OnTopOfStock(wxCommandEvent&) { SetZFrom(kZeroAtMaximum, topButton); }
void CdlgProgramZero3A::OnMiddleOfStock(wxCommandEvent&) { SetZFrom(kZeroAtMiddle, middleButton); }
void CdlgProgramZero3A::OnBottomOfStock(wxCommandEvent&) { SetZFrom(kZeroAtMinimum, bottomButton); }

void CdlgProgramZero3A::ResetZButtons()
{
    // `defaultColour` is an unset wxColour, which gives the button its default foreground back.
    for (wxBitmapButton* button : {topButton, middleButton, bottomButton})
        button->SetForegroundColour(defaultColour);
}

void CdlgProgramZero3A::ClearXYMarks()
{
    for (XYPosition& position : positions)
        position.marked = false;
}

// The picture is drawn first and the marks over it.
void CdlgProgramZero3A::OnPanelPaint(wxPaintEvent&)
{
    // Bound on the panel alone, so the panel is the window being painted.
    wxPaintDC dc(panel);
    const wxSize client = panel->GetClientSize();
    if (picture.IsOk() && picture.GetWidth() > 0 && picture.GetHeight() > 0) {
        const wxBitmap bitmap(picture);
        // Centres the picture: with a client width of 200 and a picture 160 wide it starts at 20.
        // A picture 240 wide starts at -20 and is cut equally on both sides.
        dc.DrawBitmap(bitmap, (client.x - bitmap.GetWidth()) / 2, (client.y - bitmap.GetHeight()) / 2, false);
    }
    // Marks need both images. Without them clicks still select a place, since hits are tested
    // against `positions`.
    if (!marked.IsOk() || !unmarked.IsOk())
        return;
    const wxBitmap on(marked);
    const wxBitmap off(unmarked);
    for (const XYPosition& position : positions)
        dc.DrawBitmap(position.marked ? on : off, position.x, position.y, false);
}

void CdlgProgramZero3A::OnPanelLeftDown(wxMouseEvent& event)
{
    // Mouse coordinates are relative to the panel, as are those of the marks, so they compare
    // directly.
    const wxPoint at = event.GetPosition();
    const int index = HitXYPosition(positions, at.x, at.y);
    if (index < 0)
        return;
    SelectXYPosition(index);
    RefreshPanel();
}

void CdlgProgramZero3A::OnXYKeyDown(wxKeyEvent& event)
{
    // Lets the key go on to the text control; without this nothing could be typed. Listening to
    // keys rather than text changes also means that a coordinate written by the dialog itself does
    // not cancel its anchor.
    event.Skip();
    if (KeyKeepsAnchors(event.GetKeyCode()))
        return;
    ClearXYMarks();
    // Both axes become explicit even if only one was edited, because a mark stands for an X and Y
    // pair.
    anchorX = anchorY = kZeroExplicit;
    RefreshPanel();
}

void CdlgProgramZero3A::OnZKeyDown(wxKeyEvent& event)
{
    event.Skip();
    if (KeyKeepsAnchors(event.GetKeyCode()))
        return;
    // Only the height loses its anchor; the marks in the plane stay valid, so the panel needs no
    // repaint.
    anchorZ = kZeroExplicit;
    ResetZButtons();
}

void CdlgProgramZero3A::OnSetToGeometryZero(wxCommandEvent&)
{
    // The result is not looked at, since all three coordinates become zero whatever the fields
    // held.
    TransferDataFromWindow();
    for (Dimension* value : {&x, &y, &z})
        value->SetValue(0);
    TransferDataToWindow();
    ClearXYMarks();
    ResetZButtons();
    // Zero here means the origin of the geometry, not a place on the stock, so the codes are
    // explicit even if a stock corner lies at the origin.
    anchorX = anchorY = anchorZ = kZeroExplicit;
    RefreshPanel();
}

void CdlgProgramZero3A::OnOK(wxCommandEvent&)
{
    // Validation covers the fields before anything is copied, and a failure in either step keeps
    // the dialog open.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // A program zero the job would refuse to calculate is refused here, naming its axis.
    const bool mm = displayUnit == 1;
    // Checked in the order X, Y, Z, stopping at the first refusal, so the user gets one message at
    // a time.
    for (const auto& [value, field, name] : {std::tuple{&x, xField, "X"}, std::tuple{&y, yField, "Y"},
                                             std::tuple{&z, zField, "Z"}})
        if (const auto problem = DimensionRangeMessage(value->GetMM(), mm, -kMaxSetupPositionMM, kMaxSetupPositionMM,
                                                       -kMaxSetupPositionInch, kMaxSetupPositionInch,
                                                       Tr(name))) {
            ShowRefusedField(*problem, field);
            return;
        }
    EndModal(wxID_OK);
}

// Picks may already have changed coordinates and anchors, and they are not put back; the caller
// goes by the result code.
void CdlgProgramZero3A::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
