#pragma once
// "RetractHeight": the height above the stock that the tool lifts to between
// cuts. Kept in the job and as the preference every newly loaded model starts
// with.

#include "Command.h"

class CCMDRetractHeight : public CCAMCommand {
public:
    CCMDRetractHeight() { Register(); }
    // True when a new height was stored.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "RetractHeight"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
