#pragma once
// The cutter data an outside feeds-and-speeds calculator puts on the clipboard:
// one JSON object tagged "GWizard FeedsSpeedsExport 1.1" with the diameter,
// shape, spindle speed and feeds of one cutter.

#include <cstddef>
#include <string_view>

class CTool;

// Clipboard text longer than this is not the calculator's and is not parsed.
constexpr std::size_t kMaxCalculatorTextBytes = 64 * 1024;

// Fills the tool's unit, stepover, depth per pass, speed, feeds, diameter and
// corner radius from the text. False, with the tool untouched, for any text that
// is not a complete export: too long, no JSON object, another tag, a missing or
// mistyped key, or a number that is not finite.
bool ReadCalculatorExport(std::string_view text, CTool& tool);
