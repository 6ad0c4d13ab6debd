#pragma once
// The finishing and roughing jobs the gouge tests and the gouge benchmark run
// on the safety kit's fixtures: one operation of each kind with one cutter.

#include <memory>

#include "camlib/MachineOp.h"
#include "camlib/Tool.h"
#include "safety_kit.h"

namespace cltest {

enum class JobKind { kParallel, kWaterline, kPencil, kFinish, kRough };
enum class JobCutter { kBall, kFlat, kBullNose };

const char* JobKindName(JobKind kind);
const char* JobCutterName(JobCutter cutter);

// A cutter of the diameter with flutes 30 long; the bull-nose has a corner of
// a sixth of the diameter.
std::shared_ptr<CTool> JobTool(JobCutter cutter, double diameter);

// The operation with the tolerance, its step-over and step-down both `step`,
// and roughing leaving no stock.
std::shared_ptr<CMachineOp> MakeJob(JobKind kind, const std::shared_ptr<CTool>& tool, double tolerance, double step);

// A 40 x 40 x 15 block whose top holds a spherical bowl of radius 12 centred
// off the block's middle, the top meshed as a height field on a 0.8 grid so
// that the bowl's rim is a ring of sloped facets between the bowl and the
// flat top. Program zero is the stock's top centre: the block's top lies at
// z -1 and the stock, the block's plan, reaches z 0.
KitFixture BowlInBlock();

} // namespace cltest
