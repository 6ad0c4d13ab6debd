/*
 * Logs each failed check as an error, then calls the listener held in one atomic pointer, if set.
 */
#include "InternalCheck.h"

#include <atomic>

#include <spdlog/spdlog.h>

namespace cam {

namespace {
std::atomic<InternalCheckListener> g_listener{nullptr};
}

void ReportInternalCheck(const char* text, const char* file, int line)
{
    spdlog::error("Internal check failed: {} ({}:{})", text, file, line);
    if (InternalCheckListener listener = g_listener.load())
        listener(text, file, line);
}

InternalCheckListener SetInternalCheckListener(InternalCheckListener listener)
{
    // Returns the listener it replaces, so a caller can put it back.
    return g_listener.exchange(listener);
}

} // namespace cam
