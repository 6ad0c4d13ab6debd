#pragma once
// A parameterised edit of a relief's heights. An operation carries its own
// parameters, edits them in a dialog (handing back an undo record of the edit),
// and applies itself to a relief (handing back an undo record of the heights).
// Operations are always owned by a shared pointer: the edit's undo record keeps
// the operation it belongs to.

#include <memory>
#include <string>

#include "brenvik/ReliefImage.h"
#include "brenvik/Undo.h"

class CGeometry;
class bvProgressBar;

class bvReliefOperation : public std::enable_shared_from_this<bvReliefOperation> {
public:
    class UndoEditParameters;

    virtual ~bvReliefOperation() = default;

    // Same kind, parameters and enabled flag; changed set, revision one on, no relief.
    virtual std::shared_ptr<bvReliefOperation> Clone() const = 0;
    virtual bool IsApplicable(CGeometry* model) = 0;
    virtual ReliefImage GetIcon() = 0;
    virtual std::wstring GetDescription() = 0;
    virtual std::string GetScriptLine(std::string text) = 0;
    virtual const char* GetName() const = 0;
    virtual bool CanApply(CGeometry* model) = 0;
    // On success `undo` restores the model, changed is cleared and the revision moves on.
    virtual bool Apply(CGeometry* model, std::shared_ptr<undo::bvUndo>& undo,
                       std::shared_ptr<bvProgressBar> progress) = 0;
    // Whether applying replaces the model's heights.
    virtual bool ReplacesHeights() const = 0;
    // Whether the operation works on a selected part of the relief only.
    virtual bool NeedsSelection() const = 0;
    // Shows the parameter dialog; true when the user accepted. `undo` then holds
    // the record of the edit, and is empty after a cancel.
    virtual bool EditParameters(CGeometry* model, std::shared_ptr<undo::bvUndo>& undo) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsChanged() const = 0;
    virtual int GetRevision() const = 0;
    // False, nothing changed, when the source is of another kind.
    virtual bool CopyParametersFrom(std::shared_ptr<bvReliefOperation> source) = 0;
    virtual int GetMemorySize() const = 0;
};

// Restores an operation's parameters as they were before an edit.
class bvReliefOperation::UndoEditParameters : public undo::bvUndo {
public:
    explicit UndoEditParameters(std::shared_ptr<bvReliefOperation> edited);

    double GetValue() override { return 0.004; }
    std::wstring GetName() override { return name; }
    void SetName(std::wstring newName) override { name = std::move(newName); }
    bool CanUndo() override { return true; }
    // False when nothing but this record still holds the operation.
    bool Undo() override;
    bool CanRedo() override { return false; }

private:
    std::shared_ptr<bvReliefOperation> operation;
    std::shared_ptr<bvReliefOperation> saved;
    std::wstring name;
};
