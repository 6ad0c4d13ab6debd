#pragma once
// "SetDefaultUnits": asks a new user once whether lengths are shown in
// millimetres or inches.

#include "Command.h"

class CCMDDefaultUnits : public CCAMCommand {
public:
    CCMDDefaultUnits() { Register(); }
    // Always true; asks only while the question has not been answered.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SetDefaultUnits"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
