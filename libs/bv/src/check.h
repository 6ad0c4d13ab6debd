#pragma once
// Internal consistency checks. A failed check is a programming error: it is logged
// with its text, source file and line, stops a debug build, and lets a release
// build go on so that a user's unsaved work is not lost.

#include <cassert>

namespace bv::detail {
void ReportCheckFailure(const char* text, const char* file, int line);
}

#define BV_CHECK(cond)                                                   \
    do {                                                                 \
        if (!(cond)) {                                                   \
            ::bv::detail::ReportCheckFailure(#cond, __FILE__, __LINE__); \
            assert(cond);                                                \
        }                                                                \
    } while (0)
