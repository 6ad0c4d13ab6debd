#pragma once
// The waterline finishing dialog's working copy, its checks and the tool
// button's proposal, apart from any window.

#include <memory>
#include <optional>

#include "FieldLimits.h"

class CTool;
class bvOpWaterline;
struct FeedsAndSpeeds;

struct WaterlineValues {
    std::shared_ptr<CTool> tool;
    double stepdown = 0;    // mm
    double feedrate = 0;    // mm/min
    double plungerate = 0;  // mm/min
    double angle = 0;       // degrees
    int rpm = 0;
    bool fullRetracts = false;
    bool displayMM = true;
};

WaterlineValues WaterlineValuesFrom(const bvOpWaterline& op, bool displayMM);
// Arc fitting is always switched off; the keys the dialog does not show stay.
void WriteWaterlineValues(const WaterlineValues& values, bvOpWaterline& op);
void TakeWaterlineTool(WaterlineValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

enum class WaterlineField { Tool, RPM, Angle, Stepdown, Feedrate, PlungeRate };
std::optional<FieldProblem> CheckWaterlineValues(const WaterlineValues& values);
