#pragma once
// The screen's logical pixels per inch. The library cannot ask the display
// itself; the application installs a provider at start-up. Without one the
// screen counts as 96 dpi.
#include <functional>
#include <utility>

namespace bv {

// Returns horizontal and vertical dpi.
using DpiProvider = std::function<std::pair<double, double>()>;

void SetDpiProvider(DpiProvider provider);
std::pair<double, double> GetScreenDpi();

} // namespace bv
