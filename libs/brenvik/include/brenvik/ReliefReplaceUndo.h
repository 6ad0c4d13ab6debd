#pragma once
// The undo record of a change to a relief's heights: it keeps the grid as it
// was and gives it back to the relief on undo.

#include <memory>
#include <string>

#include "brenvik/ReliefModel.h"
#include "brenvik/Undo.h"

class bvReliefReplaceRelief : public undo::bvUndo {
public:
    // The record does not keep the relief alive: the undo list may outlive the
    // document's model, and undoing into a relief that is gone must do nothing.
    bvReliefReplaceRelief(std::weak_ptr<bvReliefModel> relief, std::shared_ptr<ReliefGrid> saved, std::wstring name);

    double GetValue() override { return 0.0; }
    std::wstring GetName() override { return name; }
    void SetName(std::wstring newName) override { name = std::move(newName); }
    bool CanUndo() override { return true; }
    // False when the relief is gone or its size has changed since.
    bool Undo() override;
    bool CanRedo() override { return false; }

    const std::shared_ptr<ReliefGrid>& GetSavedGrid() const { return saved; }

private:
    std::shared_ptr<ReliefGrid> saved;
    std::wstring name;
    std::weak_ptr<bvReliefModel> relief;
};
