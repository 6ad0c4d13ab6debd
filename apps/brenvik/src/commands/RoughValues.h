#pragma once
// The roughing dialog's working copy, its checks and the tool button's proposal,
// apart from any window so they are the same on and off screen.

#include <memory>
#include <optional>

#include "FieldLimits.h"

class CTool;
class bvOpRough;
struct FeedsAndSpeeds;

struct RoughValues {
    std::shared_ptr<CTool> tool;
    double stepoverPercent = 0;
    double stepdown = 0;      // mm
    double feedrate = 0;      // mm/min
    double plungerate = 0;    // mm/min
    double stockToLeave = 0;  // mm
    double entryAngle = 0;    // degrees
    int rpm = 0;
    bool contourPath = false;
    bool conformal = false;
    bool climb = false;
    bool ramp = false;
    bool displayMM = true;
};

RoughValues RoughValuesFrom(const bvOpRough& op, bool displayMM);
// In the order the operation expects: tool first, the stepover last so it follows the tool.
void WriteRoughValues(const RoughValues& values, bvOpRough& op);
// A newly picked tool: rates, speed, step-down and the stepover percentage for its diameter.
void TakeRoughTool(RoughValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

enum class RoughField { Tool, RPM, StockToLeave, Stepover, Stepdown, Feedrate, PlungeRate, RampAngle };
std::optional<FieldProblem> CheckRoughValues(const RoughValues& values);
