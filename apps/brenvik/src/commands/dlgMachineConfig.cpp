/*
 * Shows one machine record in a modal form and writes the user's entries back into it. Create
 * builds the controls once; each ShowModal then copies `machine` into the fields, converting
 * lengths according to `displayMM`. OK copies the fields back into the record first and has
 * CheckMachineValues judge the result, closing only when no problem is reported. The caller
 * therefore sets both members before ShowModal and uses `machine` only after wxID_OK, because a
 * refused entry is already in the record.
 */
#include "dlgMachineConfig.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MachineConfigChecks.h"
#include "camlib/GuiPlatform.h"
#include "gui/RangeMessages.h"
#include "gui/FormFields.h"

// Creation by class name goes through the default constructor, which leaves the control pointers
// null until Create has run.
wxIMPLEMENT_DYNAMIC_CLASS(dlgMachineConfig, wxDialog);

dlgMachineConfig::dlgMachineConfig() = default;

dlgMachineConfig::dlgMachineConfig(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgMachineConfig::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    // Command events from the controls stop at the dialog instead of climbing on to the parent
    // window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    // Fits the window to the finished layout and makes that its minimum, so the controls must
    // exist by now. Centring follows because the size may just have changed.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgMachineConfig::CreateControls()
{
    const int border = FromDIP(5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(nameRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    nameRow->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Name")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, border);
    nameText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(200), -1));
    nameRow->Add(nameText, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);

    // One row of a three-column grid: caption, field, unit.
    auto addRow = [&](wxWindow* parent, wxFlexGridSizer* grid, const char* caption, wxStaticText** unit,
                      const char* unitText) {
        grid->Add(new wxStaticText(parent, wxID_STATIC, wxGetTranslation(caption)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, border);
        auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(100), -1));
        grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        auto* label = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(unitText));
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        // Only rows whose unit depends on `displayMM` hand in a pointer to keep the label; the
        // spindle rows pass nullptr and keep their fixed text.
        if (unit)
            *unit = label;
        return field;
    };

    auto* spindle = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Spindle"));
    box->Add(spindle, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    auto* spindleGrid = new wxFlexGridSizer(3, 0, 0);
    spindle->Add(spindleGrid, 0, wxALL, border);
    // The controls of a group are children of its static box, not of the dialog, to match the
    // sizer that lays them out.
    wxWindow* spindleBox = spindle->GetStaticBox();
    powerText = addRow(spindleBox, spindleGrid, "Power", nullptr, "Watts");
    minRPMText = addRow(spindleBox, spindleGrid, "Min RPM", nullptr, "RPM");
    maxRPMText = addRow(spindleBox, spindleGrid, "Max RPM", nullptr, "RPM");
    roundRPMText = addRow(spindleBox, spindleGrid, "RPM Rounding", nullptr, "RPM");

    auto* travel = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Travel"));
    box->Add(travel, 0, wxGROW | wxALL, border);
    auto* travelGrid = new wxFlexGridSizer(3, 0, 0);
    travel->Add(travelGrid, 0, wxALL, border);
    wxWindow* travelBox = travel->GetStaticBox();
    // The unit text in these four rows is a filler that WriteControls replaces before the dialog
    // appears.
    maxFeedrateText = addRow(travelBox, travelGrid, "Max Feedrate", &feedrateUnitLabel, "Static text");
    xTravelText = addRow(travelBox, travelGrid, "X Travel", &xUnitLabel, "Static text");
    yTravelText = addRow(travelBox, travelGrid, "Y Travel", &yUnitLabel, "Static text");
    zTravelText = addRow(travelBox, travelGrid, "Z Travel", &zUnitLabel, "Static text");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    auto* ok = new wxButton(this, wxID_OK, wxGetTranslation("OK"));
    buttons->Add(ok, 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, border);
    // OnOK does not skip the event, so the standard OK handling of wxDialog stays out and OnOK
    // alone decides whether to close. Cancel has no handler here and keeps the standard behaviour.
    ok->Bind(wxEVT_BUTTON, &dlgMachineConfig::OnOK, this);
}

void dlgMachineConfig::WriteControls()
{
    SetTextValue(nameText, machine.machineName);
    SetNumberText(powerText, machine.spindlePowerWatts, 3);
    SetIntegerText(minRPMText, machine.minRPM);
    SetIntegerText(maxRPMText, machine.maxRPM);
    SetIntegerText(roundRPMText, machine.roundRPM);
    SetDimensionText(maxFeedrateText, machine.maxFeedrate, displayMM);
    SetDimensionText(xTravelText, machine.x, displayMM);
    SetDimensionText(yTravelText, machine.y, displayMM);
    SetDimensionText(zTravelText, machine.z, displayMM);
    // Numbers and unit labels are written from the same `displayMM` in one pass, so they agree; a
    // later change of the flag shows only at the next ShowModal.
    for (wxStaticText* label : {xUnitLabel, yUnitLabel, zUnitLabel})
        SetLengthUnitLabel(label, displayMM);
    SetRateUnitLabel(feedrateUnitLabel, displayMM);
}

void dlgMachineConfig::ReadControls()
{
    GetTextValue(nameText, machine.machineName);
    GetNumberFromText(powerText, machine.spindlePowerWatts);
    int speed = 0;
    // A field without a leading whole number reads as 0, which its check refuses.
    for (auto [field, member] : {std::pair{minRPMText, &machine.minRPM}, std::pair{maxRPMText, &machine.maxRPM},
                                 std::pair{roundRPMText, &machine.roundRPM}}) {
        // Cleared for each field so that a speed cannot carry over: with 500 in Min RPM and no
        // number in Max RPM, the maximum becomes 0, not 500.
        speed = 0;
        GetIntegerFromText(field, speed);
        *member = speed;
    }
    GetDimensionFromText(maxFeedrateText, machine.maxFeedrate, displayMM);
    GetDimensionFromText(xTravelText, machine.x, displayMM);
    GetDimensionFromText(yTravelText, machine.y, displayMM);
    GetDimensionFromText(zTravelText, machine.z, displayMM);
}

int dlgMachineConfig::ShowModal()
{
    WriteControls();
    return wxDialog::ShowModal();
}

void dlgMachineConfig::OnOK(wxCommandEvent&)
{
    ReadControls();
    const auto problem = CheckMachineValues(machine, displayMM);
    if (!problem) {
        EndModal(wxID_OK);
        return;
    }
    // Indexed by the check's field number, so the order is part of the contract: 0 is the power, 3
    // the rounding, 4 the feed rate and 7 the Z travel. The name has no entry and cannot be
    // pointed at.
    wxTextCtrl* const fields[] = {powerText,       minRPMText,  maxRPMText,  roundRPMText,
                                  maxFeedrateText, xTravelText, yTravelText, zTravelText};
    wxTextCtrl* field = fields[problem->field];
    GetPlatform()->Error(problem->message + TypedTextNote(field->GetValue().ToStdWstring()));
    // Done after the message, so that the refused text is selected and the next key typed replaces
    // it.
    field->SetFocus();
    field->SelectAll();
}
