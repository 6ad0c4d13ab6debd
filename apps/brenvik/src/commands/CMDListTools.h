#pragma once
// "ListTools": the tool library, in the tool picker with no tool chosen.

#include "Command.h"

class CCMDListTools : public CCAMCommand {
public:
    CCMDListTools() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "ListTools"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
