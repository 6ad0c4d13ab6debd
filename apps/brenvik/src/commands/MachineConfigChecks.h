#pragma once
// The checks of the machine configuration dialog, apart from its controls.

#include <optional>

#include "FieldLimits.h"
#include "camlib/MachineDefinition.h"

// The dialog's fields in the order in which they are checked.
enum class MachineField { Power, MinRPM, MaxRPM, RoundRPM, Feedrate, XTravel, YTravel, ZTravel };

// The first refused value, or nothing. Lengths and feed are compared in the
// interface unit; a minimum speed above the maximum is refused last, since the
// feeds-and-speeds proposals could not keep a speed within such a range.
std::optional<FieldProblem> CheckMachineValues(const MachineDefinition& machine, bool displayMM);
