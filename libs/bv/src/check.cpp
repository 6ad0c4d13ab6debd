/*
 * Logs a failed check through spdlog and returns; stopping is BV_CHECK's job.
 */
#include "check.h"

#include <spdlog/spdlog.h>

namespace bv::detail {

void ReportCheckFailure(const char* text, const char* file, int line)
{
    spdlog::error("Check failed: {} ({}:{})", text, file, line);
}

}  // namespace bv::detail
