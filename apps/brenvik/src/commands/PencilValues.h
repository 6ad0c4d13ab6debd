#pragma once
// The pencil finishing dialog's working copy, its checks and the tool button's
// proposal, apart from any window.

#include <memory>
#include <optional>

#include "FieldLimits.h"

class CTool;
class bvOpPencil;
struct FeedsAndSpeeds;

struct PencilValues {
    std::shared_ptr<CTool> tool;
    double feedrate = 0;    // mm/min
    double plungerate = 0;  // mm/min
    int rpm = 0;
    bool cutoutOnly = false;
    bool displayMM = true;
};

PencilValues PencilValuesFrom(const bvOpPencil& op, bool displayMM);
// Retracts and arc fitting are not the dialog's and stay.
void WritePencilValues(const PencilValues& values, bvOpPencil& op);
void TakePencilTool(PencilValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

enum class PencilField { Tool, RPM, Feedrate, PlungeRate };
std::optional<FieldProblem> CheckPencilValues(const PencilValues& values);
