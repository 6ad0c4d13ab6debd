#pragma once
// "facing_toolpath": creates or edits a facing operation. It has no menu entry:
// facing comes from the quick-flip job and is reopened through the edit command.

#include <string>

#include "Command.h"
#include "camlib/bvOpFace.h"

class CCMDFacingToolpath : public CCAMCommand {
public:
    CCMDFacingToolpath() { Register(); }
    // Argument "UUID": the operation to edit; missing, not a string or empty creates one.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "facing_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

// What the command hands its dialog: the block to edit, the display unit and
// the window it asks for.
struct FacingRequest {
    bvOpFace::Parameters settings;
    bool displayMM = true;
    int windowId = 0;
    std::wstring title;
    int width = 0;
    int height = 0;
};
