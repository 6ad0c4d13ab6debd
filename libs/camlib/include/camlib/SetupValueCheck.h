#pragma once
// The check a job passes before it is calculated: every value that reaches the
// G-code (heights, depths, rates, spindle speed, positions) lies within the
// range its dialog accepts, so that a value from a file that the dialogs would
// refuse is refused the same way, with the dialog's own message.

#include <optional>
#include <string>

#include "bv/dimension.h"

class CPolyline;
class cam_setup;

// The message for the first value of the setup or of one of its operations
// outside its range; nothing when all are within. Lengths and rates are named
// in `unit` (Dimension::kMM or kInch), the unit the user reads them in.
std::optional<std::wstring> SetupValueProblem(const cam_setup& setup, int unit = Dimension::kMM);

// A machining boundary or exclusion: every point within the positions accepted.
std::optional<std::wstring> OutlineProblem(const CPolyline& outline, int unit = Dimension::kMM);

// The retract height above the stock, in millimetres. The unset height of a
// job that never had a model (negative) is left to the safe-height rule.
std::optional<std::wstring> RetractHeightProblem(double mm, int unit = Dimension::kMM);
