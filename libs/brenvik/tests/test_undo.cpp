/*
 * Checks undo records singly, grouped into a composite, and stacked in a document's bounded list.
 * Records append a one-letter tag to a shared string when undone, so the string shows which ran
 * and in what order. An event counter beside the document shows which calls notify watchers.
 */
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Undo.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The record keeps the raw log pointer, so the string must outlive any call to Undo; result is
// what that Undo returns.
std::shared_ptr<undo::bvUndo> Logging(std::string* log, char tag, bool result = true)
{
    return bvUndoFunction::Create(std::wstring(1, tag), [log, tag, result] {
        *log += tag;
        return result;
    });
}

} // namespace

TEST(Undo, RecordsAnswerTheirNameAndNoRedo)
{
    std::string log;
    auto record = Logging(&log, 'A', false);
    // Renaming has no effect: the name given at creation stays.
    record->SetName(L"other");
    EXPECT_EQ(record->GetName(), L"A");
    EXPECT_TRUE(record->CanUndo());
    EXPECT_FALSE(record->CanRedo());
    EXPECT_EQ(record->GetValue(), 0.0);
    EXPECT_FALSE(record->Undo());
    EXPECT_EQ(log, "A");
}

TEST(Undo, CompositeUndoesInReverseAndStopsAtAFailure)
{
    std::string log;
    auto all = bvUndoVec::Create(L"Rotate", {Logging(&log, 'A'), nullptr, Logging(&log, 'B'), Logging(&log, 'C')});
    EXPECT_EQ(all->GetName(), L"Rotate");
    EXPECT_TRUE(all->Undo());
    EXPECT_EQ(log, "CBA");

    log.clear();
    // C runs, B fails, and A is never reached, hence "CB".
    auto failing = bvUndoVec::Create(L"x", {Logging(&log, 'A'), Logging(&log, 'B', false), Logging(&log, 'C')});
    EXPECT_FALSE(failing->Undo());
    EXPECT_EQ(log, "CB");

    EXPECT_TRUE(bvUndoVec::Create(L"empty", {})->Undo());
    EXPECT_TRUE(bvUndoVec::Create(L"nulls", {nullptr, nullptr})->Undo());
}

TEST(Undo, ListKeepsTheNewestFifteen)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    EventCounter events;
    std::string log;
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(doc->PushUndo(Logging(&log, static_cast<char>('a' + i))));
    EXPECT_EQ(events.undo, 16);
    ASSERT_EQ(doc->GetUndoCount(), 15u);
    // Index 0 is the oldest record kept; the sixteenth push dropped "a".
    EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"b");
    EXPECT_EQ(events.undoDocs.back(), doc.get());

    // Ends only because each Undo removes its record.
    while (doc->CanUndo())
        EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(log, "ponmlkjihgfedcb");
}

TEST(Undo, EmptyPushesAndEmptyListsRaiseNothing)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    EventCounter events;
    EXPECT_FALSE(doc->PushUndo(nullptr));
    EXPECT_FALSE(doc->Undo());
    EXPECT_EQ(events.undo, 0);

    doc->ClearUndo();  // still tells the watchers
    EXPECT_EQ(events.undo, 1);

    // A failing record is dropped all the same and its answer passed on.
    std::string log;
    doc->PushUndo(Logging(&log, 'F', false));
    EXPECT_FALSE(doc->Undo());
    EXPECT_FALSE(doc->CanUndo());
    // One each for the clear, the push and the failed undo.
    EXPECT_EQ(events.undo, 3);

    doc->PushUndo(Logging(&log, 'G'));
    doc->PushUndo(Logging(&log, 'H'));
    // Clearing discards G and H without running them, so the log stays "F".
    doc->ClearUndo();
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(log, "F");
}
