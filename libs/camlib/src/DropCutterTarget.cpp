/*
 * Caches the flat angle in radians and its cosine; flatAngle must be declared before flatCosine.
 */
#include "camlib/DropCutterTarget.h"

#include <cmath>

#include "camlib/Tuning.h"

namespace cam {

DropCutterTarget::DropCutterTarget()
    : flatAngle(GetFlatAngleDegrees() * 3.141592653589793 / 180.0), flatCosine(std::cos(flatAngle))
{
}

} // namespace cam
