/*
 * Creates or edits a contour or pocket operation in a flow that can outlive Run. Start checks the
 * operation and model and copies the values and paths. ShowDialog then leads to Accept, to
 * StartPicking or to Finish. Picking is asynchronous: Run returns while it is under way, and
 * OnPickingDone takes the chosen paths and reopens the dialog with the values kept. The operation
 * is written only in Accept, and Finish drops the flow's state on every way out. The pocket
 * command borrows the contour command's flow, so both share one state.
 */
#include "CMDToolpathContour2.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "MainFrameWindow.h"
#include "OperationDialogKit.h"
#include "ToolpathCommandFlow.h"
#include "XrcDialogResource.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/json.h"
#include "camlib/FeedsAndSpeeds.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "gui/FormFields.h"
#include "gui/OperationDefaultsPrefs.h"

namespace {

constexpr const char* kContourResource = "CONTOUR_TOOLPATH_DIALOG";

ContourDialogScript& Script()
{
    static ContourDialogScript script;
    return script;
}

int ShowContourDialog(ContourValues& values)
{
    // A script returns the dialog code itself, and no window is made.
    if (Script())
        return Script()(values);
    auto* dialog = new ContourDialog(GetMainFrameWindow());
    // A dialog whose resource did not load counts as cancelled, which ends the flow after the
    // report.
    int code = wxID_CANCEL;
    if (dialog->IsComplete()) {
        dialog->values = values;
        code = dialog->Run();
        // Copied back for every code, not just OK, because leaving for the picking must keep what
        // was typed.
        values = dialog->values;
    } else {
        ReportIncompleteDialog(dialog->Problem());
    }
    // wxWidgets windows are released through Destroy rather than delete.
    dialog->Destroy();
    return code;
}

}  // namespace

void SetContourDialogScript(ContourDialogScript script) { Script() = std::move(script); }

// With the picker moved out, the member is already null when the picker's destruction reports
// back, and OnPickingDone returns at once.
CCMDToolpathContour2::~CCMDToolpathContour2()
{
    // A picker destroyed while it is still held would report back into this object.
    std::unique_ptr<ContourPicking> ending = std::move(picker);
}

bool CCMDToolpathContour2::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    return RunFlow(app, doc, args, false);
}

bool CCMDToolpathContour2::RunPocket(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    return RunFlow(app, doc, args, true);
}

bool CCMDToolpathContour2::RunFlow(CBrenvik* app, CBrenvikDoc* doc, const json_value& args, bool pocket)
{
    editing = false;
    controller = app;
    document = doc;
    const std::string uuid = ArgumentUuid(args);
    if (uuid.empty()) {
        operation = pocket ? std::shared_ptr<CMachineOp>(std::make_shared<bvOpPocket>())
                           : std::shared_ptr<CMachineOp>(std::make_shared<bvOpContour>());
        LoadOperationDefaults(operation);
    } else {
        // An unknown UUID gives a null operation, which Start turns into a plain false.
        operation = FindMachineOp(doc ? doc->GetJob() : nullptr, uuid);
        editing = true;
    }
    // The command may already be marked as running when something throws, so the state is cleared
    // before the exception travels on.
    try {
        return Start();
    } catch (...) {
        Finish();
        throw;
    }
}

bool CCMDToolpathContour2::Start()
{
    if (!operation) {
        Finish();
        return false;
    }
    // Read from the operation itself: the pocket flag of RunFlow only picks the kind of a new one,
    // so an existing pocket is edited as a pocket whichever command opened it.
    isPocket = dynamic_cast<bvOpPocket*>(operation.get()) != nullptr;
    pickRadius = ContourPickRadius(operation->GetTool());
    // Begun by hand instead of with a CCommandGuard, because the command must stay running after
    // Run returns while paths are being picked.
    BeginCommand();
    auto geometry = document ? document->GetGeometry() : nullptr;
    if (!dynamic_cast<CPolygonModel2*>(geometry.get())) {
        GetPlatform()->Error(wxGetTranslation("Contour toolpaths require a polygon geometry").ToStdWstring());
        Finish();
        return false;
    }
    CMachineOp2D* op2d = AsMachineOp2D(operation.get());
    if (!op2d) {
        Finish();
        return false;
    }
    // From here on the flow works on these paths; the operation gets them back only in Accept.
    contours = op2d->GetContours();
    DropUnusableContours(contours);
    dialog = ContourValuesFrom(*operation, isPocket, controller->GetDisplayMM());
    ShowDialog();
    return true;
}

