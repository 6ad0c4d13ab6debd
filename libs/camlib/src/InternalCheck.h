#pragma once

// The machining library reports its internal checks through the shared check
// of the base library: logged with text, file and line, never ending the program.
#include "bv/InternalCheck.h"

namespace cam {

inline void ReportInternalCheck(const char* text, const char* file, int line)
{
    InternalCheckFailed(text, file, line);
}
using ::InternalCheckListener;
using ::SetInternalCheckListener;

} // namespace cam

#define CAM_CHECK_FAILED(text) ::cam::ReportInternalCheck(text, __FILE__, __LINE__)
#define CAM_CHECK(cond, text) ((cond) ? true : (CAM_CHECK_FAILED(text), false))
