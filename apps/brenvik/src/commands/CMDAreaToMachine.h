#pragma once
// "SetAreaToMachine": the job machines the model's area or the whole stock.
// It needs no model.

#include "Command.h"

class CCMDAreaToMachine : public CCAMCommand {
public:
    CCMDAreaToMachine() { Register(); }
    // True, also after Cancel.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SetAreaToMachine"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
