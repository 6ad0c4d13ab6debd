#pragma once
// "drill": turns the round holes of the polygon model into drilling
// operations. The user picks the holes in the hole list while the view marks
// them, the kept holes are grouped by diameter, the user reviews each group's
// drill, and one spot drilling over all holes and one drilling per diameter,
// largest first, join the job. The drill settings are remembered per diameter.

#include "Command.h"

class CCMDDrill : public CCAMCommand {
public:
    CCMDDrill() { Register(); }
    // A "UUID" argument is refused: drilling operations are not edited here.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "drill"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return false; }
    bool EnabledForReserved() override { return false; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }

    // The height range of the guide lines: stock and model together.
    double lineBottomZ = 0;
    double lineTopZ = 0;
    double markerExtension = 20.0;
};
