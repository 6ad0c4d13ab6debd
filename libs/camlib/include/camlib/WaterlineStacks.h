#pragma once
// The order in which waterline profiles are cut: chaining each profile to the
// one below that continues its wall (depth-first order), and ordering the
// linked stacks of one level.
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"
#include "camlib/Moves.h"
#include "camlib/WaterlineLevels.h"

class PathLinker;

namespace bv {
class progress;
}

namespace waterline {

// The linked moves of one profile and the chain below it.
struct Stack {
    MoveList moves;
    CPolyline path;     // the head profile's path, simplified
    clipper_poly2 poly; // filled by OrderStacks
    BoundingBox box;    // filled by OrderStacks
    int level = 0;      // index of the head profile's level, 0 the highest
    double z = 0.0;     // z of the first point of path

    // At least 3 points and the ends within 1e-5 of each other.
    bool IsClosed() const;
};

// Chains every profile of a level to the deeper profile that follows it within
// the tool radius r (depth-first order): the deeper profile leaves its level.
// Prints "Waterline Depth Link" timing whether or not depthFirst is set.
// False when progress was cancelled.
bool LinkByDepth(std::vector<Level>& levels, bool depthFirst, double r, double tolerance,
                 const std::shared_ptr<bv::progress>& progress);

// One pair of levels: earlier upper profiles choose first; a deeper profile
// is taken when every vertex of it lies strictly within r of the upper one.
bool LinkDepthLayer(Level& deeper, Level& upper, double r);

// True when a goes before b: higher first, open before closed, with
// containment an inner loop before the loop around it, then the smaller area,
// the lower minimum x, the lower minimum y.
bool CompareStacks(const std::shared_ptr<Stack>& a, const std::shared_ptr<Stack>& b, bool containment);

// The passes that move inner loops first end after this many.
constexpr int kMaxOrderPasses = 300;

// Sorts the stacks of one level; returns early, leaving the current order,
// when progress is cancelled.
void OrderStacks(std::vector<std::shared_ptr<Stack>>& stacks, const std::shared_ptr<bv::progress>& progress);

// Hands the profile's path and those of its chain below it, top first, to the
// linker: each simplified at SimplifyToleranceFactor x tolerance before, and
// at the tolerance after; a path of one point is not handed over.
void AddProfileChain(const std::shared_ptr<Profile>& profile, PathLinker& linker, double tolerance);

// One stack per profile left in a level, linked by itself with the linker's
// methods, the stacks of each level in order, the levels from the top down;
// their moves are appended to moves. False when progress was cancelled.
bool BuildStacks(std::vector<Level>& levels, PathLinker& linker, double tolerance,
                 const std::shared_ptr<bv::progress>& progress, MoveList& moves);

} // namespace waterline
