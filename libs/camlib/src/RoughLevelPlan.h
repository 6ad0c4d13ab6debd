#pragma once
// A roughing level as planned before its passes are fitted to the part: the
// levels of a wave are planned apart, then every pass of the wave is fitted
// apart, and the wave's moves are gathered in level order before the next
// wave begins.
#include <memory>
#include <vector>

#include "bv/Polyline.h"
#include "bv/areamodel.h"
#include "bv/progress.h"
#include "camlib/Moves.h"

struct RoughPocketPlan {
    std::vector<CPolyline> walls;
    std::vector<CPolyline> passes;
    // Each pass's moves and whether it was fitted; a cancel leaves the rest unfitted.
    std::vector<MoveList> moves;
    std::vector<char> fitted;
    // The index of the first pass among its level's passes.
    int firstPass = 0;
};

struct RoughLevelPlan {
    double z = 0.0;
    // Where the cutter reaches the level, filled before the level is planned.
    area_model area;
    // False when a cancel came before the pockets were known.
    bool planned = false;
    std::vector<RoughPocketPlan> pockets;
    std::shared_ptr<bv::progress> fitting;
};
