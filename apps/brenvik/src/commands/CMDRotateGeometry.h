#pragma once
// "RotateGeometry": turns the whole polygon model about the centre of the
// stock by a chosen side or typed angles, refits the stock and records it all
// as one "Rotate" step. A large part is turned, and turned back on undo,
// behind a progress window (TurnBehindProgress.h).

#include <functional>

#include "Command.h"

struct RotateAngles {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Asks for the angles in degrees; false when the user cancelled.
using RotateAnglesPrompt = std::function<bool(RotateAngles&)>;
// Empty: the real dialog.
void SetRotateAnglesPrompt(RotateAnglesPrompt prompt);

class CCMDRotateGeometry : public CCAMCommand {
public:
    CCMDRotateGeometry() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "RotateGeometry"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
};
