#pragma once
// The one range of every value that reaches the G-code: what its dialog lets
// the user enter, which is also what a job file, the preferences and the
// calculation's checks hold it to. Each figure says which dialog it comes
// from. Lengths are millimetres, rates millimetres per minute; the inch
// limits are those of an inch interface.

#include <limits>

// A length or rate a dialog takes in either unit: the wider of its two ranges,
// in millimetres.
struct ValueRange {
    double min, max;
    // The lower end itself is refused (a retract height must be above 0).
    bool aboveMin = false;
    // A range that joins the two units' ranges of one field (EitherUnit) keeps
    // each unit's own ends, in millimetres: what a refusal tells a user of that
    // unit is the range their field takes, never an end of the other unit's
    // that their field refuses. NaN for a range alike in both units.
    double mmMin = kNoUnitEnd, mmMax = kNoUnitEnd, inchMin = kNoUnitEnd, inchMax = kNoUnitEnd;
    constexpr bool Holds(double v) const { return (aboveMin ? min < v : min <= v) && v <= max; }  // false for NaN
    // A value as a file writes it, to six decimals: half a millionth (and a
    // rounding of the limit's own) beyond an end still counts as within.
    constexpr bool HoldsWritten(double v) const
    {
        return (aboveMin ? min < v : min - Slack(min) <= v) && v <= max + Slack(max);
    }
    // The value held to the nearer end that both units' fields take, so that
    // a user of either unit is never handed a value their own field refuses
    // (a feed held to 1000 in a minute is beyond a millimetre field's 10000);
    // NaN to the lower end. An excluded lower end cannot be held to: it is
    // left to the caller.
    constexpr double Nearest(double v) const
    {
        const double least = Larger(LeastFor(false), LeastFor(true));
        const double most = Smaller(MostFor(false), MostFor(true));
        return least <= most ? Clamp(v, least, most) : Clamp(v, min, max);
    }
    // The value held to the nearer end that unit's own field takes.
    constexpr double NearestFor(double v, bool inch) const { return Clamp(v, LeastFor(inch), MostFor(inch)); }

    // The ends a user of that unit is told, in millimetres.
    constexpr double LeastFor(bool inch) const { return Either(inch ? inchMin : mmMin, min); }
    constexpr double MostFor(bool inch) const { return Either(inch ? inchMax : mmMax, max); }

private:
    static constexpr double kNoUnitEnd = std::numeric_limits<double>::quiet_NaN();
    static constexpr double Either(double own, double joined) { return own == own ? own : joined; }
    static constexpr double Larger(double a, double b) { return a > b ? a : b; }
    static constexpr double Smaller(double a, double b) { return a < b ? a : b; }
    static constexpr double Clamp(double v, double least, double most)
    {
        if (!(v >= least))
            return least;
        return v > most ? most : v;
    }
    static constexpr double Slack(double limit) { return 5e-7 + 1e-12 * (limit < 0 ? -limit : limit); }
};
constexpr ValueRange EitherUnit(double minMM, double maxMM, double minInch, double maxInch)
{
    return {minMM < minInch * 25.4 ? minMM : minInch * 25.4,
            maxMM > maxInch * 25.4 ? maxMM : maxInch * 25.4,
            false,
            minMM,
            maxMM,
            minInch * 25.4,
            maxInch * 25.4};
}

// Feed and plunge rates (the operation dialogs').
constexpr double kMinRateMM = 1.0, kMaxRateMM = 10000.0, kMinRateInch = 0.1, kMaxRateInch = 1000.0;
// Every operation dialog takes a plunge rate of 0: such a plunge is fed at the
// feed rate (PlungeMoveRate in Output.h; no program is written with a feed of
// 0). The drill dialog, whose plunge is its only rate, has a floor of its own.
constexpr double kMinPlungeRateMM = 0.0, kMinPlungeRateInch = 0.0;
// Every operation's spindle speed, the drill dialog's included.
constexpr int kMinRPM = 100, kMaxRPM = 100000;

// Heights, depths, margins and the stock's size have no upper limit in their
// dialogs; the largest machine its configuration accepts bounds them (its
// travel), and a position (program zero, a boundary's point) lies within ten
// such travels of the model's origin.
// The machining margin: "Machine Whole Stock" sets it to 0.
constexpr double kMinMarginMM = 0.002, kMaxMarginMM = 50.0, kMinMarginInch = 0.0001, kMaxMarginInch = 2.0;

constexpr double kMaxSetupLengthMM = 10000.0;
// The same length in inches: the largest figure of an inch field's four
// decimals whose millimetres stay within it.
constexpr double kMaxSetupLengthInch = 393.7;
static_assert(kMaxSetupLengthInch * 25.4 <= kMaxSetupLengthMM, "an inch length is one a job keeps");
constexpr double kMaxSetupPositionMM = 100000.0;
// The same reach in inches: a whole figure, as the model's reach is told in
// inches, whose millimetres stay within it.
constexpr double kMaxSetupPositionInch = 3937.0;
static_assert(kMaxSetupPositionInch * 25.4 <= kMaxSetupPositionMM, "an inch position is one a job keeps");
// A height, a depth or a stock's side, as its dialog takes it in each unit.
constexpr ValueRange kSetupLengthRange = EitherUnit(0.0, kMaxSetupLengthMM, 0.0, kMaxSetupLengthInch);
// The retract height dialog takes any length above 0 (a job keeps a negative
// one for "not set": its safe heights then use the default).
constexpr ValueRange AboveLeast(ValueRange range)
{
    range.aboveMin = true;
    return range;
}
constexpr ValueRange kRetractHeightRange = AboveLeast(kSetupLengthRange);
// The program zero dialog's coordinates, and every position a setup keeps.
constexpr ValueRange kSetupPositionRange =
    EitherUnit(-kMaxSetupPositionMM, kMaxSetupPositionMM, -kMaxSetupPositionInch, kMaxSetupPositionInch);

