/*
 * Works out spindle speed, feed, plunge rate, stepover and depth per pass for a tool within the
 * limits of a machine and a material. The public entry points pick a finishing or clearing cut and
 * go through Propose, which returns the tool's own values when the tool is not automatic or the
 * calculation fails. CalcFeedsAndSpeeds works in inches: it sets speed and feed first, then
 * shrinks the cut until deflection and power fit, and converts to millimetres last.
 */
#include "camlib/FeedsAndSpeeds.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "bv/dimension.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MaterialDefinition.h"
#include "camlib/Tool.h"

namespace {

// The calculation's own value of pi; its results are tuned to it.
constexpr double kPiFiveDigits = 3.14159;
constexpr double kMMPerInch = 25.4;
// The cutter may bend this much (inch) under the cutting force.
constexpr double kMaxDeflection = 0.0002;
// With positive finite inputs the depth search shrinks the cut geometrically and
// ends in a few hundred rounds; this bound only stops a search that cannot end.
constexpr int kMaxSearchRounds = 100000;

// Bending grows with the cube of the length and falls with the fourth power of the radius: twice
// the length bends 8 times as much, twice the radius a sixteenth.
double BeamDeflection(double length, double radius, double force)
{
    return force * length * length * length / (2.25e8 * kPiFiveDigits * std::pow(radius, 4) / 4);
}

double FluteDeflection(double length, double diameter, double force)
{
    return BeamDeflection(length, 0.75 * diameter, force);
}

bool AllPositive(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return std::isfinite(v) && v > 0; });
}

// maxdoc need only be finite, because zero or less means the material sets no depth limit.
bool CanCalculate(const MachineDefinition& machine, const MaterialDefinition& material, double D,
                  double Lf, double flutes, double ae, double depthLimit)
{
    return AllPositive({D, Lf, flutes, ae, depthLimit}) &&
           AllPositive({machine.spindlePowerWatts, machine.maxFeedrate,
                        static_cast<double>(machine.roundRPM), static_cast<double>(machine.maxRPM)}) &&
           AllPositive({material.sfm, material.chipload, material.power, material.plungeConstant}) &&
           std::isfinite(material.maxdoc);
}

enum class Kind { Finishing, Clearing };

FeedsAndSpeeds ToolsOwnData(const CTool& tool)
{
    FeedsAndSpeeds r;
    r.stepover = tool.GetStepover().GetMM();
    r.stepdown = tool.GetDepthPerPass().GetMM();
    r.rpm = tool.GetRPM();
    r.feedrate = tool.GetFeedrate().GetMM();
    r.plungerate = tool.GetPlungerate().GetMM();
    return r;
}

// For a 6 mm tool, finishing asks for a cut 4.5 mm wide and at most 1.2 mm deep, clearing for one
// 6 mm wide. A null tool gives default values; force calculates even for a tool that is not
// automatic.
FeedsAndSpeeds Propose(Kind kind, const MachineDefinition& machine,
                       const MaterialDefinition& material, const std::shared_ptr<CTool>& tool,
                       bool force)
{
    if (!tool)
        return FeedsAndSpeeds();
    if (!tool->GetAutomaticParameters() && !force)
        return ToolsOwnData(*tool);

    const double D = tool->GetDiameterMM();
    const bool finishing = kind == Kind::Finishing;
    FeedsAndSpeeds r;
    if (!CalcFeedsAndSpeeds(r, machine, material, Dimension(Dimension::kMM, D),
                            Dimension(Dimension::kMM, tool->GetFluteLengthMM()),
                            tool->GetNumFlutes(), Dimension(Dimension::kMM, finishing ? 0.75 * D : D),
                            Dimension(Dimension::kMM, finishing ? 0.2 * D : 1.5 * D))) {
        spdlog::warn("Feeds and speeds for tool #{} cannot be calculated with machine \"{}\" and "
                     "material \"{}\"; the tool's own values are used",
                     tool->GetToolNumber(), machine.machineName, material.name);
        return ToolsOwnData(*tool);
    }
    // Replaces the width of cut that the calculation left here: a 6 mm tool gets 1.2 mm for
    // finishing and 3 mm for clearing. Power, force and removal rate still belong to the wider
    // cut.
    r.stepover = (finishing ? 0.2 : 0.5) * D;
    return r;
}

}  // namespace

// Rounds to the nearest multiple of step, but to no less than one step: with step 100, 18040 gives
// 18000 and 20 gives 100. A step of zero or less leaves n as it is. The sum is taken in long long
// so that a large n cannot overflow.
int RoundRPM(int n, int step)
{
    if (step <= 0)
        return n;
    const int q = static_cast<int>((static_cast<long long>(n) + step / 2) / step);
    const long long rounded = std::max<long long>(step, static_cast<long long>(q) * step);
    return static_cast<int>(std::min<long long>(rounded, std::numeric_limits<int>::max()));
}

