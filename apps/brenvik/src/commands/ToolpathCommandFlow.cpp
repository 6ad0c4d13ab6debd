/*
 * Runs the shared create-or-edit sequence of the operation commands, with the hooks filling in
 * what differs between kinds. It obtains an operation, new or found by its UUID, lets the edit
 * hook show the dialog, and on confirmation saves the values as defaults and updates the job. A
 * refusal or a cancelled dialog returns false before the defaults or the job's list are touched.
 * The small helpers for diameter, stepover and proposals are shared with the dialogs.
 */
#include "ToolpathCommandFlow.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "Command.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "brenvik/Geometry.h"
#include "camlib/CamSetup.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineOp.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "gui/OperationDefaultsPrefs.h"

namespace {

bool HasModel(CBrenvikDoc* doc)
{
    auto geometry = doc ? doc->GetGeometry() : nullptr;
    return geometry && !geometry->IsEmpty();
}

// A proposal value the operation may take: stored defaults and a tool's own data
// come from files the user can edit.
bool Usable(double value) { return std::isfinite(value) && value > 0; }

// Each value is judged on its own, so one bad figure does not keep the others from being applied.
void ApplyRates(CMachineOp& op, const FeedsAndSpeeds& proposal)
{
    if (Usable(proposal.feedrate))
        op.SetFeedrate(Dimension::FromMM(proposal.feedrate));
    else
        spdlog::warn("The proposed feed rate {} was not usable; the operation keeps its own", proposal.feedrate);
    if (Usable(proposal.plungerate))
        op.SetPlungeRate(Dimension::FromMM(proposal.plungerate));
    else
        spdlog::warn("The proposed plunge rate {} was not usable; the operation keeps its own", proposal.plungerate);
    // The upper bound keeps the cast within the range of int. The fraction is dropped, so 12000.7
    // becomes 12000.
    if (Usable(proposal.rpm) && proposal.rpm < 1e9)
        op.SetRPM(static_cast<int>(proposal.rpm));
}

// The order matters: stored defaults replace the constructor's values, the tool is settled next,
// and only then can feeds be proposed for it. The proposal goes in last and so overrides the
// stored rates.
std::shared_ptr<CMachineOp> NewOperation(CBrenvik* app, CBrenvikDoc* doc, const ToolpathCommandHooks& hooks)
{
    std::shared_ptr<CMachineOp> op = hooks.make();
    LoadOperationDefaults(op);
    // Comes after the defaults are loaded, so that a stored disabled state does not carry over to
    // a new operation.
    op->SetEnabled(true);
    std::shared_ptr<CTool> tool = op->GetTool();
    if (!tool || !tool->IsValid()) {
        if (tool)
            spdlog::warn("The stored tool of {} was not valid; the default tool is used",
                         op->GetDefaultsKey());
        tool = GetDefaultTool();
        op->SetTool(tool);
    }
    const FeedsAndSpeeds proposal = hooks.propose(app->GetCurrentMachine(), doc->GetMaterial(), tool);
    ApplyRates(*op, proposal);
    // Runs after the common rates are set, so a hook that writes a rate itself has the last word.
    hooks.applyProposal(*op, proposal);
    return op;
}

}  // namespace

// Matches by UUID and skips the edited object itself, which already holds the new values. Each
// setup gets its own clone, so the setups do not share one object.
void RefreshEditedCopies(const CJob& job, const std::shared_ptr<CMachineOp>& op)
{
    for (const auto& setup : job.GetSetups())
        for (const auto& listed : setup->GetOps())
            if (listed != op && listed->GetUUID() == op->GetUUID()) {
                // The switches belong to the setup's row (the job panel's check box,
                // the inspection's choice), not to the values the dialog edits.
                std::shared_ptr<CMachineOp> copy = op->Clone();
                copy->SetEnabled(listed->IsEnabled());
                copy->SetSelected(listed->IsSelected());
                setup->AddOp(std::move(copy));
            }
}

