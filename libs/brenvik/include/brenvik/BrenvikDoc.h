#pragma once
// The document: the model being machined, its job, the material, the user's
// tool library and the undo list. The application makes one at start-up and
// keeps it for the life of the process; commands change it on the GUI thread
// and the watchers of EventWatcher.h hear of the changes. It has no lock.

#include <memory>
#include <string>
#include <vector>

#include "brenvik/Undo.h"
#include "bv/BoundingBox.h"
#include "camlib/MaterialDefinition.h"
#include "camlib/ToolLibrary.h"

class CGeometry;
class CJob;

class CBrenvikDoc : public std::enable_shared_from_this<CBrenvikDoc> {
public:
    // The undo list keeps at most this many records, dropping the oldest.
    static constexpr std::size_t kUndoLimit = 15;

    // An empty polygon model and a new three-axis job.
    CBrenvikDoc();
    virtual ~CBrenvikDoc();
    CBrenvikDoc(const CBrenvikDoc&) = delete;
    CBrenvikDoc& operator=(const CBrenvikDoc&) = delete;

    std::shared_ptr<CGeometry> GetGeometry() const { return geometry; }
    // Tells the watchers about a model; an empty pointer is stored silently.
    void SetGeometry(std::shared_ptr<CGeometry> model);
    std::shared_ptr<CJob> GetJob() const { return job; }
    // Installs the job with the current job's retract height and stock; a stock
    // that is flat on some axis is refitted to the model (supports left out).
    void SetJob(std::shared_ptr<CJob> newJob);
    MaterialDefinition GetMaterial() const { return material; }
    void SetMaterial(MaterialDefinition m) { material = std::move(m); }
    CToolLibrary& GetToolLibrary() { return toolLibrary; }
    // Always millimetres.
    int GetUnits() const { return 1; }

    // False for an empty record.
    bool PushUndo(std::shared_ptr<undo::bvUndo> record);
    bool CanUndo() const { return !undoList.empty(); }
    // Drops the newest record and answers whether it restored its state; false
    // with nothing to undo.
    bool Undo();
    // Notifies even when the list was empty.
    void ClearUndo();
    std::size_t GetUndoCount() const { return undoList.size(); }
    std::shared_ptr<undo::bvUndo> GetUndoRecord(std::size_t i) const { return undoList.at(i); }

    // Unsaved changes: the document as it is now against the state last marked
    // (made new, opened or saved). What a job file holds is compared, the model
    // by identity and change count, so an edit counts whether or not it left an
    // undo record, and undoing back to the marked state counts as no change.
    void MarkUnchanged();
    bool HasUnsavedChanges();

private:
    // Declared in the order they are released last to first.
    std::shared_ptr<CGeometry> geometry;
    std::shared_ptr<CJob> job;
    MaterialDefinition material;
    CToolLibrary toolLibrary;
    std::vector<std::shared_ptr<undo::bvUndo>> undoList;
    std::string unchangedState;
};

// The model's box without its supports, or an invalid box without a model.
BoundingBox ModelBoxWithoutSupports(const CBrenvikDoc& doc);
