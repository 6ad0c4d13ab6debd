#pragma once
// "removecaps": takes every cap object ("capholes") out of the polygon model.

#include "Command.h"

class CCMDRemoveCaps : public CCAMCommand {
public:
    CCMDRemoveCaps() { Register(); }
    // The argument object is not read. True also when there was no cap.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "removecaps"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
};
