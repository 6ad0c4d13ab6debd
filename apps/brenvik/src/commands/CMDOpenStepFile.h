#pragma once
// "open_step_file": a STEP file, meshed, becomes the document's polygon model,
// one object per solid.

#include "Command.h"

class CCMDOpenStepFile : public CCAMCommand {
public:
    CCMDOpenStepFile() { Register(); }

    // Arguments: "filename" (asked for when missing or empty) and "replace"
    // (only a JSON true keeps the job and refits stock and program zero). True
    // when a model was loaded.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "open_step_file"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
