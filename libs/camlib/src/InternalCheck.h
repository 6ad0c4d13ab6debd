#pragma once

// Internal consistency checks of the machining library. A failed check is a
// programming error or a degenerate input that slipped past the callers: it is
// logged with its text, source file and line, and the caller then carries on
// along the path its routine documents. It never stops the program.

namespace cam {

void ReportInternalCheck(const char* text, const char* file, int line);

// Tests install a listener to see which checks failed; nullptr removes it.
// The listener is called from whichever thread failed the check.
using InternalCheckListener = void (*)(const char* text, const char* file, int line);
InternalCheckListener SetInternalCheckListener(InternalCheckListener listener);

} // namespace cam

#define CAM_CHECK_FAILED(text) ::cam::ReportInternalCheck(text, __FILE__, __LINE__)
#define CAM_CHECK(cond, text) ((cond) ? true : (CAM_CHECK_FAILED(text), false))
