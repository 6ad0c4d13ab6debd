/*
 * Edits a list of drills one row at a time, with a single buffer between the fields and the drill
 * on show. ShowModal fills the list and loads the first row, so drills must be set before it is
 * called. The row being left is stored before the next one is loaded, and OK stores the one still
 * on show. Tool number, RPM and the Enabled box travel through validators, lengths through
 * PutLengths and GetLengths in the unit chosen by metric, and the tip angle through its own event.
 */
#include "commands/dlgSelectDrills.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "TypedNumberValidator.h"
#include "camlib/OperationLimits.h"
#include "camlib/ToolChecks.h"
#include "gui/FieldWidth.h"
#include "gui/FormFields.h"
#include "../TrText.h"

wxIMPLEMENT_DYNAMIC_CLASS(dlgSelectDrills, wxDialog);

wxBEGIN_EVENT_TABLE(dlgSelectDrills, wxDialog)
    EVT_LIST_ITEM_SELECTED(dlgSelectDrills::kListId, dlgSelectDrills::OnListItemSelected)
    EVT_LIST_ITEM_DESELECTED(dlgSelectDrills::kListId, dlgSelectDrills::OnListItemDeselected)
    EVT_CHOICE(dlgSelectDrills::kTipAngleId, dlgSelectDrills::OnTipAngleSelected)
    EVT_BUTTON(wxID_OK, dlgSelectDrills::OnOK)
wxEND_EVENT_TABLE()

dlgSelectDrills::dlgSelectDrills() { Init(); }

