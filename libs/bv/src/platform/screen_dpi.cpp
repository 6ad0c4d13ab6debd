/*
 * Answers the screen's resolution through a replaceable provider, or 96 by 96 without one.
 */
#include "bv/platform/screen_dpi.h"

#include <mutex>

namespace bv {

namespace {
constexpr double DEFAULT_DPI = 96.0;

std::mutex& ProviderLock()
{
    static std::mutex m;
    return m;
}

DpiProvider& Provider()
{
    static DpiProvider p;
    return p;
}
} // namespace

void SetDpiProvider(DpiProvider provider)
{
    std::lock_guard<std::mutex> guard(ProviderLock());
    Provider() = std::move(provider);
}

std::pair<double, double> GetScreenDpi()
{
    DpiProvider p;
    {
        // Copied so that the provider runs outside the lock and may itself call SetDpiProvider.
        std::lock_guard<std::mutex> guard(ProviderLock());
        p = Provider();
    }
    if (!p)
        return {DEFAULT_DPI, DEFAULT_DPI};
    return p();
}

} // namespace bv
