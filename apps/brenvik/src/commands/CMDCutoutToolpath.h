#pragma once
// "cutout_toolpath": creates or edits the 2-D cutout that frees the part from its stock.

#include "Command.h"

class CCMDCutoutToolpath : public CCAMCommand {
public:
    CCMDCutoutToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "cutout_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
