#include "gui/OperationDefaultsPrefs.h"

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "camlib/MachineOp.h"
#include "bv/json.h"
#include "camlib/OperationDefaults.h"

bool LoadOperationDefaults(CMachineOp& op, CPreferenceStore& prefs)
{
    // Read through the non-creating lookup, so a kind never saved does not gain
    // an entry in "config.json".
    const json_value& store = prefs.SetModified();
    // A kind's reader normalises what it reads even from nothing (the parallel
    // finish would turn its unset angle -1 into 0), so a kind never saved is not read.
    if (!store.Get(op.GetDefaultsKey()).IsDefined()) {
        op.NewUUID();
        return true;
    }
    return ::LoadOperationDefaults(op, store);
}

bool SaveOperationDefaults(const CMachineOp& op, CPreferenceStore& prefs)
{
    return ::SaveOperationDefaults(op, prefs.SetModified());
}

bool LoadOperationDefaults(std::shared_ptr<CMachineOp> op) { return LoadOperationDefaults(*op, CBrenvik::GetPrefs()); }

bool SaveOperationDefaults(std::shared_ptr<CMachineOp> op) { return SaveOperationDefaults(*op, CBrenvik::GetPrefs()); }
