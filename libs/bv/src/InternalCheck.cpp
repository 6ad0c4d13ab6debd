#include "InternalCheck.h"

#include <spdlog/spdlog.h>

bool InternalCheckFailed(const char* condition, const char* file, int line)
{
    spdlog::error("Internal check failed: {} ({}:{})", condition, file, line);
    return false;
}
