#pragma once
// Proposed cutting data for a tool: a spindle speed from the material's surface
// speed within the machine's range, a feed from the chip load within the machine's
// feed limit, and a depth of cut the spindle can drive, reduced until the cutter
// bends less than a fixed limit. Computed in inches, handed out in millimetres.

#include <memory>

class CTool;
class Dimension;
class MachineDefinition;
class MaterialDefinition;

struct FeedsAndSpeeds {
    double stepover = 0;      // mm
    double stepdown = 0;      // mm
    double rpm = 0;           // a whole number of revolutions per minute
    double feedrate = 0;      // mm per minute
    double plungerate = 0;    // mm per minute
    double cuttingForce = 0;  // pound-force
    double deflection = 0;    // mm
    double mrr = 0;           // cubic mm per minute
    double power = 0;         // watts
    double chipload = 0;      // mm per tooth
    double spindleTorque = 0; // inch-ounces
};

// Fills the record for a cut of that width and depth limit. False, with the record
// zeroed, when an input cannot drive the calculation (a value that is not finite, or
// not positive where the formulas divide by it or loop on it), or when the search
// for a depth does not settle; then nothing in the record is usable.
bool CalcFeedsAndSpeeds(FeedsAndSpeeds& result, const MachineDefinition& machine,
                        const MaterialDefinition& material, const Dimension& diameter,
                        const Dimension& fluteLength, double flutes, const Dimension& widthOfCut,
                        const Dimension& depthLimit);

// The proposals. A tool without its automatic flag keeps its own data (in mm).
// An automatic tool gets the calculated data with a stepover of 0.2 (finishing) or
// 0.5 (clearing, cutout) times its diameter; when the calculation cannot run on the
// given values it also keeps its own data, and a warning is logged.
FeedsAndSpeeds FeedsSpeedsForFinishing(const MachineDefinition& machine,
                                       const MaterialDefinition& material,
                                       const std::shared_ptr<CTool>& tool);
FeedsAndSpeeds FeedsSpeedsForClearing(const MachineDefinition& machine,
                                      const MaterialDefinition& material,
                                      const std::shared_ptr<CTool>& tool);
FeedsAndSpeeds FeedsSpeedsForCutout(const MachineDefinition& machine,
                                    const MaterialDefinition& material,
                                    const std::shared_ptr<CTool>& tool);
// With force set, the tool is treated as automatic whatever its flag says.
FeedsAndSpeeds FeedsSpeedsForFinishing(const MachineDefinition& machine,
                                       const MaterialDefinition& material,
                                       const std::shared_ptr<CTool>& tool, bool force);
FeedsAndSpeeds FeedsSpeedsForClearing(const MachineDefinition& machine,
                                      const MaterialDefinition& material,
                                      const std::shared_ptr<CTool>& tool, bool force);
FeedsAndSpeeds FeedsSpeedsForCutout(const MachineDefinition& machine,
                                    const MaterialDefinition& material,
                                    const std::shared_ptr<CTool>& tool, bool force);

// n rounded to the nearest multiple of step (halves up), never below step. A step
// of 0 or less leaves n as it is.
int RoundRPM(int n, int step);