// result is reset first and filled only on success, so a false return leaves default values in it.
bool CalcFeedsAndSpeeds(FeedsAndSpeeds& result, const MachineDefinition& machine,
                        const MaterialDefinition& material, const Dimension& diameter,
                        const Dimension& fluteLength, double flutes, const Dimension& widthOfCut,
                        const Dimension& depthLimit)
{
    result = FeedsAndSpeeds();
    const double D = diameter.GetInch();
    const double Lf = fluteLength.GetInch();
    const double ae = widthOfCut.GetInch();
    const double limit = depthLimit.GetInch();
    if (!CanCalculate(machine, material, D, Lf, flutes, ae, limit))
        return false;

    const double apMax = std::min(limit, Lf);
    FeedsAndSpeeds r;
    r.stepover = ae;

    // Surface speed over circumference: 600 ft/min on a 0.25 inch cutter is 7200 / 0.785, about
    // 9167 rpm. The minimum is applied last, so it wins over the maximum.
    double n = material.sfm * 12 / (D * kPiFiveDigits);
    n = std::min(n, static_cast<double>(machine.maxRPM));
    n = std::max(n, static_cast<double>(machine.minRPM));

    // The material's chip load is for a 0.125 inch cutter and scales with diameter, so a 0.25 inch
    // one takes twice as much.
    const double cl = material.chipload * (D / 0.125);
    double f = n * flutes * cl;
    const double fmax = machine.maxFeedrate / kMMPerInch;
    if (f > fmax) {
        // Slowing the spindle by the same ratio keeps the chip load: cutting the feed from 200 to
        // 100 halves the speed.
        n *= fmax / f;
        f = fmax;
    }
    // The speed goes back up to the machine's minimum; the feed stays at its limit.
    n = std::max(n, static_cast<double>(machine.minRPM));

    // The depth that would use all the spindle power if the cut were D wide. Finishing cuts 0.75 D
    // wide, so it starts at three quarters of the power or less.
    double ap = machine.spindlePowerWatts / (f * D * material.power);
    ap = std::min(ap, apMax);
    if (material.maxdoc > 0)
        ap = std::min(ap, material.maxdoc * D);
    ap = std::min(ap, D);

    bool settled = false;
    for (int round = 0; round < kMaxSearchRounds; ++round) {
        r.mrr = f * ae * ap;
        r.power = r.mrr * material.power;
        const double hp = r.power / 745;
        const double v = 0.26179916666666664 * n * D;
        r.cuttingForce = hp * 33000 / v;
        r.spindleTorque = hp * 5252 / n * 192;
        r.deflection = FluteDeflection(Lf, D, r.cuttingForce) +
                       BeamDeflection(0.5, std::max(0.125, D), r.cuttingForce);
        r.chipload = f / (n * flutes);
        if (r.deflection < kMaxDeflection && machine.spindlePowerWatts > r.power) {
            settled = true;
            break;
        }
        // Depth gives way first, 5% a round. The feed drops 2% only once power is within the limit
        // and the depth is at most half the diameter; n stays, so the chips get thinner.
        ap *= 0.95;
        if (r.power <= machine.spindlePowerWatts && ap <= D / 2)
            f *= 0.98;
    }
    if (!settled)
        return false;

    r.plungerate = f / (flutes * material.plungeConstant);
    r.feedrate = f;
    r.stepdown = ap;

    r.stepover *= kMMPerInch;
    r.stepdown *= kMMPerInch;
    r.feedrate *= kMMPerInch;
    r.plungerate *= kMMPerInch;
    r.deflection *= kMMPerInch;
    r.chipload *= kMMPerInch;
    r.mrr *= kMMPerInch * kMMPerInch * kMMPerInch;

    // Rounding comes after the feed is settled, so feed and chip load belong to the unrounded
    // speed.
    r.rpm = RoundRPM(static_cast<int>(n), machine.roundRPM);
    result = r;
    return true;
}

FeedsAndSpeeds FeedsSpeedsForFinishing(const MachineDefinition& machine,
                                       const MaterialDefinition& material,
                                       const std::shared_ptr<CTool>& tool)
{
    return Propose(Kind::Finishing, machine, material, tool, false);
}

FeedsAndSpeeds FeedsSpeedsForClearing(const MachineDefinition& machine,
                                      const MaterialDefinition& material,
                                      const std::shared_ptr<CTool>& tool)
{
    return Propose(Kind::Clearing, machine, material, tool, false);
}

FeedsAndSpeeds FeedsSpeedsForCutout(const MachineDefinition& machine,
                                    const MaterialDefinition& material,
                                    const std::shared_ptr<CTool>& tool)
{
    return Propose(Kind::Clearing, machine, material, tool, false);
}

FeedsAndSpeeds FeedsSpeedsForFinishing(const MachineDefinition& machine,
                                       const MaterialDefinition& material,
                                       const std::shared_ptr<CTool>& tool, bool force)
{
    return Propose(Kind::Finishing, machine, material, tool, force);
}

FeedsAndSpeeds FeedsSpeedsForClearing(const MachineDefinition& machine,
                                      const MaterialDefinition& material,
                                      const std::shared_ptr<CTool>& tool, bool force)
{
    return Propose(Kind::Clearing, machine, material, tool, force);
}

FeedsAndSpeeds FeedsSpeedsForCutout(const MachineDefinition& machine,
                                    const MaterialDefinition& material,
                                    const std::shared_ptr<CTool>& tool, bool force)
{
    return Propose(Kind::Clearing, machine, material, tool, force);
}
