#pragma once
// The undo record of every region edit (add, delete, clear): both region lists
// as they were before it. Undoing puts them back and marks the toolpaths for
// recalculation, since the areas they were cut in changed.

#include <memory>
#include <vector>

#include "brenvik/Undo.h"
#include "bv/Polyline.h"

class CBrenvikDoc;

class undoRemoveRegion : public undo::bvUndo {
public:
    undoRemoveRegion(std::weak_ptr<CBrenvikDoc> doc, std::vector<CPolyline> boundary,
                     std::vector<CPolyline> exclusion);

    std::wstring GetName() override;
    void SetName(std::wstring) override {}
    bool CanUndo() override { return true; }
    // False once the document is gone.
    bool Undo() override;
    bool CanRedo() override { return false; }

private:
    std::weak_ptr<CBrenvikDoc> doc;
    std::vector<CPolyline> boundary;
    std::vector<CPolyline> exclusion;
};
