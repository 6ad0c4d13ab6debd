#include "Registrations.h"

#include "CommandTable.h"
#include "bv/ReaderPatterns.h"
#include "camlib/MachineOpRegistry.h"
#include "dlgWebView.h"

void RegisterEverything()
{
    static const bool done = [] {
        RegisterCommands();
        RegisterMachineOps();
        InstallWebViewDialog();
        // The self-checks are a fixed list until their registry exists (see StartupSelfChecks.h).
        bv::CompileReaderPatterns();
        return true;
    }();
    (void)done;
}
