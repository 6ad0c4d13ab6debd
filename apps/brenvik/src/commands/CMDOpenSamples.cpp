#include "commands/CMDOpenSamples.h"

#include "AppFolders.h"
#include "Preferences.h"
#include "commands/CMDOpen.h"

bool CCMDOpenSamples::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    // Kept even when the prompt is cancelled: the next prompt starts there too.
    GetPrefs().SetString("LastOpenPath", GetSamplesDir());
    return GetOpenCommand().Run(app, doc, args);
}
