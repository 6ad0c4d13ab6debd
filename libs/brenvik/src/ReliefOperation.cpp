/*
 * Undo copies the parameters back from a clone of the operation, refusing once the undo record is
 * its only owner.
 */
#include "brenvik/ReliefOperation.h"

bvReliefOperation::UndoEditParameters::UndoEditParameters(std::shared_ptr<bvReliefOperation> edited)
    : operation(std::move(edited)), saved(operation ? operation->Clone() : nullptr)
{
}

bool bvReliefOperation::UndoEditParameters::Undo()
{
    if (!operation || !saved || operation.use_count() < 2)
        return false;
    return operation->CopyParametersFrom(saved);
}
