// Two files that share a batch and each keep helpers of the same names.
#include <cmath>

namespace bv {
namespace {

// Grows the interval [lo, hi] to hold v.
void Grow(double v, double& lo, double& hi)
{
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

constexpr double kTolerance = 1e-9;

}  // namespace

double Span(double a, double b)
{
    double lo = a, hi = a;
    Grow(b, lo, hi);
    return hi - lo > kTolerance ? hi - lo : 0.0;
}

}  // namespace bv
