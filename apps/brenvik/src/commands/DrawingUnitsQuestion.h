#pragma once
// The question put when a drawing does not say its unit.

#include <string>
#include <vector>

#include "bv/Polyline.h"

// The two choices, the drawing's width and height read as millimetres and as
// inches, shown in the interface unit.
std::vector<std::wstring> DrawingUnitChoices(const std::vector<CPolyline>& outlines, bool displayMM);

// "Select Units", opened on the inch choice when inches is true on entry:
// false when cancelled; otherwise inches tells the choice.
bool AskDrawingUnits(const std::vector<CPolyline>& outlines, bool displayMM, bool& inches);
