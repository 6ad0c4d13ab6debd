#include "gui/OperationDefaultsPrefs.h"

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "camlib/MachineOp.h"
#include "camlib/OperationDefaults.h"

bool LoadOperationDefaults(CMachineOp& op, CPreferenceStore& prefs)
{
    // Read through the non-creating lookup, so a kind never saved does not gain
    // an entry in "config.json".
    return ::LoadOperationDefaults(op, prefs.SetModified());
}

bool SaveOperationDefaults(const CMachineOp& op, CPreferenceStore& prefs)
{
    return ::SaveOperationDefaults(op, prefs.SetModified());
}

bool LoadOperationDefaults(std::shared_ptr<CMachineOp> op) { return LoadOperationDefaults(*op, CBrenvik::GetPrefs()); }

bool SaveOperationDefaults(std::shared_ptr<CMachineOp> op) { return SaveOperationDefaults(*op, CBrenvik::GetPrefs()); }
