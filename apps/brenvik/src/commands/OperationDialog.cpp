/*
 * Runs the shared part of a tool operation's dialog: it loads the resource, checks the controls
 * and only then binds the buttons. A derived class supplies the reading, filling and tool handling
 * that the button handlers call.
 */
#include "OperationDialog.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "OperationDialogKit.h"
#include "gui/FormFields.h"

void OperationDialog::CreateControls(const char* resource, const char* fileName,
                                     const std::function<void(ResourceControls&)>& findOwn)
{
    problem = LoadOperationDialog(this, resource, fileName);
    if (!problem.empty())
        return;
    ResourceControls find(this, resource);
    findOwn(find);
    wxButton* toolButton = find.Find<wxButton>("idToolButton");
    wxButton* ok = find.Find<wxButton>("wxID_OK");
    wxButton* cancel = find.Find<wxButton>("wxID_CANCEL");
    find.Find<wxStaticText>("idUnitsText");
    // The derived dialog's lookups went through the same finder, so its missing controls are
    // reported here too.
    problem = find.Problem();
    if (!problem.empty())
        return;
    cancel->Bind(wxEVT_BUTTON, &OperationDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &OperationDialog::OnToolButton, this);
    ok->Bind(wxEVT_BUTTON, &OperationDialog::OnOK, this);
}

bool OperationDialog::ShowWithUnits(bool displayMM)
{
    SetUnitsCaption(FindWindow(XRCID("idUnitsText")), displayMM);
    return ShowModal() == wxID_OK;
}

void OperationDialog::OnToolButton(wxCommandEvent&)
{
    // No tool returned leaves the values and controls as they were.
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(CurrentTool(), this);
    if (!tool)
        return;
    // What the user typed elsewhere survives the proposal.
    ReadControls(false);
    TakeTool(std::move(tool));
    // Filling comes last, so the controls show the values as TakeTool left them.
    FillControls();
}

void OperationDialog::OnOK(wxCommandEvent&)
{
    // A refused value keeps the dialog open.
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void OperationDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
