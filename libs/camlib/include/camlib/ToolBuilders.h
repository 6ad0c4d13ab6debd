#pragma once
// Inch tools made from a few numbers, the tools operations start with, and the
// default tool set. Every field not named keeps the CTool default (automatic
// cutting data, a fresh uuid).

#include <memory>

class CTool;
class CToolLibrary;

std::shared_ptr<CTool> MakeEndMill(int number, double diameter, double fluteLength,
                                   double shaftDiameter, double overallLength, int flutes);
// MakeEndMill with a corner radius of half the diameter.
std::shared_ptr<CTool> MakeBallMill(int number, double diameter, double fluteLength,
                                    double shaftDiameter, double overallLength, int flutes);

// The tool an operation or an operation command takes when it has none.
std::shared_ptr<CTool> GetDefaultTool();
// The tool a new 2-D cutout starts with.
std::shared_ptr<CTool> DefaultCutoutTool();

// Adds the eight default inch tools, each unless the same tool is already there.
void AddDefaultTools(CToolLibrary& library);
