#pragma once
// The 3-D finishing dialog's working copy, its checks and the tool button's
// proposal, apart from any window so they are the same on and off screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FieldLimits.h"

class CTool;
class bvOpFinish;
struct FeedsAndSpeeds;

struct FinishValues {
    std::shared_ptr<CTool> tool;
    double feedrate = 0;      // mm/min
    double plungerate = 0;    // mm/min
    int rpm = 0;
    double stepoverPercent = 0;
    double stepdown = 0;      // mm
    double maxAngle = 0;      // degrees
    bool dontMachineTop = false;
    bool displayMM = true;
};

// Without a tool the percentage has no diameter to refer to.
constexpr double kFinishStepoverWithoutTool = 20.0;

FinishValues FinishValuesFrom(bvOpFinish& op, bool displayMM);
// Tool first, so the dialog's speed replaces the one the tool brings; stepover last.
void WriteFinishValues(const FinishValues& values, bvOpFinish& op);
// A newly picked tool: feeds, speed, step-down and stepover from its proposal.
void TakeFinishTool(FinishValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

// The field names of the checks, as the controls are named.
enum class FinishField { Tool, Feedrate, PlungeRate, RPM, Stepover, Stepdown, Angle };
// The first refused value in the dialog's order, or nothing.
std::optional<FieldProblem> CheckFinishValues(const FinishValues& values);

// How the command shows its dialog; tests script it. True on OK.
using FinishDialogRunner = std::function<bool(FinishValues&)>;
void SetFinishDialogRunner(FinishDialogRunner runner);  // empty: the real dialog
bool RunFinishDialog(FinishValues& values);
