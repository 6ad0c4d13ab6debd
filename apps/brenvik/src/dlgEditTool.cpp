/*
 * Edits one cutting tool in a modal dialog, working on member values and writing them to the tool
 * after OK has accepted them. Edit drives the sequence: LoadTool fills the members,
 * TransferDataToWindow shows them, the modal loop runs, and StoreTool writes them back. Text and
 * members meet in the fields' validators, and a field whose text cannot be read is remembered so
 * that a later refresh leaves it alone. Leaving the shaft, flute length or taper field runs a rule
 * that fits flank and shaft to each other. Meanwhile a timer shows or hides the paste button by
 * what the clipboard offers.
 */
#include "dlgEditTool.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <string>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "CalculatorPaste.h"
#include "DimensionValidator.h"
#include "TypedNumberValidator.h"
#include "TrText.h"
#include "bv/str.h"
#include "camlib/ToolChecks.h"
#include "camlib/ToolLimits.h"
#include "commands/FieldLimits.h"
#include "gui/RangeChecks.h"
#include "gui/RangeMessages.h"
#include "gui/FieldWidth.h"
#include "gui/TypedNumber.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Tool.h"
#include "camlib/cl_cutter.h"

namespace {

enum {
    // Numbered from above wxID_HIGHEST so that these ids stay clear of the toolkit's stock ones,
    // such as the wxID_OK used beside them in the event table.
    ID_BALL = wxID_HIGHEST + 1,
    ID_ENDMILL,
    ID_BULLMILL,
    ID_USE_INCH,
    ID_USE_MM,
    ID_PASTE_TOOL,
    ID_SHAFT_DIAMETER,
    ID_FLUTE_LENGTH,
    ID_TAPER_ANGLE,
    ID_CLIPBOARD_TIMER,
};

// Blocks until the user dismisses the box, so a caller moves the focus to the faulty field after
// this returns, not before.
void ShowToolError(const wxString& message)
{
    wxMessageBox(message, wxGetTranslation("Error"), wxOK | wxCENTRE, nullptr);
}

// A length field held to what the tool library keeps: text that is no length,
// and a length beyond the library's, are refused naming the field's range.
CDimensionValidator ToolLengthHeldTo(CDimensionValidator validator, double maxMM)
{
    validator.SetRangeMM(0, maxMM);
    return validator;
}

// A length of the tool's shape held to the one range a job file keeps it
// to, in the unit the field shows.
CDimensionValidator ToolLengthHeldTo(CDimensionValidator validator, const ToolLengthLimits& limits)
{
    // The inch bounds are passed in their own right instead of being converted from the millimetre
    // ones, so the two pairs need not be exact conversions of each other.
    validator.SetRange(limits.minMM, limits.maxMM, limits.minInch, limits.maxInch);
    return validator;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CdlgEditTool, wxDialog);

wxBEGIN_EVENT_TABLE(CdlgEditTool, wxDialog)
    EVT_TIMER(ID_CLIPBOARD_TIMER, CdlgEditTool::OnClipboardTimer)
    EVT_BUTTON(ID_BALL, CdlgEditTool::OnBall)
    EVT_BUTTON(ID_ENDMILL, CdlgEditTool::OnEndmill)
    EVT_BUTTON(ID_BULLMILL, CdlgEditTool::OnBullmill)
    EVT_BUTTON(ID_USE_INCH, CdlgEditTool::OnUseInch)
    EVT_BUTTON(ID_USE_MM, CdlgEditTool::OnUseMM)
    EVT_BUTTON(ID_PASTE_TOOL, CdlgEditTool::OnPasteTool)
    EVT_UPDATE_UI(ID_SHAFT_DIAMETER, CdlgEditTool::OnShaftDiameterUpdate)
    EVT_UPDATE_UI(ID_FLUTE_LENGTH, CdlgEditTool::OnFluteLengthUpdate)
    EVT_UPDATE_UI(ID_TAPER_ANGLE, CdlgEditTool::OnTaperAngleUpdate)
    EVT_BUTTON(wxID_OK, CdlgEditTool::OnOK)
wxEND_EVENT_TABLE()

CdlgEditTool::CdlgEditTool() : clipboardTimer(this, ID_CLIPBOARD_TIMER) {}

// The timer is given this dialog as owner and the id the event table listens for, so its ticks
// arrive in OnClipboardTimer. It does not run until Edit starts it.
CdlgEditTool::CdlgEditTool(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
    : clipboardTimer(this, ID_CLIPBOARD_TIMER)
{
    Create(parent, id, caption, pos, size, style);
}

bool CdlgEditTool::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    // The fields are children of the static boxes, not of the dialog itself, so validation has to
    // descend through the child windows to reach them. Blocking events keeps the buttons' commands
    // from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY | wxWS_EX_BLOCK_EVENTS);
    // The size is scaled through the parent, since this dialog has no window of its own yet. With
    // no parent it is used unscaled.
    wxDialog::Create(parent, id, caption, pos, parent ? parent->FromDIP(size) : size, style);
    CreateControls();
    // Fitting needs the finished sizer, so it follows CreateControls. The fitted size replaces the
    // requested one, and the size hints make it the minimum.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CdlgEditTool::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    main->Add(row, 0, wxALL | wxEXPAND, 5);

    auto* typeBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Tool Type"));
    // Controls laid out by a static box sizer are created as children of its box, which is why the
    // box is passed as parent below.
    wxStaticBox* typeParent = typeBox->GetStaticBox();
    picture = new wxStaticBitmap(typeParent, wxID_STATIC, wxNullBitmap, wxDefaultPosition, FromDIP(wxSize(40, 45)));
    typeBox->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    typeName = new wxStaticText(typeParent, wxID_STATIC, _("Static text"));
    typeBox->Add(typeName, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    for (auto [id, label] : {std::pair{ID_BALL, "Ball"}, {ID_ENDMILL, "Endmill"}, {ID_BULLMILL, "Bullmill"}})
        typeBox->Add(new wxButton(typeParent, id, wxGetTranslation(label)), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    typeBox->AddSpacer(10);
    for (auto [id, label] : {std::pair{ID_USE_INCH, "Use Inch"}, {ID_USE_MM, "Use MM"}})
        typeBox->Add(new wxButton(typeParent, id, wxGetTranslation(label)), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    pasteButton = new wxButton(typeParent, ID_PASTE_TOOL, _("Paste Tool"));
    pasteButton->SetToolTip(_("Paste from GWizard"));
    typeBox->Add(pasteButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    row->Add(typeBox, 0, wxALL | wxEXPAND, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    row->Add(right, 0, wxALL, 5);
    const wxSize fieldSize(FromDIP(80), -1);
    // Builds one labelled row and returns its text field. The control clones the validator it is
    // given, so callers may pass a temporary; the clone still points at the dialog's member, which
    // must therefore outlive the control.
    auto addField = [&](wxStaticBoxSizer* box, wxFlexGridSizer* grid, const char* label, wxWindowID id,
                        const wxValidator& validator, wxStaticText** labelOut = nullptr) {
        auto* text = new wxStaticText(box->GetStaticBox(), wxID_STATIC, wxGetTranslation(label));
        // Named by its label, so that scripts and accessibility tools can find it.
        auto* field =
            new wxTextCtrl(box->GetStaticBox(), id, wxEmptyString, wxDefaultPosition, fieldSize, 0, validator, label);
        WidenFieldFor(field, WidestLengthTexts());
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        if (labelOut)
            *labelOut = text;
        // Both transfer methods walk this list, so a field created without being added here would
        // be neither read nor refreshed by them.
        fields.push_back(field);
        return field;
    };

    auto* dims = new wxStaticBoxSizer(wxVERTICAL, this, _("Dimensions"));
    auto* dimsGrid = new wxFlexGridSizer(2);
    dims->Add(dimsGrid, 0, wxALL, 3);
    const auto length = [](CDimensionValidator validator) { return ToolLengthHeldTo(validator, kMaxToolLengthMM); };
    // The shape's lengths as the library's editor and a job file take them:
    // a tool this editor makes is the tool a job reopens. A diameter and the
    // flutes must be more than zero; the others may be left at zero.
    const struct {
        // The address of the member pointer, so that the loop below can store the control it
        // creates where the rules and checks look for it.
        wxTextCtrl** field;
        const char* label;
        wxWindowID id;
        Dimension* value;
        bool aboveZero;
        const ToolLengthLimits& limits;
    } shapeFields[] = {
        {&overallLengthField, "Overall Length", wxID_ANY, &overallLength, false, kToolOverallLengthLimits},
        {&shaftDiameterField, "Shaft Diameter", ID_SHAFT_DIAMETER, &shaftDiameter, false, kToolShaftLimits},
        {&fluteDiameterField, "Flute Diameter", wxID_ANY, &fluteDiameter, true, kToolDiameterLimits},
        {&fluteLengthField, "Flute Length", ID_FLUTE_LENGTH, &fluteLength, true, kToolFluteLengthLimits},
    };
    for (const auto& f : shapeFields) {
        const wxString name = wxGetTranslation(f.label);
        *f.field = addField(dims, dimsGrid, f.label, f.id,
                            ToolLengthHeldTo(f.aboveZero ? MakePositiveDimValidator(f.value, name)
                                                         : MakePositiveOrZeroDimValidator(f.value, name),
                                             f.limits));
    }
    // The field is held to the general ceiling alone. The true limit, half the flute diameter,
    // moves as the user types, so ShapeInRange checks it on OK.
    cornerRadiusField =
        addField(dims, dimsGrid, "Corner Radius", wxID_ANY,
                 length(MakePositiveOrZeroDimValidator(&cornerRadius, _("Corner Radius"))), &cornerRadiusLabel);
    taperAngleField = addField(dims, dimsGrid, "Taper Angle", ID_TAPER_ANGLE,
                               CTypedNumberValidator(&taperAngle, 3, kToolTaperRange.min, kToolTaperRange.max, _("Taper Angle")));
    addField(dims, dimsGrid, "Tool Number", wxID_ANY,
             CTypedNumberValidator(&toolNumber, kMinToolNumber, kMaxToolNumber, _("Tool Number")));
    // The speed an operation takes; OK then holds it to the machine's.
    spindleSpeedField = addField(dims, dimsGrid, "Spindle Speed (RPM)", wxID_ANY,
                                 CTypedNumberValidator(&spindleSpeed, kMinRPM, kMaxRPM, _("Spindle Speed (RPM)")));
    right->Add(dims, 0, wxALL | wxEXPAND, 3);

    auto* feeds = new wxStaticBoxSizer(wxVERTICAL, this, _("Default Toolpath Settings"));
    auto* feedsGrid = new wxFlexGridSizer(2);
    feeds->Add(feedsGrid, 0, wxALL, 3);
    // The rates and the depth an operation takes from the tool: the fields
    // hold them to what any tool can have, OK to the range the tool's
    // automatic flag gives them (HeldProblemField). A plunge of 0 is fed at
    // the feed rate.
    feedrateField = addField(feeds, feedsGrid, "Feedrate", wxID_ANY,
                             ToolLengthHeldTo(MakePositiveDimValidator(&feedrate, _("Feedrate")), kToolFeedLimits));
    plungerateField = addField(
        feeds, feedsGrid, "Plunge Rate", wxID_ANY,
        ToolLengthHeldTo(MakePositiveOrZeroDimValidator(&plungerate, _("Plunge Rate")), kToolPlungeLimits));
    // The stepover keeps this wide range for as long as the dialog lives: with the automatic flag
    // off its limits are a share of the flute diameter, which HeldValuesInRange works out on OK.
    addField(feeds, feedsGrid, "Stepover", wxID_ANY,
             ToolLengthHeldTo(MakePositiveDimValidator(&stepover, _("Stepover")), kAutomaticToolStepLimits));
    depthPerPassField = addField(
        feeds, feedsGrid, "Depth per Pass", wxID_ANY,
        ToolLengthHeldTo(MakePositiveDimValidator(&depthPerPass, _("Depth per Pass")), kToolDepthPerPassLimits));
    right->Add(feeds, 0, wxALL | wxEXPAND, 3);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    main->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(main);
    // First contents for the picture and its caption, in place before Create measures the layout.
    // LoadTool replaces them through one of the Select methods.
    ShowPicture("tool_ballmill.png", _("Static text"));
}

// Returns true when the user confirmed, and the tool is changed in that case alone. A null tool
// gives false without showing anything.
bool CdlgEditTool::Edit(std::shared_ptr<CTool> tool, bool clearValues)
{
    if (!tool)
        return false;
    LoadTool(*tool, clearValues);
    TransferDataToWindow();
    // Checked once by hand so that the button is right when the dialog appears, instead of after
    // the first timer tick.
    UpdatePasteButton();
    clipboardTimer.Start(kClipboardPollMs);
    const bool confirmed = ShowModal() == wxID_OK;
    // Stopped as soon as the modal loop ends, so the clipboard is not polled while the dialog is
    // hidden.
    clipboardTimer.Stop();
    if (confirmed)
        StoreTool(*tool);
    return confirmed;
}

void CdlgEditTool::LoadTool(const CTool& tool, bool clearValues)
{
    // Forgets where the focus was when the dialog was last up. A flag left true would make the
    // first update event look like the user leaving that field and run its rule on the newly
    // loaded tool.
    taperHadFocus = fluteLengthHadFocus = shaftHadFocus = false;
    const int unit = tool.GetUnits();
    // The shape's lengths come as bare numbers and get the tool's unit here, while the rates and
    // steps below are taken over without one being added.
    overallLength = Dimension(unit, tool.GetOverallLength());
    shaftDiameter = Dimension(unit, tool.GetShaftDiameter());
    fluteDiameter = Dimension(unit, tool.GetDiameter());
    fluteLength = Dimension(unit, tool.GetFluteLength());
    cornerRadius = Dimension(unit, tool.GetCornerRadius());
    taperAngle = tool.GetTaperAngle();
    // A negative stored speed becomes 0, which OnOK refuses, so the user has to enter a real one
    // before the tool can be confirmed.
    spindleSpeed = std::max(tool.GetRPM(), 0);
    toolNumber = tool.GetToolNumber();
    feedrate = tool.GetFeedrate();
    plungerate = tool.GetPlungerate();
    stepover = tool.GetStepover();
    depthPerPass = tool.GetDepthPerPass();
    automatic = tool.GetAutomaticParameters();
    // Picks its ranges by the automatic flag, so it has to come after the line that loads the
    // flag.
    HoldCuttingFields();
    // Comes after the corner radius is loaded, because SelectEndMill sets it to 0. A tool that is
    // neither ball nor bull is shown as an end mill.
    if (tool.IsBall())
        SelectBallMill();
    else if (tool.IsBull())
        SelectBullMill();
    else
        SelectEndMill();
    // Clears the flute diameter and the cutting data for the user to fill in; the remaining
    // lengths, the taper, the tool number and the speed stay as loaded.
    if (clearValues)
        for (Dimension* value : {&fluteDiameter, &feedrate, &plungerate, &stepover, &depthPerPass})
            value->SetValue(0);
}

void CdlgEditTool::StoreTool(CTool& tool) const
{
    const int number = toolNumber;
    const int unit = fluteDiameter.GetUnit();
    // Only a bull mill keeps the radius from its field. An end mill gets 0 and a ball mill half
    // its flute diameter, so a 6 mm ball is stored with a corner of 3 mm.
    Dimension corner = cornerRadius;
    if (toolType == kEndMill)
        corner = Dimension(unit, 0);
    else if (toolType == kBallMill)
        corner = fluteDiameter / 2;
    tool.SetUnits(unit);
    tool.SetOverallLength(overallLength.GetValue(unit));
    tool.SetShaftDiameter(shaftDiameter.GetValue(unit));
    tool.SetDiameter(fluteDiameter.GetValue(unit));
    tool.SetFluteLength(fluteLength.GetValue(unit));
    tool.SetCornerRadius(corner.GetValue(unit));
    tool.SetToolNumber(number);
    // The rates and steps are handed over as they stand, without conversion to the shape's unit.
    tool.SetFeedrate(feedrate);
    tool.SetPlungerate(plungerate);
    tool.SetStepover(stepover);
    tool.SetDepthPerPass(depthPerPass);
    tool.SetTaperAngle(taperAngle);
    tool.SetRPM(spindleSpeed);
}

// Reads all fields even after one has failed, so one bad text does not keep the others' values
// from the members. The failures are collected afresh on each call, and the result is false if
// there are any.
bool CdlgEditTool::TransferDataFromWindow()
{
    unread.clear();
    for (wxTextCtrl* field : fields)
        if (wxValidator* validator = field->GetValidator(); validator && !validator->TransferFromWindow())
            unread.insert(field);
    return unread.empty();
}

// Skips the fields that the last read could not take, so a half-typed text is not overwritten when
// a rule or a unit change refreshes the rest.
bool CdlgEditTool::TransferDataToWindow()
{
    for (wxTextCtrl* field : fields)
        if (wxValidator* validator = field->GetValidator(); validator && !unread.count(field))
            validator->TransferToWindow();
    return true;
}

// When the image cannot be loaded the previous picture stays, but the caption still changes.
void CdlgEditTool::ShowPicture(const char* name, const wxString& text)
{
    const wxImage image = LoadImage(name);
    if (image.IsOk())
        picture->SetBitmap(wxBitmap(image));
    typeName->SetLabel(text);
}

void CdlgEditTool::SelectEndMill()
{
    cornerRadiusLabel->Enable(false);
    cornerRadiusField->Enable(false);
    toolType = kEndMill;
    cornerRadius.SetValue(0);
    // Refreshes this one field instead of all of them, so text typed elsewhere that has not been
    // read yet is not replaced by old values.
    cornerRadiusField->GetValidator()->TransferToWindow();
    ShowPicture("tool_endmill.png", _("Endmill"));
}

// The radius is left as it is: coming from an end mill it stands at 0 until the user types one.
void CdlgEditTool::SelectBullMill()
{
    cornerRadiusLabel->Enable(true);
    cornerRadiusField->Enable(true);
    toolType = kBullMill;
    ShowPicture("tool_bullmill.png", _("Bullmill"));
}

// The disabled radius field may go on showing an older number. It has no effect, since the flank
// calculations and StoreTool take half the flute diameter for a ball mill.
void CdlgEditTool::SelectBallMill()
{
    cornerRadiusLabel->Enable(false);
    cornerRadiusField->Enable(false);
    toolType = kBallMill;
    ShowPicture("tool_ballmill.png", _("Ballmill"));
}

void CdlgEditTool::UseUnit(int unit)
{
    TransferDataFromWindow();
    for (Dimension* value : {&overallLength, &shaftDiameter, &fluteDiameter, &fluteLength, &cornerRadius, &feedrate,
                             &plungerate, &stepover, &depthPerPass})
        if (value->IsSet())
            value->ToUnit(unit);
    TransferDataToWindow();
}

// The radius of the tool's flank at a height along the flutes. The height must be in the flute
// diameter's unit, and the result is in that unit too; the corner radius is converted to match.
double CdlgEditTool::FlankRadiusAt(double height) const
{
    const int unit = fluteDiameter.GetUnit();
    const double radius = fluteDiameter.GetValue() / 2;
    const double corner = toolType == kBallMill ? radius : cornerRadius.GetValue(unit);
    return bv::TaperRadiusAtHeight(corner, radius, taperAngle, height);
}

// The reverse of FlankRadiusAt: the height at which the flank reaches the given radius, with both
// in the flute diameter's unit.
double CdlgEditTool::FlankHeightAt(double flankRadius) const
{
    const int unit = fluteDiameter.GetUnit();
    const double radius = fluteDiameter.GetValue() / 2;
    const double corner = toolType == kBallMill ? radius : cornerRadius.GetValue(unit);
    return bv::TaperHeightAtRadius(corner, radius, taperAngle, flankRadius);
}

// Keeps the shaft and shortens the flutes when a taper would make the flank wider than the shaft.
// With a 6 mm shaft and a flank radius of 4 mm at the flutes' end, the flute length becomes the
// height where the radius is 3 mm.
void CdlgEditTool::ApplyTaperAngleRule()
{
    TransferDataFromWindow();
    const int unit = fluteDiameter.GetUnit();
    const double length = fluteLength.GetValue(unit);
    if (length <= 0)
        return;
    const double shaftRadius = shaftDiameter.GetValue(unit) / 2;
    if (taperAngle > 0 && FlankRadiusAt(length) > shaftRadius) {
        fluteLength = Dimension(unit, FlankHeightAt(shaftRadius));
        TransferDataToWindow();
    }
}

// Keeps the flute length and widens the shaft instead: a flank radius of 4 mm at the flutes' end
// turns a 6 mm shaft into one of 8 mm. A shaft that is already wide enough is not touched.
void CdlgEditTool::ApplyFluteLengthRule()
{
    TransferDataFromWindow();
    const int unit = fluteDiameter.GetUnit();
    const double flank = FlankRadiusAt(fluteLength.GetValue(unit));
    if (flank > shaftDiameter.GetValue(unit) / 2) {
        shaftDiameter = Dimension(unit, 2 * flank);
        TransferDataToWindow();
    }
}

// Takes a shaft of 0 as not given and fills in the flank's diameter. On a tapered tool a shaft
// wider than the flank lengthens the flutes until the flank reaches it; a narrower shaft is kept
// as typed.
void CdlgEditTool::ApplyShaftDiameterRule()
{
    TransferDataFromWindow();
    const int unit = fluteDiameter.GetUnit();
    const double length = fluteLength.GetValue(unit);
    if (length <= 0)
        return;
    const double shaftRadius = shaftDiameter.GetValue(unit) / 2;
    const double flank = FlankRadiusAt(length);
    if (shaftRadius == 0) {
        shaftDiameter = Dimension(unit, 2 * flank);
    } else if (shaftRadius > flank && taperAngle > 0) {
        fluteLength = Dimension(unit, FlankHeightAt(shaftRadius));
    }
    TransferDataToWindow();
}

// Runs the rule once when the field loses the focus. Update events come again and again in idle
// time, so the last seen state is compared with the present one, and only the step from focused to
// not focused counts.
template <class Rule>
void CdlgEditTool::FollowFocus(wxTextCtrl* field, bool& hadFocus, Rule rule)
{
    const bool focused = wxWindow::FindFocus() == field;
    const bool left = hadFocus && !focused;
    // Saved before the rule runs, so that an update event arriving during the rule does not see
    // the same loss of focus again.
    hadFocus = focused;
    if (left)
        (this->*rule)();
}

void CdlgEditTool::OnShaftDiameterUpdate(wxUpdateUIEvent&)
{
    FollowFocus(shaftDiameterField, shaftHadFocus, &CdlgEditTool::ApplyShaftDiameterRule);
}

void CdlgEditTool::OnFluteLengthUpdate(wxUpdateUIEvent&)
{
    FollowFocus(fluteLengthField, fluteLengthHadFocus, &CdlgEditTool::ApplyFluteLengthRule);
}

void CdlgEditTool::OnTaperAngleUpdate(wxUpdateUIEvent&)
{
    FollowFocus(taperAngleField, taperHadFocus, &CdlgEditTool::ApplyTaperAngleRule);
}

void CdlgEditTool::UpdatePasteButton()
{
    // A clipboard read runs the event loop while it waits for the selection owner,
    // and the timer may fire again inside it.
    if (polling)
        return;
    polling = true;
    // The paste is tried on a throwaway tool, just to learn whether the clipboard holds something
    // usable; the dialog's values are not touched.
    CTool scratch;
    const bool offered = PasteFromCalculator(scratch);
    // The layout is redone only when the button's visibility changes, not on each tick of the
    // timer.
    if (pasteButton->IsShown() != offered) {
        pasteButton->Show(offered);
        Layout();
    }
    polling = false;
}

void CdlgEditTool::OnClipboardTimer(wxTimerEvent&) { UpdatePasteButton(); }

void CdlgEditTool::OnPasteTool(wxCommandEvent&)
{
    // The clipboard is read again, since it may have changed after the poll that showed the
    // button. If it offers nothing now, the dialog stays as it is.
    CTool scratch;
    if (!PasteFromCalculator(scratch))
        return;
    // What the user typed into the fields the paste does not set is kept.
    TransferDataFromWindow();
    const int unit = scratch.GetUnits();
    fluteLength = Dimension(unit, scratch.GetFluteLength());
    fluteDiameter = Dimension(unit, scratch.GetDiameter());
    // Any pasted tool that is not a ball is taken as an end mill with a corner of 0. A ball of 10
    // mm gets a corner of 5 mm.
    if (scratch.IsBall()) {
        cornerRadius = fluteDiameter / 2;
        SelectBallMill();
    } else {
        cornerRadius = Dimension(unit, 0);
        SelectEndMill();
    }
    feedrate = scratch.GetFeedrate();
    plungerate = scratch.GetPlungerate();
    stepover = scratch.GetStepover();
    depthPerPass = scratch.GetDepthPerPass();
    // The paste takes no taper from the clipboard tool, so an angle left from the tool edited
    // before is cleared.
    taperAngle = 0;
    spindleSpeed = std::max(scratch.GetRPM(), 0);
    TransferDataToWindow();
}

void CdlgEditTool::OnBall(wxCommandEvent&) { SelectBallMill(); }
void CdlgEditTool::OnEndmill(wxCommandEvent&) { SelectEndMill(); }
void CdlgEditTool::OnBullmill(wxCommandEvent&) { SelectBullMill(); }
void CdlgEditTool::OnUseInch(wxCommandEvent&) { UseUnit(Dimension::kInch); }
void CdlgEditTool::OnUseMM(wxCommandEvent&) { UseUnit(Dimension::kMM); }

// Selects the whole text, so the user's next keystroke replaces the refused value.
void CdlgEditTool::SendBackTo(wxTextCtrl* field)
{
    field->SetFocus();
    field->SelectAll();
}

// Checks from the single field up to the whole tool and stops at the first failure, so one message
// is shown at a time. The event is not skipped, which keeps the toolkit's own OK handling from
// closing the dialog; EndModal at the end is the way out with wxID_OK.
void CdlgEditTool::OnOK(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (fluteLength.GetValue() <= 0) {
        ShowToolError(_("Flute length must be  > 0"));
        SendBackTo(fluteLengthField);
        return;
    }
    // Fetched on each OK, so the limits are those of the machine that is current at that moment.
    const MachineDefinition machine = GetController().GetCurrentMachine();
    const int maxRPM = machine.maxRPM;
    if (spindleSpeed > maxRPM) {
        ShowToolError(_("RPM must be < ") + wxString::Format("%d", maxRPM));
        SendBackTo(spindleSpeedField);
        return;
    }
    if (spindleSpeed == 0) {
        ShowToolError(_("RPM must be greater than 0"));
        SendBackTo(spindleSpeedField);
        return;
    }
    // The machine's limit is in millimetres; the comparison below is between Dimensions, so a
    // diameter entered in inches can be set against it directly.
    const Dimension limit = Dimension::FromMM(machine.maxToolDiameter);
    const wxString limitText = wxString::FromUTF8(limit.ToString(3, true));
    for (auto [value, field, message] :
         {std::tuple{&shaftDiameter, shaftDiameterField, "Shaft diameter must be < "},
          std::tuple{&fluteDiameter, fluteDiameterField, "Flute diameter must be < "}}) {
        if (*value > limit) {
            ShowToolError(wxGetTranslation(message) + limitText);
            // Puts the limit into the field as a suggestion: a 25 mm shaft on a machine that takes
            // 20 mm is replaced by the limit's text. The member keeps the refused value until the
            // next OK reads the field again.
            field->ChangeValue(InUserDecimals(limitText.ToStdWstring()));
            SendBackTo(field);
            return;
        }
    }
    // The shape goes first, because the stepover's limits in the second check are worked out from
    // the flute diameter.
    if (ShapeInRange() && HeldValuesInRange())
        EndModal(wxID_OK);
}

// The cutting data in the unit of the tool as it is stored: what an operation
// takes from the tool while its automatic flag is off (the stepover a share
// of its diameter, as the library's editor takes it), only what any tool can
// have while it is on. Refused by the range check both tool editors use.
bool CdlgEditTool::HeldValuesInRange()
{
    const bool mm = fluteDiameter.GetUnit() == Dimension::kMM;
    const double diameterMM = fluteDiameter.GetMM();
    // Both units are derived from the one diameter in millimetres. For a 10 mm flute, a bound of
    // 40 percent would come to 4 mm, or about 0.157 inch.
    const ToolLengthLimits stepoverLimits{diameterMM * kToolStepoverPercentRange.min / 100.0,
                                          diameterMM * kToolStepoverPercentRange.max / 100.0,
                                          diameterMM * kToolStepoverPercentRange.min / 100.0 / 25.4,
                                          diameterMM * kToolStepoverPercentRange.max / 100.0 / 25.4};
    // The label serves twice, as the name in the message and as the window name by which the loop
    // finds the field. It must match the untranslated label given to addField in CreateControls.
    const struct {
        const Dimension& value;
        const char* label;
        const ToolLengthLimits& limits;
    } held[] = {{feedrate, "Feedrate", automatic ? kAutomaticToolRateLimits : kToolFeedLimits},
                {plungerate, "Plunge Rate", automatic ? kAutomaticToolRateLimits : kToolPlungeLimits},
                {stepover, "Stepover", automatic ? kAutomaticToolStepLimits : stepoverLimits},
                {depthPerPass, "Depth per Pass", automatic ? kAutomaticToolStepLimits : kToolDepthPerPassLimits}};
    for (const auto& h : held)
        if (!CheckDimensionRange(dynamic_cast<wxTextCtrl*>(FindWindowByName(h.label, this)), h.value.GetMM(), mm,
                                 h.limits.minMM, h.limits.maxMM, h.limits.minInch, h.limits.maxInch, Tr(h.label)))
            return false;
    return true;
}

// Sets the feedrate, plunge rate and depth fields to the range that goes with the loaded tool's
// automatic flag. The controls outlive a single Edit, so a range set for an earlier tool has to be
// replaced here.
void CdlgEditTool::HoldCuttingFields()
{
    const struct {
        wxTextCtrl* field;
        const ToolLengthLimits& limits;
    } held[] = {{feedrateField, automatic ? kAutomaticToolRateLimits : kToolFeedLimits},
                {plungerateField, automatic ? kAutomaticToolRateLimits : kToolPlungeLimits},
                {depthPerPassField, automatic ? kAutomaticToolStepLimits : kToolDepthPerPassLimits}};
    // The range is set on the validator the control owns, a clone of the one passed in
    // CreateControls; changing that original would have no effect on the field.
    for (const auto& h : held)
        if (auto* validator = dynamic_cast<CDimensionValidator*>(h.field->GetValidator()))
            validator->SetRange(h.limits.minMM, h.limits.maxMM, h.limits.minInch, h.limits.maxInch);
}

bool CdlgEditTool::ShapeInRange()
{
    const bool mm = fluteDiameter.GetUnit() == Dimension::kMM;
    // A ball's and an end mill's corner is made on storing.
    const double radiusMM = fluteDiameter.GetMM() / 2;
    // A bull mill's corner may reach the flute's radius and no further: at most 5 mm, or about
    // 0.197 inch, for a flute of 10 mm.
    if (toolType == kBullMill && !CheckDimensionRange(cornerRadiusField, cornerRadius.GetMM(), mm, 0, radiusMM, 0,
                                                      radiusMM / 25.4, Tr("Corner Radius")))
        return false;
    const double fluteMM = fluteLength.GetMM();
    const ToolLengthLimits& overall = kToolOverallLengthLimits;
    // The tool must be at least as long as its flutes, so the flute length raises the lower limit
    // when it is the larger. Flutes of 25.4 mm ask for an overall length of at least 1 inch,
    // unless the general minimum is higher still.
    return CheckDimensionRange(overallLengthField, overallLength.GetMM(), mm, std::max(overall.minMM, fluteMM),
                               overall.maxMM, std::max(overall.minInch, fluteMM / 25.4), overall.maxInch,
                               Tr("Overall Length"));
}
