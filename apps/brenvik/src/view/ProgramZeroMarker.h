#pragma once
// The program-zero marker (arrows or lines along the axes, with the letters X,
// Y and Z facing the viewer) and a setup's stock rectangle, added to the
// id-named display objects. GUI thread only.

#include <cstdint>
#include <vector>

#include "bv/Matrix.h"

class CJob;
class cam_setup;

namespace scene2 {
class object_table;
}

// Three arrow meshes and eight letter strokes; appends 11 ids.
void AddProgramZeroMarkerFull(scene2::object_table& table, const ProgramZero& zero, std::vector<std::uint32_t>& ids);
// Three axis lines and eight letter strokes; appends 11 ids.
void AddProgramZeroMarkerSmall(scene2::object_table& table, const ProgramZero& zero, std::vector<std::uint32_t>& ids);
// The marker (the small one when forceSmall or the full one is not wanted),
// then the rectangle under the stock in the setup's own coordinates.
void AddProgramZero(scene2::object_table& table, const CJob& job, const cam_setup& setup, bool forceSmall,
                    std::vector<std::uint32_t>& ids);
