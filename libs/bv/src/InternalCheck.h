#pragma once

// Internal consistency checks. A failed check is logged with the source file
// and line and the caller carries on along its safe path: such conditions can
// be reached from file data, and a check must not end the program.
bool InternalCheckFailed(const char* condition, const char* file, int line);

#define BV_VERIFY(cond, text) ((cond) || InternalCheckFailed(text, __FILE__, __LINE__))
