#pragma once
// "capholes": finds the round holes of the polygon model, lists them with
// markers in the view, and closes each rim of every ticked hole with a flat
// cap. All caps of one run become one cap object of the model, which
// "removecaps" takes away again; there is no undo record.

#include <cstdint>
#include <vector>

#include "Command.h"

class CCMDCapHoles : public CCAMCommand {
public:
    CCMDCapHoles() { Register(); }
    // The argument object is not read.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "capholes"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }

    // The height range of the markers' centre lines: stock and model together.
    double markerBottomZ = 0;
    double markerTopZ = 0;
    double markerExtension = 20.0;
};
