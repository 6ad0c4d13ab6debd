// "RotateGeometry" on a part too large to turn while the program waits: the
// turn and its undo are made behind a progress window, come out as the turn
// made in place does, and a Cancel leaves the part and the undo list as they
// were.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brenvik/DocEdits.h"
#include "bv/testing/PolledBarEndHook.h"
#include "command_fixtures.h"
#include "dialog_driver.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/TurnBehindProgress.h"
#include "modal_hook.h"
#include "place_part_fixtures.h"
#include "progress_window_clicks.h"

namespace {

// Each object's faces, bit for bit.
bool SameModelFaces(const CPolygonModel2& a, const CPolygonModel2& b)
{
    if (a.GetObjectCount() != b.GetObjectCount())
        return false;
    for (int i = 0; i < a.GetObjectCount(); ++i)
        if (!SameTriangles(*a.GetObject(i), *b.GetObject(i)))
            return false;
    return true;
}

class RotateBehindProgressGui : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        ModalRecorder::Get().Reset();
        SetRotateAnglesPrompt([this](RotateAngles& a) {
            a = answer;
            return true;
        });
    }
    void TearDown() override
    {
        bv::BeforeTheLastAnswer() = nullptr;
        SetRotateAnglesPrompt({});
        ModalRecorder::Get().Reset();
        PlacePartDoc::TearDown();
    }

    // A wavy sheet of some 260 000 triangles, more than is turned in place,
    // and a box beside it, in a stock with margins of its own and off centre.
    std::shared_ptr<CPolygonModel2> LoadLarge()
    {
        auto model = Load({WavyMesh(360), BoxMesh(Point(75, 0, 0), Point(90, 20, 12))});
        doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(-5, -3, -1), Point(100, 80, 15))));
        return model;
    }
    std::shared_ptr<CPolygonModel2> Snapshot() const
    {
        return std::dynamic_pointer_cast<CPolygonModel2>(Model()->Clone());
    }

    // The same turns made in place on a copy of the document as it stands,
    // the way the command turns a small part.
    struct InPlace {
        std::shared_ptr<CBrenvikDoc> doc;
        std::shared_ptr<CPolygonModel2> model;
    };
    InPlace TurnedInPlace(const RotateAngles& angles) const
    {
        InPlace made;
        made.doc = std::make_shared<CBrenvikDoc>();
        made.model = Snapshot();
        made.doc->SetGeometry(made.model);
        made.doc->GetJob()->SetStock(doc->GetJob()->GetStock());
        const Point centre = doc->GetJob()->GetStock()->GetBoundingBox().GetCenter();
        std::vector<std::shared_ptr<undo::bvUndo>> records;
        if (angles.z != 0)
            records.push_back(RotateGeometryZUndoable(made.doc, centre, angles.z));
        if (angles.x != 0)
            records.push_back(RotateGeometryXUndoable(made.doc, centre, angles.x));
        if (angles.y != 0)
            records.push_back(RotateGeometryYUndoable(made.doc, centre, angles.y));
        records.push_back(FitStockToGeometryUndoable(made.doc, ModelBoxWithoutSupports(*made.doc)));
        made.doc->PushUndo(bvUndoVec::Create(L"Rotate", records));
        return made;
    }

    RotateAngles answer;
};

