#pragma once
// Start-up's guards: the crash hooks, the processor it was built for, and the
// built-in self-checks.

#include <string>

#include "StartupSelfChecks.h"
#include "bv/platform/cpu_features.h"

inline constexpr const char* kCrashNoteName = "brenvik_crash.txt";

// Every fatal path ends in one access fault, which leaves a note (build number,
// installed memory, stack) in the user's folder.
void InstallCrashReporting(const std::wstring& userDir);

// The note's opening lines.
std::string CrashNoteHeader();

// False, after the "Error" box that says why, when the processor lacks SSE2.
bool ProcessorIsSupported(bool (*hasSse2)() = bv::CpuHasSse2);

// Runs the start-up self-checks; when any fails, reports them (log, standard
// error and an "Error" box) and answers false, and start-up stops in order
// with a non-zero exit status.
bool StartupChecksPass();
