/*
 * Logs a failed check, tells the listener if one is set, and returns false for use in the caller's
 * condition.
 */
#include "bv/InternalCheck.h"

#include <atomic>

#include <spdlog/spdlog.h>

namespace {
std::atomic<InternalCheckListener> g_listener{nullptr};
}

bool InternalCheckFailed(const char* condition, const char* file, int line)
{
    spdlog::error("Internal check failed: {} ({}:{})", condition, file, line);
    // One load into a local, so a listener removed meanwhile is not called through null.
    if (InternalCheckListener listener = g_listener.load())
        listener(condition, file, line);
    return false;
}

InternalCheckListener SetInternalCheckListener(InternalCheckListener listener)
{
    return g_listener.exchange(listener);
}
