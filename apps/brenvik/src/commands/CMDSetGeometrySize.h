#pragma once
// "SetGeometrySize": scales the model uniformly so that its size along one
// chosen axis becomes the length the user enters.

#include <functional>
#include <string>

#include "Command.h"

// How the command asks its two questions; tests script them. The axis: 0 X,
// 1 Y, 2 Z, anything else ends the command. The length is held in
// millimetres; false when the user cancelled.
struct GeometrySizeQuestions {
    std::function<int()> axis;
    std::function<bool(const std::wstring& prompt, double& mm, double minMM, double maxMM, double minInch,
                       double maxInch)>
        length;
};
void SetGeometrySizeQuestions(GeometrySizeQuestions questions);  // empty members: the real ones

class CCMDSetGeometrySize : public CCAMCommand {
public:
    CCMDSetGeometrySize() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SetGeometrySize"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