// Reached from Start and again after each picking, so the path count is renewed every time before
// the dialog opens.
void CCMDToolpathContour2::ShowDialog()
{
    if (!operation || !AsMachineOp2D(operation.get()) || !dialog) {
        Finish();
        return;
    }
    dialog->polylineCount = static_cast<int>(contours.size());
    const int code = ShowContourDialog(*dialog);
    if (code == wxID_OK)
        Accept();
    else if (code == wxID_MORE)
        StartPicking();
    else
        Finish();
}

void CCMDToolpathContour2::Accept()
{
    CMachineOp2D* op2d = AsMachineOp2D(operation.get());
    WriteContourValues(*dialog, *operation);
    // Emptied first, so the operation ends up with exactly the chosen paths and none twice.
    op2d->ClearContours();
    for (const OpContour& contour : contours)
        op2d->AddContour(contour);
    // An edited operation is already in the job and only its copies need refreshing; a new one is
    // added now, so a cancelled creation never reaches the job.
    if (editing)
        RefreshEditedCopies(*document->GetJob(), operation);
    else
        document->GetJob()->AddMachineOp(operation);
    // The accepted values become the starting point for the next new operation, which loads them
    // in RunFlow.
    SaveOperationDefaults(operation);
    Finish();
}

void CCMDToolpathContour2::StartPicking()
{
    // Picking already under way is left to go on.
    if (picker)
        return;
    picker = StartContourPicking(contours, [this](bool ok) { OnPickingDone(ok); }, pickRadius);
    // No picker means no callback will come, so the flow has to end here.
    if (!picker)
        Finish();
}

void CCMDToolpathContour2::OnPickingDone(bool ok)
{
    // Runs inside the picker's own button handling: a failure here must still end the flow.
    try {
        if (!picker)
            return;
        // Cancel keeps the paths chosen before the picking.
        if (ok)
            picker->GetSelection(contours);
        // The member must be empty before the dialog reopens, or a second request to select paths
        // would return early in StartPicking.
        std::unique_ptr<ContourPicking> done = std::move(picker);
        done.reset();
        ShowDialog();
    } catch (const std::exception& e) {
        // The flow ends before the message is shown, so the command is no longer running while the
        // box is open.
        Finish();
        GetPlatform()->Error(ToWide(e.what()));
    }
}

void CCMDToolpathContour2::OnAppClosing()
{
    if (IsRunning())
        Finish();
}

// May be called at any stage and more than once: the resets do nothing on empty members, and
// EndCommand is called only while the command is running.
void CCMDToolpathContour2::Finish()
{
    // Taken out first: destroying a picker that has not reported tells us it ended.
    std::unique_ptr<ContourPicking> ending = std::move(picker);
    ending.reset();
    dialog.reset();
    operation.reset();
    contours.clear();
    if (IsRunning())
        EndCommand();
}

bool CCMDToolpathPocket2::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    // The running state, the picker and the operation then belong to the contour command; without
    // that command registered the result is false.
    auto* contour = dynamic_cast<CCMDToolpathContour2*>(FindCommand("toolpath_contour"));
    return contour && contour->RunPocket(app, doc, args);
}

ContourDialog::ContourDialog(wxWindow* parent) { CreateControls(parent); }

void ContourDialog::CreateControls(wxWindow* parent)
{
    // A non-empty problem marks the dialog as unusable. ShowContourDialog checks for this before
    // calling Run, which uses the controls without testing them.
    problem = LoadOperationDialog(this, kContourResource, "contour_toolpath.xrc", parent);
    if (!problem.empty())
        return;
    ResourceControls find(this, kContourResource);
    stepoverCtrl = find.Find<wxTextCtrl>("idStepover", "stepoverCtrl");
    stepdownCtrl = find.Find<wxTextCtrl>("idDepthPerPass", "stepdownCtrl");
    feedrateCtrl = find.Find<wxTextCtrl>("idFeedrate", "feedrateCtrl");
    plungerateCtrl = find.Find<wxTextCtrl>("idPlungeRate", "plungerateCtrl");
    rpmCtrl = find.Find<wxTextCtrl>("idRPM", "rpmCtrl");
    stepoverLabel = find.Find<wxStaticText>("idStepoverLabel");
    polylineLabel = find.Find<wxStaticText>("idPolylineLabel");
    toolTextCtrl = find.Find<wxStaticText>("idToolText");
    unitsText = find.Find<wxStaticText>("idUnitsText");
    wxButton* toolButton = find.Find<wxButton>("idToolButton");
    wxButton* select = find.Find<wxButton>("idSelectPolylines");
    wxButton* ok = find.Find<wxButton>("wxID_OK");
    wxButton* cancel = find.Find<wxButton>("wxID_CANCEL");
    // Missing controls are gathered into one problem text, and the return below keeps the bindings
    // from using a null button.
    problem = find.Problem();
    if (!problem.empty())
        return;
    select->Bind(wxEVT_BUTTON, &ContourDialog::OnSelectPolylines, this);
    cancel->Bind(wxEVT_BUTTON, &ContourDialog::OnCancel, this);
    toolButton->Bind(wxEVT_BUTTON, &ContourDialog::OnToolButton, this);
    ok->Bind(wxEVT_BUTTON, &ContourDialog::OnOK, this);
}

