#pragma once
// "Extrude2D": a flat part drawn in a 2-D program (DXF or SVG) becomes a solid of
// the thickness the user gives, in the unit the file declares or the user picks.

#include "Command.h"

class CCMDExtrude2D : public CCAMCommand {
public:
    CCMDExtrude2D() { Register(); }

    // Arguments: "filename" (asked for when missing or empty) and "replace" (keep
    // the job and refit only stock and program zero). True when a model was made.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "Extrude2D"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
