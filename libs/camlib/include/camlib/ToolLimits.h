#pragma once
// The one range of each value of a cutting tool: what both tool editors let
// the user enter (in millimetres or in inches, ToolChecks.h's limits), and
// what a job file's tools and the check before calculating hold a tool to.
// Lengths are millimetres: the wider of the two units' ranges.

#include "camlib/OperationLimits.h"
#include "camlib/ToolChecks.h"

constexpr ValueRange kToolNumberRange{double(kMinToolNumber), double(kMaxToolNumber)};
constexpr ValueRange kToolDiameterRange =
    EitherUnit(kMinToolDiameterMM, kMaxToolDiameterMM, kMinToolDiameterInch, kMaxToolDiameterInch);
constexpr ValueRange kToolFluteLengthRange =
    EitherUnit(kMinToolFluteLengthMM, kMaxToolFluteLengthMM, kMinToolFluteLengthInch, kMaxToolFluteLengthInch);
// The overall length has the flutes' range, and is never shorter than they are.
constexpr ValueRange kToolOverallLengthRange = kToolFluteLengthRange;
constexpr ValueRange kToolShaftRange =
    EitherUnit(kMinToolShaftMM, kMaxToolShaftMM, kMinToolShaftInch, kMaxToolShaftInch);
constexpr ValueRange kToolTaperRange{0.0, kMaxToolTaperAngle};

// A tool's length or diameter within the editors' range in the unit it is
// shown in: millimetres or inches, each unit with its own ends.
struct ToolLengthLimits {
    double minMM, maxMM, minInch, maxInch;
};
constexpr ToolLengthLimits kToolDiameterLimits{kMinToolDiameterMM, kMaxToolDiameterMM, kMinToolDiameterInch,
                                               kMaxToolDiameterInch};
constexpr ToolLengthLimits kToolFluteLengthLimits{kMinToolFluteLengthMM, kMaxToolFluteLengthMM,
                                                  kMinToolFluteLengthInch, kMaxToolFluteLengthInch};
constexpr ToolLengthLimits kToolOverallLengthLimits = kToolFluteLengthLimits;
constexpr ToolLengthLimits kToolShaftLimits{kMinToolShaftMM, kMaxToolShaftMM, kMinToolShaftInch, kMaxToolShaftInch};
// The cutting data an operation takes from a tool whose automatic flag is off
// (its proposal copies them): the tool editors' ranges, which are the
// operation dialogs' rates, step-down and spindle speed, so that what a tool
// editor keeps no operation refuses. A depth per pass of 0 never descends.
constexpr ToolLengthLimits kToolFeedLimits{kMinRateMM, kMaxRateMM, kMinRateInch, kMaxRateInch};
constexpr ToolLengthLimits kToolPlungeLimits{kMinPlungeRateMM, kMaxRateMM, kMinPlungeRateInch, kMaxRateInch};
constexpr ToolLengthLimits kToolDepthPerPassLimits{kMinStepdownMM, kMaxStepdownMM, kMinStepdownInch,
                                                   kMaxStepdownInch};
constexpr ValueRange kToolRpmRange{double(kMinRPM), double(kMaxRPM)};
// The stepover as a share of the tool's diameter.
constexpr ValueRange kToolStepoverPercentRange{kMinStepoverPercent, kMaxStepoverPercent};
// A tool whose automatic flag is on hands none of them to an operation (the
// proposal is computed from the material): the editors leave them unasked and
// keep them as they stand, held only to what any tool can have.
constexpr ToolLengthLimits kAutomaticToolRateLimits{0.0, kMaxToolFeedMM, 0.0, kMaxToolFeedMM / 25.4};
constexpr ToolLengthLimits kAutomaticToolStepLimits{0.0, kMaxToolLengthMM, 0.0, kMaxToolLengthMM / 25.4};
constexpr ValueRange kAutomaticToolRpmRange{0.0, kMaxToolRPM};

// The limits of a tool's cutting value in the unit it is kept in (millimetres
// per minute for a rate), as the range a file's value in millimetres is held to.
constexpr ValueRange ToolRangeFor(const ToolLengthLimits& limits, bool inch)
{
    return inch ? ValueRange{limits.minInch * 25.4, limits.maxInch * 25.4} : ValueRange{limits.minMM, limits.maxMM};
}
