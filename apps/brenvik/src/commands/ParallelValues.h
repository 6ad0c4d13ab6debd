#pragma once
// The parallel finishing dialog's working copy, its checks and the tool button's
// proposal, apart from any window.

#include <functional>
#include <memory>
#include <optional>

#include "FieldLimits.h"

class CTool;
class bvOpParallelFinish;
struct FeedsAndSpeeds;

struct ParallelValues {
    std::shared_ptr<CTool> tool;
    double stepoverPercent = 0;
    double feedrate = 0;      // mm/min
    double plungerate = 0;    // mm/min
    double maxAngle = 0;      // degrees
    int rpm = 0;
    bool directionZero = true;  // direction 0; false stands for 1 (and 2 on opening)
    bool dontMachineTop = false;
    bool limitSurfaceAngle = false;
    bool displayMM = true;
};

// Without a tool: the clearing proposal's half of the diameter.
constexpr double kParallelStepoverWithoutTool = 50.0;

ParallelValues ParallelValuesFrom(bvOpParallelFinish& op, bool displayMM);
void WriteParallelValues(const ParallelValues& values, bvOpParallelFinish& op);
// A newly picked tool: feeds, speed and stepover from the finishing proposal.
void TakeParallelTool(ParallelValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

enum class ParallelField { Tool, RPM, Angle, Stepover, Feedrate, PlungeRate };
std::optional<FieldProblem> CheckParallelValues(const ParallelValues& values);

using ParallelDialogRunner = std::function<bool(ParallelValues&)>;
void SetParallelDialogRunner(ParallelDialogRunner runner);  // empty: the real dialog
bool RunParallelDialog(ParallelValues& values);
