#include "camlib/OperationDefaults.h"

#include "bv/json.h"
#include "camlib/MachineOp.h"

bool LoadOperationDefaults(CMachineOp& op, const json_value& store)
{
    const bool ok = op.FromJSON(store.Get(op.GetDefaultsKey()));
    op.NewUUID();
    return ok;
}

bool SaveOperationDefaults(const CMachineOp& op, json_value& store)
{
    store[op.GetDefaultsKey()] = op.ToJSON();
    return true;
}