dlgSelectDrills::dlgSelectDrills(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

dlgSelectDrills::~dlgSelectDrills() = default;

void dlgSelectDrills::Init()
{
    drillList = nullptr;
    diameterText = nullptr;
    diameterUnit = nullptr;
    toolNumberText = nullptr;
    tipAngleChoice = nullptr;
    depthLabel = nullptr;
    depthText = nullptr;
    depthUnit = nullptr;
    plungeText = nullptr;
    plungeUnit = nullptr;
    rpmText = nullptr;
    enabledCheck = nullptr;
    drills = nullptr;
}

bool dlgSelectDrills::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // The parent scales the size, as this window does not exist yet; without a parent the size is
    // used as given.
    wxDialog::Create(parent, id, caption, pos, parent ? parent->FromDIP(size) : size, style, "dialog");
    CreateControls();
    if (GetSizer()) {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    // Widening follows Fit, which would set the width back to what the sizer needs, and centring
    // waits for the final size.
    WidenForTitle(this);
    Centre(wxBOTH);
    return true;
}

void dlgSelectDrills::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    drillList = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(150, 250), wxLC_REPORT | wxLC_SINGLE_SEL);
    row->Add(drillList, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* values = new wxBoxSizer(wxVERTICAL);
    row->Add(values, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Three columns filled in the order of the calls below: label, field, unit. A row must add
    // exactly three cells, or the rows after it slide sideways, which is why Tool Number and RPM
    // add a spacer.
    auto* grid = new wxFlexGridSizer(0, 3, 0, 0);
    values->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    const auto label = [&](const wxString& text) {
        auto* item = new wxStaticText(this, wxID_STATIC, text);
        grid->Add(item, 0, wxALIGN_CENTER | wxALL, 5);
        return item;
    };
    const auto field = [&](int id) {
        auto* item = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
        grid->Add(item, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return item;
    };
    const auto unit = [&](const wxString& text) {
        auto* item = new wxStaticText(this, wxID_STATIC, text);
        grid->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return item;
    };
    const auto spacer = [&] { grid->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5); };

    label(TrWx("Diameter"));
    diameterText = field(kDiameterId);
    diameterUnit = unit(TrWx("(in)"));

    label(TrWx("Tool Number"));
    toolNumberText = field(kToolNumberId);
    spacer();

    label(TrWx("Tip Angle"));
    wxArrayString entries;
    // The order of TipAngleEntries is kept, as OnTipAngleSelected finds the angle by position and
    // not by the translated text.
    for (const std::string& entry : TipAngleEntries())
        entries.Add(TrWx(entry.c_str()));
    tipAngleChoice = new wxChoice(this, kTipAngleId, wxDefaultPosition, wxSize(60, -1), entries);
    grid->Add(tipAngleChoice, 0, wxALIGN_CENTER | wxALL, 5);
    unit(TrWx("Degrees"));

    // Kept in a member because LoadDrill renames it for a spot drill.
    depthLabel = label(TrWx("Extra Breakthru"));
    depthText = field(kDepthId);
    depthUnit = unit(TrWx("(in)"));

    label(TrWx("Plunge Rate"));
    plungeText = field(kPlungeId);
    plungeUnit = unit(TrWx("(in)"));

    label(TrWx("RPM"));
    rpmText = field(kRpmId);
    spacer();

    for (wxControl* text : {diameterText, toolNumberText, depthText, plungeText, rpmText})
        WidenFieldFor(text, WidestLengthNumbers());
    std::vector<wxString> angles(entries.begin(), entries.end());
    WidenFieldFor(tipAngleChoice, angles);

    enabledCheck = new wxCheckBox(this, kEnabledId, TrWx("Enabled"));
    enabledCheck->SetValue(false);
    values->Add(enabledCheck, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, TrWx("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, TrWx("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // These validators point into buffer, so loading a drill must refill buffer in place. The
    // length fields get none: PutLengths and GetLengths move their values.
    toolNumberText->SetValidator(CTypedNumberValidator(&buffer.toolNumber, kMinToolNumber, kMaxToolNumber,
                                                       TrWx("Tool Number")));
    rpmText->SetValidator(CTypedNumberValidator(&buffer.rpm, static_cast<int>(kDrillRpmRange.min),
                                                static_cast<int>(kDrillRpmRange.max), TrWx("RPM")));
    enabledCheck->SetValidator(wxGenericValidator(&buffer.enabled));
    PutLengths();
}

int dlgSelectDrills::ShowModal()
{
    if (!drills || drills->empty())
        return wxID_CANCEL;
    // Clears the column as well as the rows, so the dialog can be shown again with other drills or
    // another unit.
    drillList->ClearAll();
    drillList->InsertColumn(0, TrWx("Diameter"), wxLIST_FORMAT_LEFT);
    drillList->SetColumnWidth(0, 145);
    const wxString unitText = metric ? "(mm)" : "(in)";
    for (wxStaticText* label : {diameterUnit, depthUnit, plungeUnit})
        label->SetLabel(unitText);
    // Row and drill share the same index, which LoadDrill counts on when it uses the row number to
    // reach into drills.
    for (std::size_t i = 0; i < drills->size(); ++i) {
        const drill_group& drill = (*drills)[i];
        const wxString text = drill.spot ? TrWx("Spot Drill") : wxString::FromUTF8(DrillRowText(drill, metric));
        const long row = drillList->InsertItem(static_cast<long>(i), text);
        drillList->SetItemData(row, static_cast<long>(i));
    }
    // No row is current yet, so the first LoadDrill does not store what the buffer held before
    // over a drill.
    currentRow = -1;
    drillList->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The list may not report a selection made in code.
    if (currentRow == -1)
        LoadDrill(0);
    return wxDialog::ShowModal();
}

// With row 0 current, loading row 2 checks and stores row 0, then fills the fields from row 2. A
// refused value or a row outside the list answers false and leaves currentRow as it was; with no
// drills there is nothing to do and the answer is true.
bool dlgSelectDrills::LoadDrill(int row)
{
    if (!drills)
        return true;
    if (row < 0 || static_cast<std::size_t>(row) >= drills->size())
        return false;
    if (currentRow != -1) {
        if (!Validate())
            return false;
        GetLengths();
        TransferDataFromWindow();
        if (!CheckDrill())
            return false;
        StoreDrill();
    }
    currentRow = -1;
    const drill_group& drill = (*drills)[static_cast<std::size_t>(row)];
    buffer = LoadDrillBuffer(drill);
    currentRow = row;

    tipAngleChoice->SetSelection(TipAngleEntryFor(buffer.tipAngle));
    depthLabel->SetLabel(drill.spot ? TrWx("Max Drill Depth") : TrWx("Extra Breakthru"));
    // Only a spot drill's diameter can be typed; for the others the field just shows it.
    diameterText->Enable(drill.spot);
    PutLengths();
    TransferDataToWindow();
    return true;
}

void dlgSelectDrills::ShowMessage(const wxString& text, const wxString& caption)
{
    // With this dialog as parent the box cannot open behind it.
    wxMessageBox(text, caption, wxOK | wxCENTRE, this);
}

bool dlgSelectDrills::CheckDrill()
{
    // Picks the name under which the depth field is shown, the same choice LoadDrill makes, so a
    // message names the label the user sees.
    const bool spot = drills && currentRow >= 0 && static_cast<std::size_t>(currentRow) < drills->size() &&
                      (*drills)[static_cast<std::size_t>(currentRow)].spot;
    if (const auto problem =
            CheckDrillLengths(buffer, metric, TrWx(spot ? "Max Drill Depth" : "Extra Breakthru").ToStdWstring())) {
        ShowMessage(*problem, TrWx("Error"));
        return false;
    }
    // A null answer means no problem; the message comes back untranslated and is translated below.
    const char* message = CheckDrillBuffer(buffer);
    if (!message)
        return true;
    ShowMessage(TrWx(message), TrWx("Error"));
    return false;
}

void dlgSelectDrills::StoreDrill()
{
    if (!drills || currentRow < 0 || static_cast<std::size_t>(currentRow) >= drills->size())
        return;
    StoreDrillBuffer(buffer, (*drills)[static_cast<std::size_t>(currentRow)]);
}

void dlgSelectDrills::PutLengths()
{
    SetDimensionText(diameterText, buffer.diameter, metric);
    SetDimensionText(depthText, buffer.depthValue, metric);
    SetDimensionText(plungeText, buffer.plungeRate, metric);
}

// Must run before CheckDrill or StoreDrill, which work from the buffer and not from the fields.
void dlgSelectDrills::GetLengths()
{
    GetDimensionFromText(diameterText, buffer.diameter, metric);
    GetDimensionFromText(depthText, buffer.depthValue, metric);
    GetDimensionFromText(plungeText, buffer.plungeRate, metric);
}

void dlgSelectDrills::OnListItemSelected(wxListEvent& event) { LoadDrill(static_cast<int>(event.GetIndex())); }

void dlgSelectDrills::OnListItemDeselected(wxListEvent&)
{
    if (!drills || currentRow == -1)
        return;
    GetLengths();
    TransferDataFromWindow();
    StoreDrill();
    // With no row current, the selection that follows loads the new row without storing again.
    currentRow = -1;
}

void dlgSelectDrills::OnTipAngleSelected(wxCommandEvent&)
{
    if (currentRow == -1)
        return;
    const int index = tipAngleChoice->GetSelection();
    // With nothing selected GetSelection gives -1, which must not be turned into an index.
    if (index >= 0 && static_cast<std::size_t>(index) < TipAngleEntries().size())
        buffer.tipAngle = TipAngleOfEntry(TipAngleEntries()[static_cast<std::size_t>(index)]);
}

void dlgSelectDrills::OnOK(wxCommandEvent&)
{
    // A refused field has said so, naming itself and its range.
    if (!Validate())
        return;
    if (!TransferDataFromWindow()) {
        ShowMessage(TrWx("Transfer Failed"), TrWx("ERROR"));
        return;
    }
    // A field without a finite number reads as NaN, which the check names with its range.
    GetLengths();
    // The check has named the field; a second box would say nothing more.
    if (!CheckDrill())
        return;
    // Only the row on show still needs storing, as the others were stored when they were left.
    StoreDrill();
    EndModal(wxID_OK);
}
