#pragma once
// "add_default_tools": puts the eight default inch end mills into the tool
// library, each unless an equal tool is there already.

#include "Command.h"

class CCMDAddDefaultTools : public CCAMCommand {
public:
    CCMDAddDefaultTools() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "add_default_tools"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
