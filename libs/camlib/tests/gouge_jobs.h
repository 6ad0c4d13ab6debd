#pragma once
// The finishing and roughing jobs the gouge tests and the gouge benchmark run
// on the safety kit's fixtures: one operation of each kind with one cutter.

#include <memory>

#include "camlib/MachineOp.h"
#include "camlib/Tool.h"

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

} // namespace cltest
