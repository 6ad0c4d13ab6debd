#include "camlib/OperationDefaults.h"

#include "bv/json.h"
#include "camlib/MachineOp.h"

bool LoadOperationDefaults(CMachineOp& op, const json_value& store)
{
    const bool ok = op.FromJSON(store.Get(op.GetDefaultsKey()));
    // The outlines the last operation was picked on belong to its drawing, not
    // to the one open now: a new operation starts with no pick of its own.
    if (CMachineOp2D* flat = AsMachineOp2D(&op))
        flat->ClearContours();
    op.NewUUID();
    return ok;
}

bool SaveOperationDefaults(const CMachineOp& op, json_value& store)
{
    store[op.GetDefaultsKey()] = op.ToJSON();
    return true;
}
