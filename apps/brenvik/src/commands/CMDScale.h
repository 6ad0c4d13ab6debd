#pragma once
// "ScaleGeometry": scales the model by one factor per axis, entered in the
// scale dialog, after asking when the result would not fit the machine.

#include <functional>

#include "Command.h"

struct ScaleFactors {
    double x = 1.0, y = 1.0, z = 1.0;
};

// How the command shows its dialog; tests script it. The factors are those
// last entered; the answer is CdlgScale's (1 after OK).
using ScaleDialogRunner = std::function<int(ScaleFactors&)>;
void SetScaleDialogRunner(ScaleDialogRunner runner);  // empty: the real dialog

class CCMDScale : public CCAMCommand {
public:
    CCMDScale() { Register(); }
    // True once the model was scaled.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "ScaleGeometry"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
