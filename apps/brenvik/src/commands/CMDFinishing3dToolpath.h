#pragma once
// "finishing3d_toolpath": creates or edits the composite 3-D finishing operation.

#include "Command.h"

class CCMDFinishing3dToolpath : public CCAMCommand {
public:
    CCMDFinishing3dToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "finishing3d_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
