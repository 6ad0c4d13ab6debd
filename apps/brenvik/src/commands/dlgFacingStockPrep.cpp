/*
 * Lays out and runs two modal dialogs, for facing and for stock preparation, which share one base
 * and differ in the label of their distance field. Run copies the settings into a working copy,
 * shows it in the controls and writes it back only after an accepted OK. Picking a tool reads the
 * controls, applies the tool's proposal and fills the controls again. The controls are built in
 * the constructor, but the values and the display unit are not put into them until Run.
 */
#include "dlgFacingStockPrep.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "gui/FormFields.h"
#include "../TrText.h"

wxIMPLEMENT_DYNAMIC_CLASS(CdlgFacingToolpath, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CdlgStockPrepToolpath, wxDialog);


bool CdlgStockPasses::CreatePasses(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style, const char* distanceLabel,
                                   const char* name)
{
    // Kept translated for ReadControls, which passes it to the value check to name this field.
    distanceName = TrWx(name).ToStdWstring();
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls(distanceLabel);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Only builds and binds; the text fields stay empty until FillControls runs.
void CdlgStockPasses::CreateControls(const char* distanceLabel)
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 0, wxEXPAND | wxALL, 5);

    toolText = new wxStaticText(this, kStockPassToolTextId, TrWx("No Tool Selected"), wxDefaultPosition,
                                wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    inner->Add(toolText, 0, wxEXPAND | wxALL, 5);
    toolButton = new wxButton(this, kStockPassToolButtonId, TrWx("Select Tool"));
    inner->Add(toolButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Adds a titled box holding a two-column grid and returns the grid for the field helper to
    // fill. The second column grows, so the text fields take up any extra width.
    const auto box = [&](const char* title) {
        auto* sizer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, TrWx(title)), wxVERTICAL);
        inner->Add(sizer, 0, wxEXPAND | wxALL, 5);
        auto* grid = new wxFlexGridSizer(2, 0, 0);
        grid->AddGrowableCol(1);
        sizer->Add(grid, 0, wxEXPAND | wxALL, 5);
        return grid;
    };
    // Adds one label and text field, which together make up a row of the grid. A wide field asks
    // for 80 pixels; each box has one, and the fields below it expand to the same column width.
    const auto field = [&](wxFlexGridSizer* grid, const char* label, wxWindowID id, bool wide) {
        grid->Add(new wxStaticText(this, wxID_STATIC, TrWx(label)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* text = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition,
                                    wide ? wxSize(80, -1) : wxDefaultSize, 0);
        grid->Add(text, 0, wxEXPAND | wxALL, 5);
        return text;
    };
    wxFlexGridSizer* speeds = box("Speeds and Feeds");
    feedrateCtrl = field(speeds, "Feedrate", kStockPassFeedrateId, true);
    plungerateCtrl = field(speeds, "Plunge Rate", kStockPassPlungeRateId, false);
    plungerateCtrl->SetToolTip(TrWx("0 plunges at the Feedrate"));
    rpmCtrl = field(speeds, "RPM", kStockPassRpmId, false);
    wxFlexGridSizer* cutting = box("Cutting Parameters");
    stepoverCtrl = field(cutting, "Stepover %", kStockPassStepoverId, true);
    stepdownCtrl = field(cutting, "Step Down", kStockPassStepdownId, false);
    wxFlexGridSizer* options = box("Options");
    distanceCtrl = field(options, distanceLabel, kStockPassDistanceId, true);
    maxDepthCtrl = field(options, "Max Depth", kStockPassMaxDepthId, false);

    // Placeholder text until FillControls puts the units caption here.
    unitsText = new wxStaticText(this, kStockPassUnitsId, TrWx("Static text"), wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL);
    inner->Add(unitsText, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, TrWx("&OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, TrWx("&Cancel")), 0, wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(outer);

    // The handlers do not skip their events, so the toolkit's own handling of OK does not follow.
    // OnOK can therefore keep the dialog open when a value is refused.
    toolButton->Bind(wxEVT_BUTTON, &CdlgStockPasses::OnToolButton, this);
    FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, &CdlgStockPasses::OnOK, this);
    FindWindow(wxID_CANCEL)->Bind(wxEVT_BUTTON, &CdlgStockPasses::OnCancel, this);
}

void CdlgStockPasses::FillControls()
{
    SetUnitsCaption(unitsText, displayMM);
    SetDimensionText(stepdownCtrl, values.stepdown, displayMM);
    SetDimensionText(distanceCtrl, values.distance, displayMM);
    SetDimensionText(maxDepthCtrl, values.maxDepth, displayMM);
    SetDimensionText(feedrateCtrl, values.feedrate, displayMM, 1);
    SetDimensionText(plungerateCtrl, values.plungerate, displayMM, 1);
    SetIntegerText(rpmCtrl, values.rpm);
    // Without a tool the label keeps the "No Tool Selected" it was created with.
    if (values.tool)
        SetLabelText(toolText, values.tool->GetLabel());
    SetShownNumber(stepoverCtrl, StockPassPercent(values), 1);
}

// Copies the controls into the working values, even those then found out of range. That does no
// harm to the settings, which Run writes only after OK. With validate false it shows no message
// and returns true.
bool CdlgStockPasses::ReadControls(bool validate)
{
    // Checked before the fields are read, so a missing tool is reported ahead of any bad number.
    if (validate && !UsableTool(values.tool)) {
        GetPlatform()->Error(TrWx("No tool selected").ToStdWstring());
        return false;
    }
    GetDimensionFromText(stepdownCtrl, values.stepdown, displayMM);
    GetDimensionFromText(feedrateCtrl, values.feedrate, displayMM);
    GetDimensionFromText(plungerateCtrl, values.plungerate, displayMM);
    GetDimensionFromText(distanceCtrl, values.distance, displayMM);
    GetDimensionFromText(maxDepthCtrl, values.maxDepth, displayMM);
    values.rpm = ReadRpm(rpmCtrl);
    double percent = 0;
    GetNumberFromText(stepoverCtrl, percent);
    SetStockPassPercent(values, percent);
    if (!validate)
        return true;
    // The percentage is passed as typed, beside the values it was just applied to.
    const auto problem = CheckStockPassValues(values, percent, displayMM, distanceName);
    if (!problem)
        return true;
    // Indexed by the field number of the problem, so the order here must match the numbers
    // CheckStockPassValues returns. Entry 0 has no text field.
    wxTextCtrl* const fields[] = {nullptr,         rpmCtrl,        stepoverCtrl, stepdownCtrl,
                                  feedrateCtrl,    plungerateCtrl, distanceCtrl, maxDepthCtrl};
    ShowRefusedField(problem->message, fields[problem->field]);
    return false;
}

bool CdlgStockPasses::RunPasses()
{
    FillControls();
    return ShowModal() == wxID_OK;
}

// A picker closed without a choice leaves the values and the controls alone.
void CdlgStockPasses::OnToolButton(wxCommandEvent&)
{
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(values.tool, this);
    if (!tool)
        return;
    const FeedsAndSpeeds proposal = ProposalForPickedTool(ClearingProposal, tool);
    // The order matters. The new tool is in place before the stepover percentage is read and
    // applied to the values. Reading the controls keeps what was typed but not yet accepted, such
    // as the distance, which FillControls would otherwise overwrite with older values. The
    // proposal comes after the reading, so that the old text cannot undo it.
    values.tool = tool;
    ReadControls(false);
    TakeStockPassTool(values, tool, proposal);
    FillControls();
}

void CdlgStockPasses::OnOK(wxCommandEvent&)
{
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void CdlgStockPasses::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

CdlgFacingToolpath::CdlgFacingToolpath(wxWindow* parent, wxWindowID id, const wxString& caption,
                                       const wxPoint& pos, const wxSize& size, long style)
{
    // The first string labels the field and the second names it in range messages.
    CreatePasses(parent, id, caption, pos, size, style, "Distance Around Stock", "Distance Around Stock");
}

bool CdlgFacingToolpath::Run()
{
    // Loaded afresh on each run, so numbers left from a cancelled run do not come back.
    values = StockPassValuesFrom(settings);
    if (!RunPasses())
        return false;
    WriteStockPassValues(values, settings);
    return true;
}

CdlgStockPrepToolpath::CdlgStockPrepToolpath(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    // A refusal names the distance as its label does.
    CreatePasses(parent, id, caption, pos, size, style, "Distance to Remove", "Distance to Remove");
}

// Returns false on Cancel with the settings untouched; true means they now hold the accepted
// values.
bool CdlgStockPrepToolpath::Run()
{
    values = StockPassValuesFrom(settings);
    if (!RunPasses())
        return false;
    WriteStockPassValues(values, settings);
    return true;
}
