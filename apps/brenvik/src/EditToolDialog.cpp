/*
 * Shows one cutting tool's data in a modal dialog and writes the changes back when the user
 * confirms. EditTool copies the tool's values into the dialog's fields, runs the dialog and copies
 * them back only after OK, so a cancelled edit leaves the tool alone. The two Transfer methods
 * move values between those fields and the controls. Lengths and rates are held in millimetres
 * throughout, and displayMM only decides how they are shown and read. The controls come from a
 * resource, so nothing may touch them unless LoadControls has succeeded.
 */
#include "EditToolDialog.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"
#include "camlib/ToolLimits.h"
#include "camlib/MachineDefinition.h"
#include "Brenvik.h"
#include "gui/FormFields.h"
#include "gui/RangeChecks.h"
#include "TrText.h"
#include "camlib/GuiPlatform.h"
#include "commands/FieldLimits.h"
#include "commands/XrcDialogResource.h"

namespace {

constexpr const char* kResourceName = "ID_EDIT_TOOL_DIALOG";
constexpr const char* kResourceFile = "tool_edit.xrc";
// A taper of a quarter degree shows as itself, and reads back as itself.
constexpr int kTaperDecimals = 3;

// The fastest speed a tool may ask: any tool's, and no faster than the
// machine it is made for turns.
int MostToolRPM() { return std::min(kMaxRPM, GetController().GetCurrentMachine().maxRPM); }

template <class T>
T* Find(wxWindow* dialog, const char* name)
{
    // Gives null when the dialog has no control of that name, which LoadControls tests for. T must
    // be the control's class in the resource, since the macro only casts.
    return XRCCTRL(*dialog, name, T);
}

// Start-up loads every resource file; a dialog opened without that (a tool run
// from elsewhere) loads its own file once.
bool LoadDialogResource(wxDialog* dialog, wxWindow* parent)
{
    if (LoadXrcDialog(dialog, kResourceName, kResourceFile, parent))
        return true;
    // The user is told here, so callers only have to stop.
    GetPlatform()->Error(XrcLoadProblem(kResourceName, kResourceFile));
    return false;
}

}  // namespace

bool EditToolDialog::EditTool(std::shared_ptr<CTool> tool, wxWindow* parent)
{
    if (!tool)
        return false;
    // Made on the heap and ended with Destroy, the toolkit's way to remove a window; that call is
    // reached for a dialog that failed to load as well.
    auto* dialog = new EditToolDialog(parent);
    bool confirmed = false;
    if (dialog->IsLoaded()) {
        // Must come before Run, which works out the tool's kind and fills the controls from these
        // fields.
        dialog->LoadFromTool(*tool);
        confirmed = dialog->Run();
        if (confirmed)
            dialog->StoreToTool(*tool);
    }
    dialog->Destroy();
    return confirmed;
}

// A constructor has no result to return, so the outcome is kept for EditTool to ask about before
// it uses the dialog.
EditToolDialog::EditToolDialog(wxWindow* parent) { loaded = LoadControls(parent); }

