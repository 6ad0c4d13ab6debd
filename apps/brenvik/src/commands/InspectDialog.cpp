/*
 * Shows the inspection's dialog and turns its events into calls on the inspect command. The
 * constructor loads the resource, finds the controls, fills them and binds the handlers; if
 * anything is missing the dialog stays incomplete and OpenInspectDialog destroys it unshown. The
 * rows come from RefreshList, which reads the command's job and times for the chosen setup and
 * remembers the operation behind each row. A static pointer names the open dialog from
 * construction to destruction. Done finishes the command and then destroys the dialog.
 */
#include "InspectDialog.h"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>

#include "CMDInspectToolpath.h"
#include "MainFrameWindow.h"
#include "XrcDialogResource.h"
#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineOp.h"
#include "camlib/Translate.h"
#include "gui/EscapeCloses.h"

namespace {

InspectDialog*& OpenDialog()
{
    static InspectDialog* dialog = nullptr;
    return dialog;
}

// "description (t minutes)", t with one decimal and a point in every locale.
std::wstring RowText(const CMachineOp& op, double minutes)
{
    return fmt::format(L"{} ({:.1f} {})", op.GetDescription(), minutes, bv::Translate("minutes"));
}

}  // namespace

InspectDialog* GetOpenInspectDialog() { return OpenDialog(); }

bool OpenInspectDialog(CCMDInspectToolpath& command)
{
    auto* dialog = new InspectDialog(GetMainFrameWindow(), command);
    if (!dialog->IsComplete()) {
        // wxWidgets deletes a top-level window later, once pending events are handled, so Destroy
        // is used here and not delete.
        dialog->Destroy();
        return false;
    }
    dialog->Show(true);
    return true;
}

// The dialog keeps a reference to the command, which must stay alive as long as the handlers can
// run.
InspectDialog::InspectDialog(wxWindow* parent, CCMDInspectToolpath& command) : command(command)
{
    OpenDialog() = this;
    if (!LoadXrcDialog(this, "INSPECT_TOOLPATH", "inspect_toolpath.xrc", parent)) {
        GetPlatform()->Error(XrcLoadProblem("INSPECT_TOOLPATH", "inspect_toolpath.xrc"));
        return;
    }
    list = FindXrcControl<wxCheckListBox>(this, "idList");
    setup = FindXrcControl<wxChoice>(this, "idSetup");
    simulate = FindXrcControl<wxButton>(this, "idSimulate");
    showGeometry = FindXrcControl<wxCheckBox>(this, "idShowGeometry");
    showRapids = FindXrcControl<wxCheckBox>(this, "idShowRapids");
    save = FindXrcControl<wxButton>(this, "idSave");
    done = FindXrcControl<wxButton>(this, "idDone");
    if (!IsComplete())
        return;

    // SetValue sends no event, so these ticks do not reach the command; they only show the state
    // an inspection starts with.
    showGeometry->SetValue(true);
    showRapids->SetValue(true);
    if (const std::shared_ptr<CJob> job = command.GetJob())
        for (int i = 0; i < job->GetSetupCount(); ++i)
            if (const std::shared_ptr<cam_setup> s = job->GetSetup(i))
                setup->Append(s->GetDescription());
    // The choice's index is used as the index into the job's setups, here for the first one.
    // RefreshList below needs this selection and lists nothing without it.
    setup->SetSelection(0);

    save->Bind(wxEVT_BUTTON, &InspectDialog::OnSave, this);
    done->Bind(wxEVT_BUTTON, &InspectDialog::OnDone, this);
    simulate->Bind(wxEVT_BUTTON, &InspectDialog::OnSimulate, this);
    showGeometry->Bind(wxEVT_CHECKBOX, &InspectDialog::OnShowGeometry, this);
    showRapids->Bind(wxEVT_CHECKBOX, &InspectDialog::OnShowRapids, this);
    setup->Bind(wxEVT_CHOICE, &InspectDialog::OnSetup, this);
    list->Bind(wxEVT_CHECKLISTBOX, &InspectDialog::OnList, this);
    // Hiding the dialog would leave the inspection running with no way to end it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent event;
        OnDone(event);
    });
    MakeEscapeClose(this);
    RefreshList();
}

InspectDialog::~InspectDialog()
{
    // Destruction is deferred, so a newer dialog may already have taken the pointer; only the
    // dialog it names may clear it.
    if (OpenDialog() == this)
        OpenDialog() = nullptr;
}

void InspectDialog::RefreshList()
{
    // Emptied ahead of the early returns, so that no row can lead to an operation of an earlier
    // job or setup.
    listedOps.clear();
    const std::shared_ptr<CJob> job = command.GetJob();
    if (!job)
        return;
    const int selection = setup->GetSelection();
    const auto setups = job->GetSetups();
    if (selection < 0 || selection >= static_cast<int>(setups.size()))
        return;
    list->Clear();
    const MachiningTimeTable& times = command.GetMachiningTimes();
    const auto ops = setups[selection]->GetOps();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!ops[i]->IsEnabled())
            continue;
        // Row n of the list is listedOps[n], because both skip disabled operations. With A, a
        // disabled B and C, row 1 is C while i is 2.
        listedOps.push_back(ops[i]);
        double minutes = 0.0;
        // The table counts disabled operations too, so it is read with i and not with the row. An
        // operation the table does not reach shows 0.0 minutes.
        if (selection < static_cast<int>(times.size()) && i < times[selection].size())
            minutes = times[selection][i];
        const int row = list->Append(RowText(*ops[i], minutes));
        list->Check(row, ops[i]->IsSelected());
    }
}

// The box has already changed when the event arrives, so IsChecked gives the new state. It is
// stored in the operation before the command shows the toolpaths again, since BuildDisplayPaths
// leaves out unselected operations.
void InspectDialog::OnList(wxCommandEvent& event)
{
    const int row = event.GetInt();
    if (row >= 0 && row < static_cast<int>(listedOps.size()))
        listedOps[row]->SetSelected(list->IsChecked(row));
    command.ShowToolpaths();
}

void InspectDialog::OnSetup(wxCommandEvent& event)
{
    command.SelectSetup(event.GetInt());
    simulate->SetLabelText(bv::Translate("Simulate Toolpath"));
    RefreshList();
}

void InspectDialog::OnSimulate(wxCommandEvent&)
{
    // The box and the command are set one by one because SetValue raises no event that would carry
    // the tick over.
    showGeometry->SetValue(true);
    command.SetShowGeometry(true);
    const bool shown = command.SimulateToolpath();
    simulate->SetLabelText(shown ? bv::Translate("Hide Simulation") : bv::Translate("Simulate Toolpath"));
}

void InspectDialog::OnShowGeometry(wxCommandEvent&) { command.SetShowGeometry(showGeometry->GetValue()); }

void InspectDialog::OnShowRapids(wxCommandEvent&) { command.SetShowRapids(showRapids->GetValue()); }

void InspectDialog::OnSave(wxCommandEvent&) { command.OnSave(); }

void InspectDialog::OnDone(wxCommandEvent&)
{
    // Finished first, while the dialog and its controls still exist.
    command.Finish();
    Destroy();
}
