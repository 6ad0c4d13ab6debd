/*
 * Makes the program's registrations in a fixed order, as the initialiser of a function-local
 * static.
 */
#include "Registrations.h"

#include "CommandTable.h"
#include "commands/CdlgSmoothBitmap.h"
#include "dlgPickTool2.h"
#include "bv/ReaderPatterns.h"
#include "bv/dimension_selftest.h"
#include "camlib/MachineOpRegistry.h"
#include "dlgWebView.h"
#include "gui/TitleWidening.h"

void RegisterEverything()
{
    // The language runs this initialiser once even when threads arrive together; the others wait
    // for it.
    static const bool done = [] {
        RegisterCommands();
        RegisterMachineOps();
        InstallWebViewDialog();
        InstallToolPickerDialog();
        InstallSmoothLevelEditor();
        InstallTitleWidening();
        bv::RegisterDimensionChecks();
        bv::CompileReaderPatterns();
        return true;
    }();
    (void)done;
}