int ContourDialog::Run()
{
    SetTitle(wxGetTranslation(values.isPocket ? "Pocket Toolpath" : "Contour Toolpath"));
    // Only a pocket has a stepover, so the field and its label are hidden for a contour, and
    // FillControls and ReadControls skip the value.
    stepoverCtrl->Show(values.isPocket);
    stepoverLabel->Show(values.isPocket);
    SetUnitsCaption(unitsText, values.displayMM);
    SetLabelText(polylineLabel, PolylinesSelectedText(values.polylineCount));
    FillControls();
    // Laid out after the fields were hidden and the texts set, since both change the space the
    // controls need.
    Layout();
    return ShowModal();
}

void ContourDialog::FillControls()
{
    if (values.isPocket)
        SetShownNumber(stepoverCtrl, values.stepoverPercent, 1);
    SetDimensionText(stepdownCtrl, values.stepdown, values.displayMM);
    SetDimensionText(feedrateCtrl, values.feedrate, values.displayMM, 1);
    SetDimensionText(plungerateCtrl, values.plungerate, values.displayMM, 1);
    SetIntegerText(rpmCtrl, values.rpm);
    if (values.tool)
        SetLabelText(toolTextCtrl, values.tool->GetLabel());
}

// Takes the fields into values. With validate false nothing is checked and the result is true;
// with it true, a missing tool or the first refused value shows a message and returns false.
bool ContourDialog::ReadControls(bool validate)
{
    if (validate && !UsableTool(values.tool)) {
        GetPlatform()->Error(wxGetTranslation("No tool selected").ToStdWstring());
        return false;
    }
    if (values.isPocket)
        GetNumberFromText(stepoverCtrl, values.stepoverPercent);
    GetDimensionFromText(stepdownCtrl, values.stepdown, values.displayMM);
    GetDimensionFromText(feedrateCtrl, values.feedrate, values.displayMM);
    GetDimensionFromText(plungerateCtrl, values.plungerate, values.displayMM);
    values.rpm = ReadRpm(rpmCtrl);
    if (!validate)
        return true;
    const auto refused = CheckContourValues(values);
    if (!refused)
        return true;
    // Indexed by the field code of the refusal, so the order must match the codes of
    // CheckContourValues: code 2 leads to the rpm field, code 3 to the stepover. Codes 0 and 1
    // have no text field.
    wxTextCtrl* const fields[] = {nullptr,      nullptr,      rpmCtrl,       stepoverCtrl,
                                  stepdownCtrl, feedrateCtrl, plungerateCtrl};
    ShowRefusedField(refused->message, fields[refused->field]);
    return false;
}

void ContourDialog::OnToolButton(wxCommandEvent&)
{
    std::shared_ptr<CTool> tool = GetController().ShowToolPicker(values.tool, this);
    // Closing the picker without a tool leaves both the values and the typed text as they were.
    if (!tool)
        return;
    // The numbers shown for the old tool are replaced by the proposal for the new one, and
    // FillControls then overwrites the typed text.
    const FeedsAndSpeeds proposal = ProposalForPickedTool(ClearingProposal, tool);
    values.tool = tool;
    values.feedrate = Shown(proposal.feedrate);
    values.plungerate = Shown(proposal.plungerate);
    values.stepdown = Shown(proposal.stepdown);
    values.rpm = WholeRpm(proposal.rpm);
    values.stepoverPercent = StepoverPercent(proposal.stepover, tool, values.stepoverPercent);
    FillControls();
}

void ContourDialog::OnSelectPolylines(wxCommandEvent&)
{
    // Read without checks, so a half-filled form does not stop the user from choosing paths; the
    // values are checked later, on OK.
    ReadControls(false);
    EndModal(wxID_MORE);
}

void ContourDialog::OnOK(wxCommandEvent&)
{
    // A refused value keeps the dialog open for correction.
    if (ReadControls(true))
        EndModal(wxID_OK);
}

void ContourDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }
