/*
 * Undoes a relief replacement by handing the model a copy of its grid taken when the record was
 * made; the model is held weakly, so Undo fails once it is gone.
 */
#include "brenvik/ReliefReplaceUndo.h"

#include "brenvik/ReliefUi.h"

bvReliefReplaceRelief::bvReliefReplaceRelief(std::weak_ptr<bvReliefModel> target, std::shared_ptr<ReliefGrid> grid,
                                             std::wstring text)
    : saved(std::move(grid)), name(std::move(text)), relief(std::move(target))
{
}

bool bvReliefReplaceRelief::Undo()
{
    std::shared_ptr<bvReliefModel> model = relief.lock();
    return model && model->ReplaceGrid(saved);
}

std::shared_ptr<undo::bvUndo> bvReliefModel::MakeReplaceUndo()
{
    // Stays empty if no shared_ptr owns the model; Undo then returns false.
    std::weak_ptr<bvReliefModel> self;
    if (std::shared_ptr<CGeometry> owner = weak_from_this().lock())
        self = std::static_pointer_cast<bvReliefModel>(owner);
    return std::make_shared<bvReliefReplaceRelief>(self, CopyGrid(), ReliefText("Replace Relief"));
}
