#pragma once
// "SaveRelief3d": the loaded relief as a triangle mesh in an STL or DXF file,
// either its full grid at once or an adaptive mesh that uses only the points a
// height tolerance needs, previewed in the 3-D view and refined at will.

#include <cstdint>
#include <functional>
#include <string>
#include <memory>

#include "Command.h"

class DelaunaySubdivision;

// The save prompt: given the message and the file-type filter, the chosen path
// or empty for a cancel. An empty function restores the toolkit's file dialog;
// tests answer the prompt through it.
using MeshPathPrompt = std::function<std::wstring(const std::wstring& message, const std::wstring& filter)>;
void SetMeshPathPrompt(MeshPathPrompt prompt);

class CCMDSaveRelief3d : public CCAMCommand {
public:
    CCMDSaveRelief3d();
    ~CCMDSaveRelief3d() override;

    // Reads no arguments. The grid writer's result on the fast path, false when
    // no relief is loaded or the mesh file cannot be written, true otherwise
    // (every cancel included).
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SaveRelief3d"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return false; }
    bool EnabledForRelief() override { return true; }
    // The command's dialogs live on the main window while it polls them.
    bool PreventsClose() override { return IsRunning(); }

private:
    std::unique_ptr<DelaunaySubdivision> triangulation;
};
