#pragma once
// "selectmaterial": the document's material, chosen from the built-in table and
// remembered for the next start. Operations and toolpaths are left as they are.

#include "Command.h"

class CCMDSelectMaterial : public CCAMCommand {
public:
    CCMDSelectMaterial() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "selectmaterial"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
