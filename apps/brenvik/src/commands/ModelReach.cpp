/*
 * Measures how far a box lies from the origin along a single axis and words the refusal when that
 * exceeds the limit.
 */
#include "commands/ModelReach.h"

#include <algorithm>
#include <cmath>

#include "camlib/OperationLimits.h"
#include "camlib/Translate.h"

double FarthestCoordinate(const BoundingBox& box)
{
    if (!box.IsValid())
        return 0.0;
    double farthest = 0.0;
    // The two corners hold the extremes of each axis; x from -300 to 120 counts as 300.
    for (const Point& p : {box.min, box.max})
        farthest = std::max({farthest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return farthest;
}

std::wstring ModelReachProblem(double farthestMM, bool displayMM)
{
    if (farthestMM <= kMaxSetupPositionMM)
        return {};
    // Only the text is converted: 508 mm shows as 508 / 25.4 = 20.0 in.
    const double perUnit = displayMM ? 1.0 : 25.4;
    const int decimals = displayMM ? 0 : 1;
    const std::wstring unit = displayMM ? L"mm" : L"in";
    return bv::TranslateFormat("The model reaches {:.{}f} {} from the origin, farther than the {:.{}f} {} within which "
                               "a job places its parts. Move it nearer the origin in the program that made the file.",
                               farthestMM / perUnit, decimals, unit, kMaxSetupPositionMM / perUnit, decimals, unit);
}
