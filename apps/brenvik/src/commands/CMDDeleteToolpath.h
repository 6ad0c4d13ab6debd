#pragma once
// "DeleteToolpath": removes one operation, or every operation of the job, after
// a question. Nothing restores a deleted operation.

#include "Command.h"

class CCMDDeleteToolpath : public CCAMCommand {
public:
    CCMDDeleteToolpath() { Register(); }
    // Argument "UUID": the operation; without one every operation. True once asked.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "DeleteToolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
