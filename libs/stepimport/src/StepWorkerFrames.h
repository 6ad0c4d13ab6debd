#pragma once
// What the STEP import's worker sends: its reports, log lines, meshed solids
// and result, each a frame of its own. Both ends are built from this source
// together, so values travel as their bytes.
#include <cstdint>
#include <type_traits>

#include "StepImportOcc.h"

static_assert(std::is_trivially_copyable_v<CFace2> && std::is_trivially_copyable_v<Pointf>);

enum class StepFrame : char { Progress = 'P', Log = 'L', Solid = 'S', Result = 'R' };
