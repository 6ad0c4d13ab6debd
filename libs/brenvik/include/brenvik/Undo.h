#pragma once
// The base of undo records. A record restores one earlier state of whatever it
// was made for; the document keeps the newest few and undoes them in turn.

#include <string>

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
