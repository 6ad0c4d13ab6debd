#pragma once
// "rename_toolpath": gives an operation a new name, asked for in a text prompt.

#include "Command.h"

class CCMDRenameToolpath : public CCAMCommand {
public:
    CCMDRenameToolpath() { Register(); }
    // Argument "UUID": the operation. True unless that names no operation.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "rename_toolpath"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