TEST_F(RotateBehindProgressGui, ALargePartIsTurnedAndTurnedBackBehindAWindowAsItIsInPlace)
{
    const RotateAngles cases[] = {{0, 0, 30}, {90, 0, 0}, {90, 30, 45}, {0, -17.5, 0}};
    for (const RotateAngles& angles : cases) {
        SCOPED_TRACE(testing::Message() << angles.x << " " << angles.y << " " << angles.z);
        const auto model = LoadLarge();
        const auto stockBefore = doc->GetJob()->GetStock();
        const auto before = Snapshot();
        InPlace expected = TurnedInPlace(angles);
        ASSERT_FALSE(TurnsAreShort(*doc, {ModelTurn{}})) << "the part is turned in place";

        // At the window's last answer the work is done and the part not yet changed.
        int lastAnswers = 0;
        bool windowShown = false, partAsBefore = false;
        bv::BeforeTheLastAnswer() = [&] {
            ++lastAnswers;
            windowShown = ShownProgressDialog("Rotating...") != nullptr;
            partAsBefore = SameModelFaces(*Model(), *before);
        };
        answer = angles;
        const int counted = Model()->GetChangeCount().GetCount();
        ASSERT_TRUE(RunCommandJson("RotateGeometry"));
        EXPECT_NE(Model()->GetChangeCount().GetCount(), counted) << "the view is not told of the turn";
        EXPECT_EQ(lastAnswers, 1);
        EXPECT_TRUE(windowShown) << "turned with no window";
        EXPECT_TRUE(partAsBefore) << "the part changed before the window's last answer";
        EXPECT_EQ(Model(), model);
        EXPECT_TRUE(SameModelFaces(*Model(), *expected.model)) << "not the faces the turn in place makes";
        EXPECT_EQ(Model()->GetBoundingBox(true), expected.model->GetBoundingBox(true));
        EXPECT_EQ(doc->GetJob()->GetStock()->GetBoundingBox(), expected.doc->GetJob()->GetStock()->GetBoundingBox());
        EXPECT_EQ(doc->GetJob()->GetProgramZero(), expected.doc->GetJob()->GetProgramZero());
        ASSERT_EQ(doc->GetUndoCount(), 1u);
        EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"Rotate");
        EXPECT_TRUE(ModalRecorder::Get().shown.empty());

        lastAnswers = 0;
        bv::BeforeTheLastAnswer() = [&] {
            ++lastAnswers;
            windowShown = ShownProgressDialog("Rotating...") != nullptr;
        };
        const int turnedCount = Model()->GetChangeCount().GetCount();
        ASSERT_TRUE(doc->Undo());
        ASSERT_TRUE(expected.doc->Undo());
        EXPECT_NE(Model()->GetChangeCount().GetCount(), turnedCount) << "the view is not told of the turn back";
        bv::BeforeTheLastAnswer() = nullptr;
        EXPECT_EQ(lastAnswers, 1);
        EXPECT_TRUE(windowShown) << "turned back with no window";
        EXPECT_TRUE(SameModelFaces(*Model(), *expected.model)) << "not the faces the undo in place makes";
        EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore) << "the very stock from before";
        EXPECT_EQ(doc->GetUndoCount(), 0u);
        PumpUntilIdleAndDeleted();
    }
}

TEST_F(RotateBehindProgressGui, ACancelLeavesThePartAndTheUndoListAsTheyWere)
{
    LoadLarge();
    const auto older = bvUndoFunction::Create(L"older", [] { return true; });
    doc->PushUndo(older);
    const auto stockBefore = doc->GetJob()->GetStock();
    const auto before = Snapshot();
    bool heard = false;
    const auto cancelAtTheEnd = [&] {
        if (wxGenericProgressDialog* window = ShownProgressDialog("Rotating..."))
            heard = ClickCancel(window);
    };

    // The turn, cancelled once the work has ended and before it is put in place.
    answer = {90, 30, 45};
    bv::BeforeTheLastAnswer() = cancelAtTheEnd;
    EXPECT_FALSE(RunCommandJson("RotateGeometry"));
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_TRUE(heard);
    EXPECT_TRUE(SameModelFaces(*Model(), *before)) << "a cancelled turn changed the part";
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0), older);
    EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << "a Cancel is no failure";
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(ShownProgressDialog("Rotating..."), nullptr);

    // Its undo, cancelled the same way: the step stays on the list, the part turned.
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));
    const auto turned = Snapshot();
    const auto stockTurned = doc->GetJob()->GetStock();
    ASSERT_EQ(doc->GetUndoCount(), 2u);
    const auto step = doc->GetUndoRecord(1);
    heard = false;
    bv::BeforeTheLastAnswer() = cancelAtTheEnd;
    EXPECT_FALSE(doc->Undo());
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_TRUE(heard);
    EXPECT_TRUE(SameModelFaces(*Model(), *turned)) << "a cancelled undo changed the part";
    EXPECT_EQ(doc->GetJob()->GetStock(), stockTurned);
    ASSERT_EQ(doc->GetUndoCount(), 2u);
    EXPECT_EQ(doc->GetUndoRecord(0), older);
    EXPECT_EQ(doc->GetUndoRecord(1), step);
    PumpUntilIdleAndDeleted();

    // Undone after all, it gives the part back.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
    EXPECT_LT(LargestCornerDistance(*Model(), *before), 1e-4) << "within single-precision rounding";
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0), older);
    PumpUntilIdleAndDeleted();
}

} // namespace
