#pragma once
// "EditToolpath": reopens an operation in the command that creates its kind.
// May start while another command runs (an inspection, for one); the creating
// command then waits in the controller's queue.

#include "Command.h"

class CCMDEditToolpath : public CCAMCommand {
public:
    CCMDEditToolpath() : CCAMCommand(true) { Register(); }
    // Argument "UUID": the operation. True when its command was queued, or its
    // kind has none.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "EditToolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

class CMachineOp;
// The command that creates and edits operations of the kind; null for none.
const char* EditCommandFor(const CMachineOp& op);
