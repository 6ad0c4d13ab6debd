#include "camlib/MachineOpRegistry.h"

#include "camlib/bvOpDrilling.h"

void RegisterMachineOps()
{
    // Each operation kind adds its RegisterMachineOp line here as it arrives.
    RegisterMachineOp("drilling", [] { return std::shared_ptr<CMachineOp>(std::make_shared<bvOpDrilling>()); });
}
