#pragma once
// From measured holes to drilling operations: the holes the user kept grouped
// by diameter, a spot group over all of them, the drill settings remembered
// per diameter, and one drilling operation per group. Lengths in millimetres.
#include <memory>
#include <string>
#include <vector>

#include "camlib/Holes.h"

class bvOpDrilling;
class CTool;
class json_value;

// The enabled holes grouped by diameter with the fewest groups (1 to 99) whose
// largest deviation is below 0.005, largest first, each diameter rounded to
// two decimals. The same holes always give the same groups.
std::vector<drill_group> GroupHoleDiameters(const std::vector<hole>& holes);

// The spot group over every enabled hole, holes at one place merged into one:
// tip 118 degrees, at most 3 mm deep.
drill_group MakeSpotGroup(const std::vector<hole>& holes);

// The member name of a group's settings under "drills": "6.3500 mm", and
// "2.5400 mm-spot" for the spot group.
std::string DrillSettingsKey(const drill_group& group);

// Takes the saved settings of the group from its member. A member that is
// missing takes its default; one that is no number or out of range is refused
// (and logged), and the group keeps its own value.
void ReadDrillSettings(const json_value& saved, drill_group& group);
void WriteDrillSettings(const drill_group& group, json_value& saved);

// How deep the drill goes at the hole: the bottom of a blind hole, below the
// bottom of a through hole by the breakthrough; a spot no deeper than its
// cone reaches at the drill's and the hole's diameter, and never below the
// hole's own drilling depth.
double DrillPointDepth(const drill_group& group, const hole& h);

// The group's drill: flat, or pointed with the 0.0254 mm tip flat when its radius is wider than it.
std::shared_ptr<CTool> MakeDrillTool(const drill_group& group);

// The operation of an enabled group with at least one enabled hole; null otherwise.
std::shared_ptr<bvOpDrilling> MakeDrillOperation(const drill_group& group);