bool EditToolDialog::LoadControls(wxWindow* parent)
{
    if (!LoadDialogResource(this, parent))
        return false;
    idDescription = Find<wxTextCtrl>(this, "idDescription");
    idToolNumber = Find<wxTextCtrl>(this, "idToolNumber");
    idOverallLength = Find<wxTextCtrl>(this, "idOverallLength");
    idShaftDiameter = Find<wxTextCtrl>(this, "idShaftDiameter");
    idFluteDiameter = Find<wxTextCtrl>(this, "idFluteDiameter");
    idFluteLength = Find<wxTextCtrl>(this, "idFluteLength");
    idCornerRadius = Find<wxTextCtrl>(this, "idCornerRadius");
    idTaperAngle = Find<wxTextCtrl>(this, "idTaperAngle");
    idNumFlutes = Find<wxChoice>(this, "idNumFlutes");
    idFeedrate = Find<wxTextCtrl>(this, "idFeedrate");
    idPlungerate = Find<wxTextCtrl>(this, "idPlungerate");
    idRPM = Find<wxTextCtrl>(this, "idRPM");
    idStepover = Find<wxTextCtrl>(this, "idStepover");
    idStepdown = Find<wxTextCtrl>(this, "idStepdown");
    idAutoSpeedsFeeds = Find<wxCheckBox>(this, "idAutoSpeedsFeeds");
    idUnits = Find<wxChoice>(this, "idUnits");
    idToolType = Find<wxChoice>(this, "idToolType");
    idToolImage = Find<wxStaticBitmap>(this, "idToolImage");
    // Later methods use these pointers without testing them, and the two buttons are dereferenced
    // just below, so one missing control rules out the whole dialog.
    const bool complete = idDescription && idToolNumber && idOverallLength && idShaftDiameter && idFluteDiameter &&
                          idFluteLength && idCornerRadius && idTaperAngle && idNumFlutes && idFeedrate &&
                          idPlungerate && idRPM && idStepover && idStepdown && idAutoSpeedsFeeds && idUnits &&
                          idToolType && idToolImage && FindWindow(wxID_OK) && FindWindow(wxID_CANCEL);
    if (!complete) {
        spdlog::error("The tool editor's resource lacks one of its controls");
        return false;
    }
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, &EditToolDialog::OnCancel, this);
    // The handlers do not skip their events, so the toolkit's own handling of OK and Cancel does
    // not run and OnOK alone decides whether the dialog closes with OK.
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &EditToolDialog::OnOK, this);
    idUnits->Bind(wxEVT_CHOICE, &EditToolDialog::OnUnitsChanged, this);
    idToolType->Bind(wxEVT_CHOICE, &EditToolDialog::OnToolTypeChanged, this);
    idAutoSpeedsFeeds->Bind(wxEVT_CHECKBOX, &EditToolDialog::OnAutoSpeedsFeeds, this);
    return true;
}

void EditToolDialog::LoadFromTool(const CTool& tool)
{
    description = tool.GetDescription();
    toolNumber = tool.GetToolNumber();
    overallLength = tool.GetOverallLengthMM();
    shaftDiameter = tool.GetShaftDiameterMM();
    fluteDiameter = tool.GetDiameterMM();
    fluteLength = tool.GetFluteLengthMM();
    cornerRadius = tool.GetCornerRadiusMM();
    taperAngle = tool.GetTaperAngle();
    // The index is one below the flute count, and StoreToTool adds the one back: 2 flutes become
    // index 1. A count of 0 is treated as 1, and one above kMaxFlutes as kMaxFlutes.
    flutesIndex = std::clamp(tool.GetNumFlutes(), 1, kMaxFlutes) - 1;
    feedrate = tool.GetFeedrate().GetMM();
    plungerate = tool.GetPlungerate().GetMM();
    rpm = tool.GetRPM();
    // A new tool has no diameter yet, so its stepover has no percentage.
    const double percent = tool.GetStepoverPercent();
    stepover = std::isfinite(percent) ? percent : 0.0;
    stepdown = tool.GetDepthPerPass().GetMM();
    automaticSpeedsFeeds = tool.GetAutomaticParameters();
    // Any unit other than millimetres is shown as inches.
    displayMM = tool.GetUnits() == Dimension::kMM;
}

void EditToolDialog::StoreToTool(CTool& tool) const
{
    tool.SetUnits(displayMM ? Dimension::kMM : Dimension::kInch);
    tool.SetToolNumber(toolNumber);
    tool.SetDescription(description);
    tool.SetOverallLengthMM(overallLength);
    tool.SetShaftDiameterMM(shaftDiameter);
    // Set ahead of the stepover below, because the percentage is a share of the diameter and has
    // to be compared and applied with the new one in place.
    tool.SetDiameterMM(fluteDiameter);
    tool.SetFluteLengthMM(fluteLength);
    tool.SetCornerRadiusMM(cornerRadius);
    tool.SetTaperAngle(taperAngle);
    tool.SetNumFlutes(flutesIndex + 1);
    tool.SetFeedrate(Dimension::FromMM(feedrate));
    tool.SetPlungerate(Dimension::FromMM(plungerate));
    tool.SetRPM(rpm);
    // Written back unchanged, the percentage would round the stepover through
    // the division it was shown by (4 mm of 6 comes back 3.9999999999999996).
    if (stepover != tool.GetStepoverPercent())
        tool.SetStepoverPercent(stepover);
    tool.SetDepthPerPass(Dimension::FromMM(stepdown));
    tool.SetAutomaticParameters(automaticSpeedsFeeds);
}

