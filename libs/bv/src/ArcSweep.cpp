/*
 * Turns two direction vectors into a signed sweep in radians, counter-clockwise positive.
 */
#include "bv/ArcSweep.h"

#include <cmath>

double ArcSweep(double sx, double sy, double ex, double ey, bool counterClockwise)
{
    constexpr double kTwoPi = 6.283185307179586;
    double aS = std::atan2(sy, sx);
    double aE = std::atan2(ey, ex);
    if (aS < 0.0)
        aS += kTwoPi;
    if (aE < 0.0)
        aE += kTwoPi;
    // Equal angles give a full turn, not zero: 2 pi here, -2 pi below.
    if (counterClockwise)
        return aE > aS ? aE - aS : kTwoPi - aS + aE;
    return aE >= aS ? -(kTwoPi - (aE - aS)) : -(aS - aE);
}
