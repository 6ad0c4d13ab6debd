/*
 * Makes undo records out of a callable or out of a list of other records. The concrete classes
 * stay in the unnamed namespace and callers reach them as shared pointers to the base through the
 * two Create functions.
 */
#include "brenvik/Undo.h"

#include <algorithm>
#include <utility>

namespace {

// The name is fixed at creation, and there is no redo.
class NamedRecord : public undo::bvUndo {
public:
    explicit NamedRecord(std::wstring n) : name(std::move(n)) {}
    std::wstring GetName() override { return name; }
    void SetName(std::wstring) override {}
    bool CanUndo() override { return true; }
    bool CanRedo() override { return false; }

private:
    std::wstring name;
};

class FunctionRecord : public NamedRecord {
public:
    FunctionRecord(std::wstring name, std::function<bool()> r) : NamedRecord(std::move(name)), restore(std::move(r)) {}
    // Needs a callable inside: calling an empty std::function throws std::bad_function_call.
    bool Undo() override { return restore(); }

private:
    std::function<bool()> restore;
};

class CompositeRecord : public NamedRecord {
public:
    CompositeRecord(std::wstring name, std::vector<std::shared_ptr<undo::bvUndo>> parts)
        : NamedRecord(std::move(name)), records(std::move(parts))
    {
        // Turned round once so that Undo can walk forwards: parts given as A, B, C are undone C,
        // B, A.
        std::reverse(records.begin(), records.end());
    }
    bool Undo() override
    {
        // Null entries are passed over. The first failure ends the walk, and parts undone before
        // it stay undone.
        for (const auto& record : records)
            if (record && !record->Undo())
                return false;
        return true;
    }

private:
    std::vector<std::shared_ptr<undo::bvUndo>> records;
};

} // namespace

std::shared_ptr<undo::bvUndo> bvUndoFunction::Create(std::wstring name, std::function<bool()> restore)
{
    return std::make_shared<FunctionRecord>(std::move(name), std::move(restore));
}

std::shared_ptr<undo::bvUndo> bvUndoVec::Create(std::wstring name, std::vector<std::shared_ptr<undo::bvUndo>> records)
{
    return std::make_shared<CompositeRecord>(std::move(name), std::move(records));
}
