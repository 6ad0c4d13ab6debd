#pragma once
// The one create-or-edit flow of every operation command: a command run without
// a "UUID" makes a new operation from the stored defaults and the feeds proposed
// for its tool; with one it reopens that operation. Each command supplies only
// what differs between kinds. GUI thread only.

#include <functional>
#include <memory>
#include <string>

#include "camlib/FeedsAndSpeeds.h"

class CBrenvik;
class CBrenvikDoc;
class CCAMCommand;
class CJob;
class CMachineOp;
class CTool;
class json_value;
class MachineDefinition;
class MaterialDefinition;

using FeedsProposal = std::function<FeedsAndSpeeds(const MachineDefinition&, const MaterialDefinition&,
                                                   const std::shared_ptr<CTool>&)>;

struct ToolpathCommandHooks {
    // A new operation with its constructor defaults.
    std::function<std::shared_ptr<CMachineOp>()> make;
    // True for an operation the command edits.
    std::function<bool(const CMachineOp&)> isKind;
    // The proposal a new operation starts from.
    FeedsProposal propose;
    // Writes the command's own proposed values (rates and speed are written by the flow).
    std::function<void(CMachineOp&, const FeedsAndSpeeds&)> applyProposal;
    // The values the command imposes on every operation it opens.
    std::function<void(CMachineOp&)> force;
    // Shows the dialog on a working copy of the operation. Only on OK does it call
    // prepare (tolerance and forced values), then write the copy back.
    std::function<bool(CMachineOp&, bool displayMM, const std::function<void(CMachineOp&)>& prepare)> edit;
    // The "No file loaded" refusal comes after the command counts as running, so
    // the job panel is refreshed when it ends.
    bool refuseInsideGuard = false;
};

// True when the dialog was confirmed: a new operation is handed to the job, an
// edited one stays where it is listed (RefreshEditedCopies).
bool RunToolpathCommand(CCAMCommand& command, CBrenvik* app, CBrenvikDoc* doc, const json_value& args,
                        const ToolpathCommandHooks& hooks);

// After a confirmed edit: the copies under the same uuid in the job's setups
// take the edited operation's values; a setup that does not list it gains nothing.
void RefreshEditedCopies(const CJob& job, const std::shared_ptr<CMachineOp>& op);

// "UUID" of an argument object; empty when missing or not a string.
std::string ArgumentUuid(const json_value& args);

// The tool's diameter in millimetres; 0 without a tool or a usable diameter.
double UsableDiameter(const std::shared_ptr<CTool>& tool);
// A stepover as a percentage of the tool's diameter, kept within 1..100; the
// fallback when there is no tool (or one without a usable diameter).
double StepoverPercent(double stepoverMM, const std::shared_ptr<CTool>& tool, double fallback);
// The stepover in millimetres of a percentage of the tool's diameter.
double StepoverFromPercent(double percent, const std::shared_ptr<CTool>& tool);
// The feeds-and-speeds tables' proposals in the form the flow and the tool
// buttons take: cutting data for clearing and for finishing passes.
FeedsAndSpeeds ClearingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                const std::shared_ptr<CTool>& tool);
FeedsAndSpeeds FinishingProposal(const MachineDefinition& machine, const MaterialDefinition& material,
                                 const std::shared_ptr<CTool>& tool);
// The proposal for a tool picked in a dialog: the current machine and the document's material.
FeedsAndSpeeds ProposalForPickedTool(const FeedsProposal& propose, const std::shared_ptr<CTool>& tool);
