#include "camlib/MachineOpRegistry.h"
#include "camlib/bvOpParallelFinish.h"

void RegisterMachineOps()
{
    // Each operation kind adds its RegisterMachineOp line here as it arrives.
    RegisterMachineOp(bvOpParallelFinish::TypeKey(), &bvOpParallelFinish::Create);
}
