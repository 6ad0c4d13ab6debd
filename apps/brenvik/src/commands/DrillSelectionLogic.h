#pragma once
// The drill selection dialog's edit buffer, its checks and how it is loaded
// from and stored into a drill record, apart from any window.

#include <optional>
#include <string>
#include <vector>

#include "camlib/Holes.h"
#include "camlib/OperationLimits.h"
#include "camlib/ToolChecks.h"

struct DrillEditBuffer {
    double depthValue = 0;  // mm: extra breakthrough, or the spot drill's maximum depth
    double diameter = 0;    // mm
    bool enabled = false;
    double plungeRate = 0;  // mm per minute
    int rpm = 0;
    double tipAngle = 0;  // degrees; 0 is a flat tip
    int toolNumber = 0;
};

// The tip-angle entries of the dialog's choice, in order.
const std::vector<std::string>& TipAngleEntries();
// The entry that shows the angle: "flat" for 0, the entry of the angle
// rounded to a whole degree, else "118".
int TipAngleEntryFor(double tipAngle);
// The angle an entry stands for; an entry that is no number ("flat") is 0.
double TipAngleOfEntry(const std::string& entry);

// "Spot Drill", or the diameter in the interface unit with 3 decimals.
std::string DrillRowText(const drill_group& drill, bool metric);

DrillEditBuffer LoadDrillBuffer(const drill_group& drill);
// The English text of the last failing check, or null when all pass.
const char* CheckDrillBuffer(const DrillEditBuffer& buffer);
// The message for the first value beyond its range or not finite, naming the
// field (depthName: "Extra Breakthru" or "Max Drill Depth", translated by the
// caller) and its range in the interface unit; nothing when all are in range.
// The lengths come first, then the tool number and the speed. A diameter or
// rate at or below zero, a tool number at or below zero and a speed at or
// below 1 are left to CheckDrillBuffer's words.
std::optional<std::wstring> CheckDrillLengths(const DrillEditBuffer& buffer, bool metric, const std::wstring& depthName);
// Writes the buffer into the record under the store guards: a diameter, tool
// number, speed, plunge rate or depth out of the ranges the checks hold them
// to keeps the record's own value.
void StoreDrillBuffer(const DrillEditBuffer& buffer, drill_group& drill);
