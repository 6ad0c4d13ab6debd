#pragma once
// How the drill command shows its drill selection dialog; tests answer in its place.

#include <functional>
#include <vector>

#include "camlib/Holes.h"

// True when the user confirmed; the groups then hold the user's values.
using DrillSelectionRunner = std::function<bool(std::vector<drill_group>& groups, bool metric)>;
// Empty: the real dialog.
void SetDrillSelectionRunner(DrillSelectionRunner runner);
bool RunDrillSelection(std::vector<drill_group>& groups, bool metric);
