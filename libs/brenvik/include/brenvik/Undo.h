#pragma once
// The base of undo records. A record restores one earlier state of whatever it
// was made for; the document keeps the newest few and undoes them in turn.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace undo {

class bvUndo {
public:
    virtual ~bvUndo() = default;
    virtual double GetValue() { return 0.0; }
    virtual std::wstring GetName() = 0;
    virtual void SetName(std::wstring name) = 0;
    virtual bool CanUndo() = 0;
    // False when the earlier state could not be restored.
    virtual bool Undo() = 0;
    virtual bool CanRedo() = 0;
};

} // namespace undo

// A record that runs one restore function and answers its result. The name is
// fixed when it is made.
struct bvUndoFunction {
    static std::shared_ptr<undo::bvUndo> Create(std::wstring name, std::function<bool()> restore);
};

// A record made of others, undone in the reverse of the order given, so the
// one given last is undone first. A part that fails stops it (false); parts
// undone before stay undone. Empty parts are skipped.
struct bvUndoVec {
    static std::shared_ptr<undo::bvUndo> Create(std::wstring name, std::vector<std::shared_ptr<undo::bvUndo>> records);
};
