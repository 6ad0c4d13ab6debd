/*
 * Builds a dialog whose buttons and keys are passed to a target object, which does the work on the
 * model. Flip, Done, closing the window and Escape go straight to the target, while Align first
 * reads and range-checks the offset. The last accepted alignment is held in file-level variables,
 * so the next dialog constructed starts from it. The target is looked up at each event, so it can
 * be set after construction.
 */
#include "commands/dlgArrange.h"

#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineLimits.h"
#include "gui/FormFields.h"
#include "gui/RangeChecks.h"

namespace {

// For the life of the process only: not a preference.
int lastAlignChoice = 0;
double lastAlignOffset = 0.0;

wxSizerFlags Cell() { return wxSizerFlags().Border(wxALL, 5).Align(wxALIGN_CENTER); }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(dlgArrange, wxDialog);

int dlgArrange::GetLastAlignChoice() { return lastAlignChoice; }
double dlgArrange::GetLastAlignOffset() { return lastAlignOffset; }
// Affects dialogs constructed afterwards; one already open keeps what its controls show.
void dlgArrange::ForgetLastAlignment()
{
    lastAlignChoice = 0;
    lastAlignOffset = 0.0;
}

dlgArrange::dlgArrange(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size, long style)
{
    // The controls exist only once Create has run, so the remembered choice, the offset and the
    // unit label are filled in after it.
    Create(parent, id, caption, pos, size, style);
    const bool isMM = CBrenvik::GetInstance().GetDisplayMM();
    alignTo->SetSelection(lastAlignChoice);
    SetDimensionText(offsetText, lastAlignOffset, isMM);
    SetLengthUnitLabel(unitLabel, isMM);
}

bool dlgArrange::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style)
{
    // Command events, such as button presses, stop at the dialog instead of travelling on to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    // The sizer measures the finished controls to set the dialog's size and its minimum, so this
    // follows CreateControls. Centring comes last because it depends on that size.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgArrange::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Select one or more objects in the 3D view.")),
             0, wxALL | wxALIGN_CENTER_HORIZONTAL, 15);

    auto* transform = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Transform"));
    // The static box is the parent of the controls inside it, not just a frame round them. That
    // lets EnableGroups switch the whole group with one call.
    transformBox = transform->GetStaticBox();
    top->Add(transform, 0, wxEXPAND | wxALL, 5);
    auto* rotateGrid = new wxFlexGridSizer(4, 0, 0);
    transform->Add(rotateGrid, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    rotateGrid->Add(new wxStaticText(transformBox, wxID_STATIC, wxGetTranslation("Rotate Around:")), Cell());
    // Turning is done with the X, Y and Z keys in the view; these buttons only show it.
    for (const char* axis : {"X", "Y", "Z"})
        rotateGrid->Add(new wxButton(transformBox, wxID_ANY, wxGetTranslation(axis)), Cell());
    transform->Add(new wxButton(transformBox, ID_FLIP, wxGetTranslation("Flip")), 0,
                   wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    transform->Add(new wxButton(transformBox, wxID_ANY, wxGetTranslation("Move")), 0,
                   wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    auto* align = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Align Z Position"));
    alignBox = align->GetStaticBox();
    top->Add(align, 0, wxEXPAND | wxALL, 5);
    auto* alignGrid = new wxFlexGridSizer(3, 0, 0);
    align->Add(alignGrid, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    alignGrid->Add(new wxStaticText(alignBox, wxID_STATIC, wxGetTranslation("Align To:")), Cell());
    wxArrayString choices;
    // The order matters: OnAlign reads index 0 as the stock's bottom and index 1 as its top.
    choices.Add(wxGetTranslation("Stock Bottom"));
    choices.Add(wxGetTranslation("Stock Top"));
    alignTo = new wxChoice(alignBox, ID_ALIGN_TO, wxDefaultPosition, wxDefaultSize, choices);
    alignGrid->Add(alignTo, Cell());
    // An empty cell fills the third column, so that the offset's label starts the next row of the
    // three-column grid.
    alignGrid->Add(5, 5, 0, wxALL | wxALIGN_CENTER, 5);
    alignGrid->Add(new wxStaticText(alignBox, wxID_STATIC, wxGetTranslation("Offset Distance:")), Cell());
    offsetText = new wxTextCtrl(alignBox, ID_OFFSET, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    alignGrid->Add(offsetText, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxEXPAND, 5);
    // A placeholder, which the constructor replaces with the unit in use.
    unitLabel = new wxStaticText(alignBox, wxID_STATIC, wxGetTranslation("Static text"));
    alignGrid->Add(unitLabel, Cell());
    align->Add(new wxButton(alignBox, ID_ALIGN, wxGetTranslation("Align")), 0, wxALL | wxALIGN_CENTER_HORIZONTAL,
               5);

    top->Add(new wxButton(this, ID_DONE, wxGetTranslation("Done"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "done"),
             0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    // The event is not skipped, so the toolkit's own close handling does not run. Taking the
    // window down is left to the target.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (target)
            target->Done();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (target)
            target->FlipSelected();
    }, ID_FLIP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAlign(); }, ID_ALIGN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (target)
            target->Done();
    }, ID_DONE);
    Bind(wxEVT_CHAR_HOOK, &dlgArrange::OnCharHook, this);
}

// Runs before the focused control sees the key. Keys other than Escape are skipped so that typing
// in the offset field still works.
void dlgArrange::OnCharHook(wxKeyEvent& event)
{
    // The toolkit would close the dialog on Escape, and closing accepts.
    if (event.GetKeyCode() == WXK_ESCAPE && target) {
        target->Cancel();
        return;
    }
    event.Skip();
}

void dlgArrange::EnableGroups(int count)
{
    transformBox->Enable(count > 0);
    alignBox->Enable(count > 0);
}

// A refused offset returns before anything is remembered or moved, so the last good alignment
// survives a typing mistake.
void dlgArrange::OnAlign()
{
    const bool isMM = CBrenvik::GetInstance().GetDisplayMM();
    double offset = 0.0;
    GetDimensionFromText(offsetText, offset, isMM);
    // The model moves by the offset: as far as a machine's largest travel, either way.
    if (!CheckDimensionRange(offsetText, offset, isMM, -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM,
                             -machine_limits::kMaxTravelInch, machine_limits::kMaxTravelInch,
                             wxGetTranslation("Offset Distance").ToStdWstring()))
        return;
    // Anything but index 1, including no selection (-1), counts as the stock's bottom. Choosing
    // the second entry stores 1 and so calls AlignZ with false.
    lastAlignChoice = alignTo->GetSelection() == 1 ? 1 : 0;
    lastAlignOffset = offset;
    if (target)
        target->AlignZ(lastAlignChoice == 0, lastAlignOffset);
}
