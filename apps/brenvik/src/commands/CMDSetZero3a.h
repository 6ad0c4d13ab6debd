#pragma once
// "SetProgramZero3a": places program zero on the stock in the program zero
// dialog. The job keeps the point and one anchor code per axis, so an anchored
// zero follows later stock changes. A quick-flip job places its own zero.

#include "Command.h"

class CCMDSetZero3a : public CCAMCommand {
public:
    CCMDSetZero3a() { Register(); }
    // True after OK and after the quick-flip refusal; false without a model and after Cancel.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SetProgramZero3a"; }
    bool EnabledFor3Axis() override { return true; }
    // Greys only the menu item: a flip job's zero may still be set through the job panel.
    bool EnabledForFlip() override { return false; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