// With a diameter of 6, a radius of 3 is a ball and a radius of 1 is flat; a taper above zero
// turns either into its tapered kind. A radius of zero is never a ball, so a new tool with no
// diameter yet opens as flat.
int EditToolDialog::TypeOf(double cornerRadius, double diameter, double taperAngle)
{
    const bool tapered = taperAngle > 0;
    // Only a true ball opens as a ball kind: any other rounded corner is kept by
    // the flat kinds, whose OK stores the radius as it is.
    const bool ball = cornerRadius > 0 && std::abs(cornerRadius - diameter / 2) < 1e-8;
    if (ball)
        return tapered ? kTaperedBall : kBall;
    return tapered ? kTaperedFlat : kFlat;
}

void EditToolDialog::PrepareControls()
{
    // LoadFromTool sets no kind; it is worked out from the shape, and this must happen before the
    // controls are filled.
    toolType = TypeOf(cornerRadius, fluteDiameter, taperAngle);
    TransferDataToWindow();
    // This and the next call read the controls, so they must follow the transfer that has just set
    // them.
    EnableFeedFields(idAutoSpeedsFeeds->GetValue());
    SetToolImage(idToolType->GetSelection());
}

bool EditToolDialog::Run()
{
    PrepareControls();
    return ShowModal() == wxID_OK;
}

bool EditToolDialog::TransferDataToWindow()
{
    SetTextValue(idDescription, description);
    SetIntegerText(idToolNumber, toolNumber);
    SetDimensionText(idOverallLength, overallLength, displayMM);
    SetDimensionText(idShaftDiameter, shaftDiameter, displayMM);
    SetDimensionText(idFluteDiameter, fluteDiameter, displayMM);
    SetDimensionText(idFluteLength, fluteLength, displayMM);
    SetDimensionText(idCornerRadius, cornerRadius, displayMM);
    SetNumberText(idTaperAngle, taperAngle, kTaperDecimals);
    SetChoiceSelection(idNumFlutes, flutesIndex);
    SetDimensionText(idFeedrate, feedrate, displayMM, 1);
    SetDimensionText(idPlungerate, plungerate, displayMM, 1);
    SetIntegerText(idRPM, rpm);
    SetNumberText(idStepover, stepover, 1);
    SetDimensionText(idStepdown, stepdown, displayMM);
    SetCheckBoxValue(idAutoSpeedsFeeds, automaticSpeedsFeeds);
    // The first entry is inches and the second millimetres, matching the test in OnUnitsChanged.
    SetChoiceFromBool(idUnits, displayMM);
    SetChoiceSelection(idToolType, toolType);
    return true;
}

bool EditToolDialog::TransferDataFromWindow(bool validate)
{
    GetTextValue(idDescription, description);
    GetIntegerFromText(idToolNumber, toolNumber);
    GetDimensionFromText(idOverallLength, overallLength, displayMM);
    GetDimensionFromText(idShaftDiameter, shaftDiameter, displayMM);
    GetDimensionFromText(idFluteDiameter, fluteDiameter, displayMM);
    GetDimensionFromText(idFluteLength, fluteLength, displayMM);
    GetDimensionFromText(idCornerRadius, cornerRadius, displayMM);
    GetNumberFromText(idTaperAngle, taperAngle);
    GetChoiceSelection(idNumFlutes, flutesIndex);
    // Keeps the index within what StoreToTool turns into 1 to kMaxFlutes flutes; an index of -1,
    // the toolkit's value for no selection, becomes one flute.
    flutesIndex = std::clamp(flutesIndex, 0, kMaxFlutes - 1);
    GetDimensionFromText(idFeedrate, feedrate, displayMM);
    GetDimensionFromText(idPlungerate, plungerate, displayMM);
    GetIntegerFromText(idRPM, rpm);
    GetNumberFromText(idStepover, stepover);
    GetDimensionFromText(idStepdown, stepdown, displayMM);
    GetCheckBoxValue(idAutoSpeedsFeeds, automaticSpeedsFeeds);
    // Must stay below the lengths and rates, whose texts are still in the unit they were shown in.
    // When the user switches from millimetres to inches, a text of 25.4 is read as 25.4 mm and
    // shown again as 1 inch; with the flag read first it would be taken as 25.4 inches.
    GetBoolFromChoice(idUnits, displayMM);
    GetChoiceSelection(idToolType, toolType);
    // The fields have been updated by now, even with values out of range. OnUnitsChanged relies on
    // this to convert a half-finished entry without a complaint.
    if (!validate)
        return true;
    return CheckRanges();
}