// Facing and stock-edge preparation: a plunge rate of 0 is accepted and
// plunges at the feedrate (PlungeMoveRate in Output.h; no program is written
// with a feed of 0), and their depth has its own limit.
constexpr double kMaxStockPassDepthMM = 75.0, kMaxStockPassDepthInch = 3.0;

// Drilling. The one plunge-rate floor of the drill dialog's check and of its
// store, mm per minute: a rate the check accepts is always stored.
constexpr double kDrillPlungeFloor = 0.1;
// The same floor in inches: the least figure of an inch field's four decimals
// above it, so that a rate the field shows is one it takes back.
constexpr double kDrillPlungeFloorInch = 0.004;
static_assert(kDrillPlungeFloorInch * 25.4 >= kDrillPlungeFloor, "an inch plunge is one the drill stores");
// The drill dialog's lengths, millimetres (mm per minute for the rate) and
// inches: a diameter up to a metre, a plunge as fast as any operation's feed.
// Its depth (the extra breakthrough below a through hole, or a spot drill's
// maximum below the hole's mouth) is stored whatever its sign, a negative
// one stopping short of the hole's end: any depth within a machine's travel,
// either way.
// The diameter's inch limit stays within the metre: a drill's tool is no
// longer than any tool a job keeps.
constexpr double kMaxDrillDiameterMM = 1000, kMaxDrillDiameterInch = 39.37;
constexpr double kMaxDrillPlungeMM = 10000, kMaxDrillPlungeInch = 1000;

// A stepover is entered as a share of the tool's diameter.
constexpr double kMinStepoverPercent = 1.0, kMaxStepoverPercent = 100.0;
// A step-down of zero would never reach the depth.
constexpr double kMinStepdownMM = 0.001, kMaxStepdownMM = 50.0, kMinStepdownInch = 0.0001, kMaxStepdownInch = 2.0;
// Waterline levels may lie further apart. The inch lower limit is the millimetre
// one's number, as the dialog always had it.
constexpr double kMinWaterlineStepdownMM = 0.001, kMaxWaterlineStepdownMM = 100.0;
constexpr double kMinWaterlineStepdownInch = 0.001, kMaxWaterlineStepdownInch = 4.0;
constexpr double kMaxStockToLeaveMM = 25.0, kMaxStockToLeaveInch = 1.0;
// The slope angles of the finishing kinds, in degrees: the waterline's least
// angle and the parallel finish's limit, and the composite finish's threshold.
constexpr double kMinSlopeAngle = 0.1, kMaxSlopeAngle = 89.0;
constexpr double kMinThresholdAngle = 1.0;
// The roughing's ramp and helix angle, as its operation keeps it: its dialog
// refuses any other, rather than the operation changing it unsaid.
constexpr double kMinEntryAngle = 1.0, kMaxEntryAngle = 89.0;
// The 2-D cutout's ramp, as its operation keeps it (a steeper ramp's run
// per level tends to 0).
constexpr double kMinCutoutAngle = 1.0, kMaxCutoutAngle = 89.0;
// Facing and stock-edge preparation: the distance beyond the stock, and a
// step-down that may be 0 (a single pass at the top).
constexpr double kMaxStockPassDistanceMM = 200.0, kMaxStockPassDistanceInch = 8.0;
constexpr double kMaxStockPassStepdownMM = 50.0, kMaxStockPassStepdownInch = 2.0;
// The toolpath tolerance of the job and of its operations.
constexpr double kMinToleranceMM = 0.00025, kMaxToleranceMM = 0.15, kMinToleranceInch = 0.0001,
                 kMaxToleranceInch = 0.005;
// The drill dialog's depth and plunge rate, as a file's are held to them.
constexpr ValueRange kDrillDepthRange =
    EitherUnit(-kMaxSetupLengthMM, kMaxSetupLengthMM, -kMaxSetupLengthInch, kMaxSetupLengthInch);
// The drill dialog's spindle speed: any whole speed above 1.
constexpr ValueRange kDrillRpmRange{2.0, double(kMaxRPM)};
constexpr ValueRange kDrillPlungeRange =
    EitherUnit(kDrillPlungeFloor, kMaxDrillPlungeMM, kDrillPlungeFloorInch, kMaxDrillPlungeInch);
// A drill's diameter as its dialog takes it: the drilling operation's tool is
// made from it (its shaft, and its cutting diameter when the tip is flat), so
// that tool is held to this range and not to the tool dialog's.
constexpr ValueRange kDrillDiameterRange = EitherUnit(0.0, kMaxDrillDiameterMM, 0.0, kMaxDrillDiameterInch);
