/*
 * Runs a loop around a modal list of machines: each pass reads the machines afresh, shows them,
 * and acts on the button that ended the dialog. The dialog changes no machine itself; it hands
 * back a button id and a row, and RunOnce turns these into calls on the application. Selecting or
 * cancelling ends the loop, while adding, editing or deleting leads back to a new list. Both
 * dialogs can be replaced by scripted functions, which then supply the same results.
 */
#include "CMDSelectMachine.h"

#include "gui/ListRoom.h"

#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "MachineChoice.h"
#include "MainFrameWindow.h"
#include "bv/Exception.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "dlgMachineConfig.h"
#include "../TrText.h"
#include "gui/ListRoom.h"

namespace {

constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

int ShowMachineList(const std::vector<std::wstring>& labels, int& row)
{
    // A scripted answer takes the place of the window and must set `row` itself, as the dialog
    // would.
    if (const auto& scripted = GetMachineListDialogs().list)
        return scripted(labels, row);
    auto* dialog = new dlgSelectMachine(GetMainFrameWindow(), wxID_ANY, TrWx("Select Machine"), wxDefaultPosition,
                                        wxSize(400, 300), kDialogStyle);
    for (const std::wstring& label : labels)
        dialog->items.Add(label);
    dialog->selection = row;
    const int result = dialog->RunModal();
    // Read before Destroy, since the dialog may not be used after that. The row is -1 when nothing
    // is highlighted.
    row = dialog->selection;
    dialog->Destroy();
    return result;
}

int ShowMachineConfig(MachineDefinition& machine, bool displayMM)
{
    if (const auto& scripted = GetMachineListDialogs().config)
        return scripted(machine, displayMM);
    dlgMachineConfig dialog(GetMainFrameWindow(), wxID_ANY, TrWx("Machine Configuration"), wxDefaultPosition,
                            wxSize(400, 300), kDialogStyle);
    // The dialog works on its own copy, and only OK copies it back, so a cancelled configuration
    // leaves the caller's machine as it was.
    dialog.machine = machine;
    dialog.displayMM = displayMM;
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        machine = dialog.machine;
    return result;
}

// The folder is made at start-up and again when the list is first read; one
// that still cannot be made (a file in its place, no permission) ends the
// command with a message rather than listing presets as if nothing was wrong.
void RequireMachinesFolder()
{
    const std::wstring dir = GetMachinesDir();
    CreateFolderIfMissing(dir, 0700);
    // With an error code the check doesn't throw: a path that can't be examined counts as no
    // folder and gets the same message.
    std::error_code ec;
    if (std::filesystem::is_directory(FsPath(dir), ec))
        return;
    const wxString message = wxString::Format(TrWx("The machines folder %s cannot be read."), wxString(dir));
    throw bv::Exception(message.utf8_string());
}

}  // namespace

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(dlgSelectMachine, wxDialog);

// Leaves the window unmade until Create is called; the dynamic class macro needs this constructor.
dlgSelectMachine::dlgSelectMachine() = default;

dlgSelectMachine::dlgSelectMachine(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgSelectMachine::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    // Keeps the dialog's command events from travelling on to the main window, its parent.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgSelectMachine::CreateControls()
{
    const int border = FromDIP(5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);
    // The list has proportion 1 and the button row 0, so extra height from resizing goes to the
    // list alone.
    listBox = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    GiveListRoomForItsScrollBar(listBox);
    box->Add(listBox, 1, wxGROW | wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    addButton = new wxButton(this, wxID_ADD, TrWx("Add"));
    editButton = new wxButton(this, wxID_EDIT, TrWx("Edit"));
    deleteButton = new wxButton(this, wxID_DELETE, TrWx("Delete"));
    selectButton = new wxButton(this, wxID_OK, TrWx("Select"));
    for (wxButton* button : {addButton, editButton, deleteButton, selectButton})
        buttons->Add(button, 0, wxALL, border);

    // Each button ends the dialog with its own id, which RunOnce switches on. Delete alone asks
    // first, and on No the list stays open.
    addButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ADD); });
    editButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_EDIT); });
    deleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ConfirmDelete(); });
    selectButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    listBox->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    listBox->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
}

int dlgSelectMachine::RunModal()
{
    listBox->Set(items);
    // A row outside the list, such as 0 when there are no items, is left unselected rather than
    // passed to the list box.
    if (selection >= 0 && selection < static_cast<int>(listBox->GetCount()))
        listBox->SetSelection(selection);
    UpdateButtons();
    // Deferred until events are being handled again, so the fit happens once the modal loop runs.
    CallAfter([this] { Fit(); });
    const int result = ShowModal();
    selection = listBox->GetSelection();
    return result;
}

void dlgSelectMachine::UpdateButtons()
{
    const int row = listBox->GetSelection();
    if (row < 0 || row >= static_cast<int>(listBox->GetCount()))
        return;
    // The leading star in the label is all that marks a machine as not the user's own: the labels
    // passed in must carry it.
    const bool userMachine = !listBox->GetString(row).StartsWith("*");
    editButton->Enable(userMachine);
    deleteButton->Enable(userMachine);
}

void dlgSelectMachine::ConfirmDelete()
{
    wxMessageDialog question(this, TrWx("Are you sure you want to delete this machine?"), TrWx("Confirm"), wxYES_NO);
    if (question.ShowModal() == wxID_YES)
        EndModal(wxID_DELETE);
}

// ---------------------------------------------------------------------------

bool CCMDSelectMachine::Run(CBrenvik* app, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    // An exception from the folder check also leaves this loop.
    while (RunOnce(app)) {
    }
    return true;
}

bool CCMDSelectMachine::RunOnce(CBrenvik* app)
{
    RequireMachinesFolder();
    // Row numbers from the dialog index this copy, so the labels must keep its order.
    const std::vector<MachineDefinition> machines = app->GetMachines();
    int row = HighlightedMachineRow(machines, app->GetCurrentMachineUuid());
    const int result = ShowMachineList(MachineLabels(machines), row);
    // With three machines, rows 0 to 2 pass; -1, for no highlighted row, makes Select, Delete and
    // Edit change nothing.
    const bool rowListed = row >= 0 && row < static_cast<int>(machines.size());
    switch (result) {
    case wxID_CANCEL:
        return false;
    case wxID_OK:
        if (rowListed)
            app->SetCurrentMachine(machines[row].uuid);
        return false;
    case wxID_DELETE:
        if (rowListed)
            app->DeleteMachine(machines[row].uuid);
        return true;
    default:
        break;
    }
    // Only Add and Edit get this far: Add starts from a default machine, Edit from a copy of the
    // listed one.
    MachineDefinition machine;
    if (result == wxID_EDIT) {
        if (!rowListed)
            return true;
        machine = machines[row];
    }
    if (ShowMachineConfig(machine, app->GetDisplayMM()) == wxID_OK) {
        // An edited machine becomes the current one too, even if another was current before.
        app->AddMachine(machine);
        app->SetCurrentMachine(machine.uuid);
    }
    return true;
}