// Stops at the first failure, so one field is reported at a time. The flute diameter and length
// come early because the limits of the corner radius and the overall length are taken from them.
// Besides checking, this sets the taper or the radius itself where the chosen kind leaves no
// choice, so it must run before the values are stored.
bool EditToolDialog::CheckRanges()
{
    if (!CheckIntegerRange(idToolNumber, toolNumber, kMinToolNumber, kMaxToolNumber, Tr("Tool Number")))
        return false;
    if (!CheckDimensionRange(idFluteDiameter, fluteDiameter, displayMM, kMinToolDiameterMM, kMaxToolDiameterMM,
                             kMinToolDiameterInch, kMaxToolDiameterInch, Tr("Flute Diameter")))
        return false;
    if (!CheckDimensionRange(idFluteLength, fluteLength, displayMM, kMinToolFluteLengthMM, kMaxToolFluteLengthMM,
                             kMinToolFluteLengthInch, kMaxToolFluteLengthInch, Tr("Flute Length")))
        return false;
    if (!CheckDimensionRange(idShaftDiameter, shaftDiameter, displayMM, kMinToolShaftMM, kMaxToolShaftMM,
                             kMinToolShaftInch, kMaxToolShaftInch, Tr("Shaft Diameter")))
        return false;
    // The overall length has the flutes' range, and is never shorter than
    // they are: a shorter one is refused, not raised behind the user's back.
    const ToolLengthLimits& overall = kToolOverallLengthLimits;
    // With flutes of 50.8 mm the least overall length is 50.8 mm, or 2 inches, unless the fixed
    // minimum is greater.
    if (!CheckDimensionRange(idOverallLength, overallLength, displayMM, std::max(overall.minMM, fluteLength),
                             overall.maxMM, std::max(overall.minInch, fluteLength / 25.4), overall.maxInch,
                             Tr("Overall Length")))
        return false;
    const bool tapered = toolType == kTaperedFlat || toolType == kTaperedBall;
    // An angle left over from a tapered kind is dropped, not checked; its field is disabled for
    // the straight kinds.
    if (!tapered)
        taperAngle = 0;
    else if (!CheckNumberRange(idTaperAngle, taperAngle, kTaperDecimals, kToolTaperRange.min, kToolTaperRange.max, Tr("Taper Angle")))
        return false;
    const bool flat = toolType == kFlat || toolType == kTaperedFlat;
    // A corner wider than the cutter's radius is no shape a cutter can have.
    const double maxCorner = fluteDiameter / 2;
    // A ball's radius follows from its diameter: a 6 mm cutter gets 3 mm, which TypeOf recognises
    // as a ball when the tool is opened again.
    if (!flat)
        cornerRadius = fluteDiameter / 2;
    else if (!CheckDimensionRange(idCornerRadius, cornerRadius, displayMM, 0, maxCorner, 0, maxCorner / 25.4,
                                  Tr("Corner Radius")))
        return false;
    // The cutting data an operation takes from the tool while its automatic
    // flag is off, held to the operations' ranges. While it is on they are
    // unasked, but still written to the tool: held only to what any tool can
    // have, so that the tool file keeps what this editor stores.
    const bool automatic = automaticSpeedsFeeds;
    const ToolLengthLimits& feed = automatic ? kAutomaticToolRateLimits : kToolFeedLimits;
    const ToolLengthLimits& plunge = automatic ? kAutomaticToolRateLimits : kToolPlungeLimits;
    const ToolLengthLimits& depth = automatic ? kAutomaticToolStepLimits : kToolDepthPerPassLimits;
    const int leastRpm = automatic ? static_cast<int>(kAutomaticToolRpmRange.min) : kMinRPM;
    // The current machine's top speed limits the tool only while the automatic flag is off.
    const int mostRpm = automatic ? static_cast<int>(kAutomaticToolRpmRange.max) : MostToolRPM();
    // The chain stops at the first field that fails. In automatic mode any finite stepover passes,
    // while an infinite one or a not-a-number still goes to the range check.
    return CheckDimensionRange(idFeedrate, feedrate, displayMM, feed.minMM, feed.maxMM, feed.minInch, feed.maxInch,
                               Tr("Feedrate")) &&
           CheckDimensionRange(idPlungerate, plungerate, displayMM, plunge.minMM, plunge.maxMM, plunge.minInch,
                               plunge.maxInch, Tr("Plunge Rate")) &&
           CheckIntegerRange(idRPM, rpm, leastRpm, mostRpm, Tr("RPM")) &&
           ((automatic && std::isfinite(stepover)) ||
            CheckNumberRange(idStepover, stepover, 1, kToolStepoverPercentRange.min, kToolStepoverPercentRange.max,
                             Tr("Stepover"))) &&
           CheckDimensionRange(idStepdown, stepdown, displayMM, depth.minMM, depth.maxMM, depth.minInch,
                               depth.maxInch, Tr("Step down"));
}

