#pragma once
// The import runs on a worker thread while the calling thread answers its
// progress. Every phase reports and looks at its break flag as it goes, but
// the library also works for seconds without either: it turns a large file's
// lexed records into entities in one go (10 s for 90 MB), heals one face with
// thousands of holes in one go (10 s), and meshes one large face in rounds
// with a look between them (8 s for a sphere of 500 mm). A cancel has to take
// effect at once all the same: a cancelled worker is left to end by itself at
// its next look, its result and log lines go nowhere, and the next import
// waits until it has ended, so that one import at a time holds the library's
// shared state and its memory.

#include <spdlog/logger.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "stepimport/StepImport.h"

// Shared by the worker and the caller; the worker may outlive the caller's wait.
struct StepWorkState {
    std::atomic<double> fraction{0};  // 0 to 1, reported by the worker
    std::atomic<int> phase{0};        // a StepImportPhase, reported by the worker
    std::atomic<bool> stop{false};    // raised once the caller gave up on the worker
};

// How often the caller is asked while the worker runs.
constexpr std::chrono::milliseconds kStepProgressInterval{50};

// Runs `work` on the worker thread, with a logger that passes its lines on to
// the default logger while someone waits for them. Everything `work` touches
// must be its own (held by value or shared ownership). `progress` is called on
// this thread with the phase and the fraction done: at the start, every
// interval while the work runs (or while an earlier cancelled work still
// ends) and once at the end, with 1. False as soon as it answers no; true
// when the work ran to its end and every answer was yes. An exception of the
// work is thrown here.
bool RunStepWork(std::function<void(StepWorkState&, spdlog::logger&)> work,
                 const std::function<bool(StepImportPhase, double)>& progress);
