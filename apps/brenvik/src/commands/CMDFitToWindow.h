#pragma once
// "FitToWindow": redraws the 3-D view and fits it to the model and stock. Opening
// a file and resizing the model queue it; its arguments are ignored.

#include "Command.h"

class CCMDFitToWindow : public CCAMCommand {
public:
    CCMDFitToWindow() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "FitToWindow"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
    bool OnlyAsksForAFrame() override { return true; }
};