// Takes the kind as an argument because toolType is brought up to date only when the controls are
// read, which is later than the user's choice.
void EditToolDialog::SetToolImage(int type)
{
    // The enabled fields match CheckRanges: it checks the taper of tapered kinds and the radius of
    // flat ones, and sets the other cases itself.
    idTaperAngle->Enable(type == kTaperedFlat || type == kTaperedBall);
    idCornerRadius->Enable(type == kFlat || type == kTaperedFlat);
    const char* picture = type == kTaperedBall   ? "tool_edit_tapered_ball.png"
                          : type == kTaperedFlat ? "tool_edit_tapered_flat.png"
                          : type == kFlat        ? "tool_edit_flat.png"
                                                 : "tool_edit_ball.png";
    const wxImage image = LoadImage(picture);
    // If the picture cannot be loaded, the former one stays and the dialog remains usable.
    if (image.IsOk())
        idToolImage->SetBitmap(wxBitmap(image));
}

// Disabling only stops typing: the values are still shown, read back and stored with the tool.
void EditToolDialog::EnableFeedFields(bool automatic)
{
    for (wxTextCtrl* field : {idFeedrate, idPlungerate, idRPM, idStepover, idStepdown})
        field->Enable(!automatic);
}

void EditToolDialog::OnOK(wxCommandEvent&)
{
    // After a failed check the dialog stays open, and the tool is untouched because only EditTool
    // writes to it.
    if (ReadAndCheck())
        EndModal(wxID_OK);
}

void EditToolDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void EditToolDialog::OnUnitsChanged(wxCommandEvent& event)
{
    const int selection = event.GetSelection();
    // Reads the texts in the old unit, without range checks, before the new unit is used to show
    // them. This also picks up the chosen kind and the other unsaved entries, which the refill
    // below would otherwise overwrite with older values.
    TransferDataFromWindow(false);
    displayMM = selection != 0;
    TransferDataToWindow();
}

void EditToolDialog::OnToolTypeChanged(wxCommandEvent& event)
{
    const int type = event.GetSelection();
    SetToolImage(type);
    // Choosing a flat kind starts it square; a flat tool opened with a rounded
    // corner keeps that corner until the user changes its kind.
    if (type == kFlat || type == kTaperedFlat) {
        // Field and control are reset together: the old text left in the control would be read
        // back on OK. The ball kinds need no reset, as CheckRanges sets their radius.
        cornerRadius = 0;
        SetDimensionText(idCornerRadius, 0, displayMM);
    }
}

// Asks the check box itself, since automaticSpeedsFeeds changes only when the controls are read.
void EditToolDialog::OnAutoSpeedsFeeds(wxCommandEvent&) { EnableFeedFields(idAutoSpeedsFeeds->GetValue()); }
