#pragma once
// Saving the document's relief: "SaveReliefAsBitmap" writes its heights as a
// PNG picture, "SaveSTL" writes it as a closed mesh, STL or DXF by the chosen
// name's extension. Both are for reliefs only.

#include "Command.h"

class CReliefSaveCommand : public CCAMCommand {
public:
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return false; }
    bool EnabledForRelief() override { return true; }
};

class bvCMDSaveReliefBitmap : public CReliefSaveCommand {
public:
    bvCMDSaveReliefBitmap() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SaveReliefAsBitmap"; }
};

class CCMDSaveSTL : public CReliefSaveCommand {
public:
    CCMDSaveSTL() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SaveSTL"; }
};