double UsableDiameter(const std::shared_ptr<CTool>& tool)
{
    if (!tool)
        return 0.0;
    const double diameter = tool->GetDiameterMM();
    return std::isfinite(diameter) && diameter > 0 ? diameter : 0.0;
}

std::string ArgumentUuid(const json_value& args)
{
    std::string uuid;
    if (!args.Get("UUID").GetString(uuid))
        uuid.clear();
    return uuid;
}

// The fallback also answers a stepover that is not finite. On a 10 mm tool, 4 mm gives 40, while
// 0.05 mm would be 0.5 and is raised to 1.
double StepoverPercent(double stepoverMM, const std::shared_ptr<CTool>& tool, double fallback)
{
    const double diameter = UsableDiameter(tool);
    if (diameter <= 0 || !std::isfinite(stepoverMM))
        return fallback;
    return std::clamp(stepoverMM / diameter * 100.0, 1.0, 100.0);
}

// Applies no limits, unlike StepoverPercent: 40 percent of a 10 mm tool is 4 mm, and without a
// usable diameter the result is 0.
double StepoverFromPercent(double percent, const std::shared_ptr<CTool>& tool)
{
    return UsableDiameter(tool) * percent / 100.0;
}

FeedsAndSpeeds ClearingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                const std::shared_ptr<CTool>& tool)
{
    return FeedsSpeedsForClearing(machine, material, tool, false);
}

FeedsAndSpeeds FinishingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                 const std::shared_ptr<CTool>& tool)
{
    return FeedsSpeedsForFinishing(machine, material, tool, false);
}

// Reads the document through the controller, so a document must be open when a dialog calls this.
FeedsAndSpeeds ProposalForPickedTool(const FeedsProposal& propose, const std::shared_ptr<CTool>& tool)
{
    CBrenvik& app = GetController();
    return propose(app.GetCurrentMachine(), app.GetDoc()->GetMaterial(), tool);
}

bool RunToolpathCommand(CCAMCommand& command, CBrenvik* app, CBrenvikDoc* doc, const json_value& args,
                        const ToolpathCommandHooks& hooks)
{
    // Returns true when the command must stop, after warning the user.
    const auto refuseWithoutModel = [doc] {
        if (HasModel(doc))
            return false;
        GetPlatform()->Warning(wxGetTranslation("No file loaded").ToStdWstring());
        return true;
    };
    // The hook's flag picks one of two moments for the same test. Here a refusal returns before
    // the guard exists; below it returns with the guard in place, whose destructor then runs.
    if (!hooks.refuseInsideGuard && refuseWithoutModel())
        return false;
    CCommandGuard guard(&command);
    if (hooks.refuseInsideGuard && refuseWithoutModel())
        return false;
    std::shared_ptr<CJob> job = doc->GetJob();
    if (!job)
        return false;
    const std::string uuid = ArgumentUuid(args);
    std::shared_ptr<CMachineOp> op;
    if (uuid.empty()) {
        op = NewOperation(app, doc, hooks);
    } else {
        op = FindMachineOp(job, uuid);
        // An unknown UUID, or one belonging to another kind of operation, ends the command without
        // a message.
        if (!op || !hooks.isKind(*op))
            return false;
    }
    const double tolerance = job->GetTolerance();
    // The forced values come after the tolerance, so a force hook may replace it. The function
    // refers to local variables here and must not be kept by the edit hook beyond its call.
    const auto prepare = [&](CMachineOp& target) {
        target.SetTolerance(Dimension::FromMM(tolerance));
        if (hooks.force)
            hooks.force(target);
    };
    // On cancel a new operation is simply released, as it has not yet been given to the job.
    if (!hooks.edit(*op, app->GetDisplayMM(), prepare))
        return false;
    // Confirmed edits are saved as defaults too, so the next new operation of that kind starts
    // from them.
    SaveOperationDefaults(op);
    // Only a new operation is handed to the job. Handing it an edited one would
    // give a copy to every setup that lacks one, such as the bottom setup of a
    // quick flip, whose facing and edge passes belong to the top setup alone.
    if (uuid.empty())
        job->AddMachineOp(op);
    else
        RefreshEditedCopies(*job, op);
    return true;
}
