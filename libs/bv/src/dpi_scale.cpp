#include "bv/dpi_scale.h"

#include "bv/platform/screen_dpi.h"

#include <atomic>
#include <cmath>

namespace bv {

namespace {
// 0 until the first call computes the factor.
std::atomic<double> g_scale{0.0};
} // namespace

double GetDpiScale()
{
    const double stored = g_scale.load();
    if (stored > 0)
        return stored;
    const auto [x, y] = GetScreenDpi();
    const double f = (x + y) * 0.5 / 96.0;
    double scale = 2.0;
    // A provider that cannot read the screen (NaN or nothing positive) leaves
    // the factor at 1.
    if (!(f > 0) || !std::isfinite(f) || f <= 1.25)
        scale = 1.0;
    else if (f <= 1.75)
        scale = 1.5;
    g_scale.store(scale);
    return scale;
}

double ScaleByDpi(double value)
{
    return value * GetDpiScale();
}

double ScaleByDpi(int value)
{
    return value * GetDpiScale();
}

void ForgetDpiScale()
{
    g_scale.store(0.0);
}

} // namespace bv
