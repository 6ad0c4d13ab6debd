#include "camlib/OperationDefaults.h"

#include <spdlog/spdlog.h>

#include <memory>
#include <vector>

#include "bv/json.h"
#include "camlib/MachineOp.h"
#include "camlib/OperationValueRanges.h"

bool LoadOperationDefaults(CMachineOp& op, const json_value& store)
{
    const json_value& stored = store.Get(op.GetDefaultsKey());
    const bool ok = op.FromJSON(stored);
    // The stored values are held to the ranges a job file's are: a value the
    // dialogs would refuse does not start a new operation.
    if (stored.IsObject()) {
        const std::shared_ptr<CMachineOp> read(&op, [](CMachineOp*) {});
        std::vector<OpValueRefusal> refusals;
        const std::shared_ptr<CMachineOp> held = BoundOperationValues(read, stored, refusals);
        for (const OpValueRefusal& refusal : refusals)
            spdlog::warn("Stored operation defaults \"{}\": {} {} refused", op.GetDefaultsKey(), refusal.field.key,
                         refusal.given);
        if (held != read)
            op.FromJSON(held->ToJSON());
    }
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
