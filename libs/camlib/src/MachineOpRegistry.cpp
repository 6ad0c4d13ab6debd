/*
 * Creates machine operations from a type key or from JSON through a mutex-guarded table of
 * factories. A factory must be registered before its key is used; an unknown key gives null, which
 * the JSON functions pass on.
 */
#include "camlib/MachineOpRegistry.h"

#include <map>
#include <mutex>

#include "bv/json.h"
#include "camlib/MachineOp.h"

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, MachineOpFactory> factories;
};

Registry& GetRegistry()
{
    // Built on first use, so registration during static initialisation does not depend on the
    // order of source files.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterMachineOp(const char* key, MachineOpFactory factory)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.factories[key] = factory;
}

std::shared_ptr<CMachineOp> CreateMachineOp(const std::string& key)
{
    MachineOpFactory factory = nullptr;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.factories.find(key);
        if (it != registry.factories.end())
            factory = it->second;
    }
    // Called after the lock is released, so a factory may use the registry itself without
    // deadlock.
    return factory ? factory() : nullptr;
}

std::shared_ptr<CMachineOp> CreateMachineOpFromJSON(const json_value& value)
{
    std::string key;
    value.Get("type").GetString(key);
    std::shared_ptr<CMachineOp> op = CreateMachineOp(key);
    if (op && !op->FromJSON(value))
        op.reset();
    return op;
}

bool BindMachineOp(json_value& value, int mode, std::shared_ptr<CMachineOp>& operation)
{
    // Reading replaces the operation even when the result is null.
    if (mode == 1)
        operation = CreateMachineOpFromJSON(value);
    else if (operation)
        value = operation->ToJSON();  // moved: point lists left to a save's writers stay in place
    return operation != nullptr;
}
