#include "camlib/MachineOpRegistry.h"

void RegisterMachineOps()
{
    // Each operation kind adds its RegisterMachineOp line here as it arrives.
}
