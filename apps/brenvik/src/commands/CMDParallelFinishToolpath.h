#pragma once
// "parallel_finish_toolpath": creates or edits a parallel (raster) finishing operation.

#include "Command.h"

class CCMDParallelFinishToolpath : public CCAMCommand {
public:
    CCMDParallelFinishToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "parallel_finish_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
