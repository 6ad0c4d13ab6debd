#pragma once
// The cutout dialog's working copy, its checks and the tool button's proposal,
// apart from any window so they are the same on and off screen.

#include <memory>
#include <optional>

#include "FieldLimits.h"

class CTool;
class bvOp2D;
struct FeedsAndSpeeds;

struct CutoutValues {
    std::shared_ptr<CTool> tool;
    double stepdown = 0;    // mm
    double feedrate = 0;    // mm/min
    double plungerate = 0;  // mm/min
    int rpm = 0;
    double rampAngle = 0;  // degrees
    bool rampEntry = false;
    bool climb = false;
    bool displayMM = true;
};

CutoutValues CutoutValuesFrom(bvOp2D& op, bool displayMM);
// Tool first, so the dialog's speed replaces the one the tool brings; the ramp
// feed follows the confirmed feed rate.
void WriteCutoutValues(const CutoutValues& values, bvOp2D& op);
// A newly picked tool: rates, speed and depth per pass from the proposal; the
// entry, its angle and the milling direction stay as the user set them.
void TakeCutoutTool(CutoutValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

enum class CutoutField { Tool, Angle, RPM, Stepdown, Feedrate, PlungeRate };
// The first refused value in the dialog's order, or nothing.
std::optional<FieldProblem> CheckCutoutValues(const CutoutValues& values);
