#pragma once
// The contour and pocket dialog's working copy, how it starts from an operation,
// its checks and its caption texts, apart from any window.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FieldLimits.h"
#include "camlib/OpContour.h"

class CTool;
class CMachineOp;

struct ContourValues {
    std::shared_ptr<CTool> tool;
    double stepoverPercent = 0;
    double stepdown = 0;    // mm
    double feedrate = 0;    // mm/min
    double plungerate = 0;  // mm/min
    int rpm = 0;
    int polylineCount = 0;
    bool isPocket = false;
    bool displayMM = true;
};

// The values an operation opens with: the stepover within 1..100 % of the tool
// (50 without one), the step-down at least 0.01 mm, nothing that is not finite.
ContourValues ContourValuesFrom(CMachineOp& op, bool isPocket, bool displayMM);
// Leaves out paths a damaged file left without two points, or with points that are not finite.
void DropUnusableContours(std::vector<OpContour>& contours);
// The radius the path picker offsets by: half the tool, 3 mm without one, 1 mm
// for a tool too small to show.
double ContourPickRadius(const std::shared_ptr<CTool>& tool);
// Tool first, so the dialog's speed replaces the one the tool brings; the
// contours are the caller's.
void WriteContourValues(const ContourValues& values, CMachineOp& op);

enum class ContourField { Tool, Polylines, RPM, Stepover, Stepdown, Feedrate, PlungeRate };
std::optional<FieldProblem> CheckContourValues(const ContourValues& values);

// "{} Polylines Selected" in the user's language; a translation that cannot take
// the count falls back to the English text.
std::wstring PolylinesSelectedText(int count);
