#pragma once

// Internal consistency checks. A failed check is logged with its text, source
// file and line, and the caller carries on along its safe path: such
// conditions can be reached from file data, and a check must not end the
// program.
bool InternalCheckFailed(const char* condition, const char* file, int line);

// Tests install a listener to see which checks failed; nullptr removes it.
// The listener is called from whichever thread failed the check.
using InternalCheckListener = void (*)(const char* text, const char* file, int line);
InternalCheckListener SetInternalCheckListener(InternalCheckListener listener);

#define BV_VERIFY(cond, text) ((cond) || InternalCheckFailed(text, __FILE__, __LINE__))
