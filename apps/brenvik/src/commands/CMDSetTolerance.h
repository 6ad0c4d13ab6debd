#pragma once
// "settolerance": the toolpath tolerance, which every operation of the job takes.

#include "Command.h"

class CCMDSetTolerance : public CCAMCommand {
public:
    CCMDSetTolerance() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "settolerance"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
