/*
 * Truncates a count to int, throwing the given message for NaN, negatives or anything above the
 * cap or 1e9.
 */
#include "camlib/CheckedCount.h"

#include <algorithm>

#include "bv/Exception.h"

int CheckedCount(double value, double cap, const char* message)
{
    if (!(value >= 0.0) || value > std::min(cap, 1e9))
        throw bv::Exception(message);
    return static_cast<int>(value);
}
