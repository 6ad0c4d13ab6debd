#include "Registrations.h"

#include "CommandTable.h"
#include "dlgPickTool2.h"
#include "bv/ReaderPatterns.h"
#include "camlib/MachineOpRegistry.h"
#include "dlgWebView.h"

void RegisterEverything()
{
    static const bool done = [] {
        RegisterCommands();
        RegisterMachineOps();
        InstallWebViewDialog();
        InstallToolPickerDialog();
        // The self-checks are a fixed list until their registry exists (see StartupSelfChecks.h).
        bv::CompileReaderPatterns();
        return true;
    }();
    (void)done;
}
