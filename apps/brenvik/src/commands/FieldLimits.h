#pragma once
// Limits the operation dialogs share, in millimetres and inches.

#include <string>

#include "camlib/OperationLimits.h"

constexpr double kMinStepoverPercent = 1.0, kMaxStepoverPercent = 100.0;
// Degrees from the axis to a tapered cutter's flank, in either tool editor.
constexpr double kMaxTaperAngle = 80.0;
// A step-down of zero would never reach the depth.
constexpr double kMinStepdownMM = 0.001, kMaxStepdownMM = 50.0, kMinStepdownInch = 0.0001, kMaxStepdownInch = 2.0;

// A refused dialog value: the field (the dialog's own numbering) and the message.
struct FieldProblem {
    int field;
    std::wstring message;
};
