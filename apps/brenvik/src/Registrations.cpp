#include "Registrations.h"

#include "CommandTable.h"
#include "bv/ReaderPatterns.h"
#include "bv/dimension_selftest.h"
#include "camlib/MachineOpRegistry.h"

void RegisterEverything()
{
    static const bool done = [] {
        RegisterCommands();
        RegisterMachineOps();
        bv::RegisterDimensionChecks();
        bv::CompileReaderPatterns();
        return true;
    }();
    (void)done;
}
