// What counts as a change since the document was last made new, opened or
// saved, and what does not.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "brenvik/DocEdits.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "test_ops.h"

namespace {

// Checks when a document reports unsaved changes, by making edits through the document, its job,
// its model and its first operation and then asking HasUnsavedChanges. The tests that edit start
// from MarkedDocument, which fills a document with a model, a stock and one operation and calls
// MarkUnchanged last, so that this setup is not itself counted. An edit must raise the answer, and
// a new mark or an undo back to the marked state must clear it.
std::shared_ptr<CBrenvikDoc> MarkedDocument()
{
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 30, 10)));
    doc->GetJob()->SetStock(MakeRectStock(Point(-5, -5, -2), Point(45, 35, 10)));
    doc->GetJob()->AddMachineOp(std::make_shared<TestOp2D>());
    doc->MarkUnchanged();
    return doc;
}

// Needs a first setup holding an operation, as at(0) throws on an empty list. The returned pointer
// shares ownership, so the operation outlives its removal from the job.
std::shared_ptr<CMachineOp> FirstOp(CBrenvikDoc& doc) { return doc.GetJob()->GetSetup(0)->GetOps().at(0); }

TEST(UnsavedChanges, EveryEditCountsWhetherOrNotItLeftAnUndoRecord)
{
    struct Case {
        const char* name;
        std::function<void(CBrenvikDoc&)> edit;
    };
    const Case cases[] = {
        {"operation added", [](CBrenvikDoc& d) { d.GetJob()->AddMachineOp(std::make_shared<TestOp3D>()); }},
        {"operation deleted", [](CBrenvikDoc& d) { d.GetJob()->RemoveMachineOp(FirstOp(d)); }},
        {"operation edited", [](CBrenvikDoc& d) { FirstOp(d)->SetDescription(L"Renamed"); }},
        {"stock, undoable", [](CBrenvikDoc& d) {
             // shared_from_this needs a document already owned by a shared_ptr, as MarkedDocument
             // returns.
             d.PushUndo(SetStockUndoable(d.shared_from_this(), MakeRectStock(Point(0, 0, 0), Point(50, 50, 9))));
         }},
        {"program zero", [](CBrenvikDoc& d) { d.GetJob()->SetProgramZero(Point(1, 2, 3)); }},
        {"maximum depth", [](CBrenvikDoc& d) { d.GetJob()->SetMaxDepth(2.5); }},
        {"tolerance", [](CBrenvikDoc& d) { d.GetJob()->SetTolerance(0.1); }},
        {"machining boundary", [](CBrenvikDoc& d) { d.GetJob()->GetMachineBoundary().emplace_back(); }},
        {"material", [](CBrenvikDoc& d) { d.SetMaterial(MaterialDefinition("Wood", "Oak", 0.1, 500, 1, 3, 0.2, 1)); }},
        {"model moved in place", [](CBrenvikDoc& d) { d.GetGeometry()->Translate(Point(1, 0, 0)); }},
        {"model replaced by an equal one", [](CBrenvikDoc& d) {
             // The same box as in MarkedDocument, so comparing the models by their dimensions
             // would miss this edit.
             d.SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 30, 10)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, so one edit cannot hide that another went uncounted.
        const std::shared_ptr<CBrenvikDoc> doc = MarkedDocument();
        ASSERT_FALSE(doc->HasUnsavedChanges());
        c.edit(*doc);
        EXPECT_TRUE(doc->HasUnsavedChanges());
        doc->MarkUnchanged();
        EXPECT_FALSE(doc->HasUnsavedChanges());
    }
}

TEST(UnsavedChanges, UndoingBackToTheMarkedStateIsNoChangeButUndoingPastItIs)
{
    const std::shared_ptr<CBrenvikDoc> doc = MarkedDocument();
    doc->PushUndo(SetStockUndoable(doc, MakeRectStock(Point(0, 0, 0), Point(50, 50, 9))));
    ASSERT_TRUE(doc->HasUnsavedChanges());
    ASSERT_TRUE(doc->Undo());
    EXPECT_FALSE(doc->HasUnsavedChanges());

    // Here the mark follows the edit: it stands at the 50 x 50 x 9 stock, and the undo goes back
    // to the one from (-5, -5, -2) to (45, 35, 10).
    doc->PushUndo(SetStockUndoable(doc, MakeRectStock(Point(0, 0, 0), Point(50, 50, 9))));
    doc->MarkUnchanged();
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(doc->HasUnsavedChanges()) << "the saved file holds the later stock";
}

TEST(UnsavedChanges, ANewDocumentHasNone)
{
    CBrenvikDoc doc;
    EXPECT_FALSE(doc.HasUnsavedChanges());
}

}  // namespace
