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
// The cutting data an operation takes from its tool (with automatic speeds
// and feeds off): the operation dialogs' rates and step-down, so that what a
// tool editor keeps no operation refuses.
constexpr ToolLengthLimits kToolFeedLimits{kMinRateMM, kMaxRateMM, kMinRateInch, kMaxRateInch};
constexpr ToolLengthLimits kToolPlungeLimits{0.0, kMaxRateMM, 0.0, kMaxRateInch};
constexpr ToolLengthLimits kToolDepthPerPassLimits{0.0, kMaxStepdownMM, 0.0, kMaxStepdownInch};
