#pragma once
// What passes between the program and the STEP import's worker: the task's
// name, and the frames the worker sends (its reports, log lines, meshed solids
// and result, each a frame of its own). Both ends are built from this source
// together, so values travel as their bytes.
#include <cstdint>
#include <type_traits>

#include "bv/Point.h"
#include "bv/Primitives.h"

static_assert(std::is_trivially_copyable_v<CFace2> && std::is_trivially_copyable_v<Pointf>);

// The worker's task name. Its arguments, in their order: the file, the most
// triangles, the log level, and the computer's memory as the caller counts it.
constexpr char kStepWorkerTask[] = "step";

// How often the caller is asked while the import runs; the worker reports
// twice as often, so that every question has a fresh answer.
constexpr int kStepProgressIntervalMs = 50;

enum class StepFrame : char { Progress = 'P', Log = 'L', Solid = 'S', Result = 'R' };
