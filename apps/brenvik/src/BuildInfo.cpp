/*
 * Returns the number compiled in through the BRENVIK_BUILDNUM macro as a long.
 */
#include "BuildInfo.h"

long GetBuildNumber()
{
    return BRENVIK_BUILDNUM;
}
