// "arrange" accepted on a part too large to bake while the program waits:
// the placements are baked behind a progress window into the faces the bake
// in place makes, the undo puts the very objects back, and a Cancel leaves
// the arrangement open as it was.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/event.h>

#include "bv/testing/PolledBarEndHook.h"
#include "command_fixtures.h"
#include "commands/BakeBehindProgress.h"
#include "commands/CMDArrange.h"
#include "commands/dlgArrange.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "place_part_fixtures.h"
#include "progress_window_clicks.h"

namespace {

// Drives the command with direct events as a user would, but on a mesh big enough for the progress
// window. The hook BeforeTheLastAnswer lets a test look at the window and the model while the
// accepting key press is still being handled.
class ArrangeBehindProgressGui : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        // The recorder is shared between tests; emptied here, whatever it has shown later belongs
        // to this test.
        ModalRecorder::Get().Reset();
        dlgArrange::ForgetLastAlignment();
        // A press at (x, y) picks what lies under that point.
        Command().SetPickRaySource([](const Point& screen, Point& origin, Point& direction) {
            origin = Point(screen.x, screen.y, 1000);
            direction = Point(0, 0, -1);
            return true;
        });
    }
    void TearDown() override
    {
        // Dropped before anything else, as the hook is global and its function refers to local
        // variables of a test that has already returned.
        bv::BeforeTheLastAnswer() = nullptr;
        if (Command().IsArranging())
            Command().EndArrange(false);
        Command().SetPickRaySource({});
        // Also waits for windows that are deleted only once the program is idle, so that no
        // progress window outlives its test.
        PumpUntilIdleAndDeleted();
        ModalRecorder::Get().Reset();
        PlacePartDoc::TearDown();
    }
    static CCMDArrange& Command() { return *dynamic_cast<CCMDArrange*>(FindCommand("arrange")); }
    bool Key(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        // Set explicitly, because the command ignores repeated keys.
        event.m_isRepeat = false;
        return Command().OnKey(event, true);
    }
    // A wavy sheet of some 260 000 triangles, more than is baked in place,
    // and a box beside it, on a stock with room around them.
    void LoadLarge()
    {
        // A grid of 360 by 360 squares with two triangles each gives 259 200 triangles, in keeping
        // with the count above.
        Load({WavyMesh(360), BoxMesh(Point(80, 10, 0), Point(90, 30, 10))});
        doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(-10, -10, -5), Point(120, 100, 30))));
        // Guards what these tests rest on: if the bake in place were ever allowed for a part this
        // large, no window would appear and the tests would be checking the wrong path.
        ASSERT_FALSE(BakeIsShort(*Model()));
    }
    // The sheet picked, moved and turned.
    void PlaceTheSheet()
    {
        ASSERT_TRUE(RunCommandJson("arrange"));
        ViewMouseEvent press;
        press.x = 20;
        press.y = 20;
        press.leftDown = true;
        press.leftIsDown = true;
        Command().OnMouse(press);
        // A move and a turn together, so that the bake has to recompute the points and the
        // rotation can serve as the sign of a pending placement.
        Key(WXK_RIGHT);
        Key('Z');
    }
    // The objects with their placements baked in place, as a small part's are.
    std::vector<std::shared_ptr<bvPolygonObject>> BakedInPlace() const
    {
        std::vector<std::shared_ptr<bvPolygonObject>> baked;
        for (const auto& object : Model()->GetObjects()) {
            // The placement is applied to a copy, so the model's own objects keep theirs pending.
            // Call this after placing the sheet and before accepting, because accepting sets the
            // transforms back to zero.
            baked.push_back(MakePolygonObject(*object));
            baked.back()->ApplyPlacement();
        }
        return baked;
    }
    static std::vector<std::shared_ptr<bvPolygonObject>> Copies(const std::vector<std::shared_ptr<bvPolygonObject>>& of)
    {
        std::vector<std::shared_ptr<bvPolygonObject>> copies;
        for (const auto& object : of)
            copies.push_back(MakePolygonObject(*object));
        return copies;
    }
    static bool SameFaces(const std::vector<std::shared_ptr<bvPolygonObject>>& a,
                          const std::vector<std::shared_ptr<bvPolygonObject>>& b)
    {
        // The sizes are compared first, as the loop uses the same index in both lists.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameTriangles(*a[i], *b[i]))
                return false;
        return true;
    }
};

TEST_F(ArrangeBehindProgressGui, ALargePartIsBakedBehindAWindowAsInPlaceAndUndoPutsItsObjectsBack)
{
    LoadLarge();
    // This list holds the very objects of the model, for the comparison by pointer after the undo,
    // while the copies on the next line keep their faces as they were.
    const std::vector<std::shared_ptr<bvPolygonObject>> objects = Model()->GetObjects();
    const auto before = Copies(objects);
    const auto stockBefore = doc->GetJob()->GetStock();
    PlaceTheSheet();
    const auto expected = BakedInPlace();
    // If the placement changed no faces, the later comparisons would pass even without a bake.
    ASSERT_FALSE(SameFaces(expected, before)) << "the placement moves nothing";

    int lastAnswers = 0;
    bool windowShown = false, facesAsBefore = false;
    // Runs inside the key press below, so it only notes what it sees and the checks follow once
    // the key has returned. The faces must still be the old ones at that moment: the result may be
    // put in only after the last chance to cancel.
    bv::BeforeTheLastAnswer() = [&] {
        ++lastAnswers;
        windowShown = ShownProgressDialog("Arranging...") != nullptr;
        facesAsBefore = SameFaces(Model()->GetObjects(), before);
    };
    Key(WXK_RETURN);
    // Cleared as soon as the key is handled, so that no later progress window can call into this
    // test's locals.
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_EQ(lastAnswers, 1);
    EXPECT_TRUE(windowShown) << "baked with no window";
    EXPECT_TRUE(facesAsBefore) << "the part changed before the window's last answer";
    EXPECT_FALSE(Command().IsArranging());
    EXPECT_FALSE(Command().IsRunning());
    EXPECT_TRUE(SameFaces(Model()->GetObjects(), expected)) << "not the faces the bake in place makes";
    for (const auto& object : Model()->GetObjects()) {
        // Baked into the faces, the turn must be gone from the transform, or it would be applied a
        // second time.
        EXPECT_EQ(object->GetObjectTransform().rotZ, 0.0);
        EXPECT_FALSE(object->IsSelected());
    }
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"Arrange");
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());

    ASSERT_TRUE(doc->Undo());
    // The lists hold shared pointers, so equality means the same objects and not merely equal
    // ones.
    EXPECT_EQ(Model()->GetObjects(), objects) << "the undo made copies of the objects it keeps";
    EXPECT_TRUE(SameFaces(Model()->GetObjects(), before));
    for (const auto& object : Model()->GetObjects())
        EXPECT_EQ(object->GetObjectTransform().rotZ, 0.0);
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
}

TEST_F(ArrangeBehindProgressGui, ACancelLeavesTheArrangementOpenAsItWas)
{
    LoadLarge();
    const auto before = Copies(Model()->GetObjects());
    PlaceTheSheet();
    // A copy of the pending placement, to compare with what is left after the Cancel.
    const ObjectTransform placed = Model()->GetObject(0)->GetObjectTransform();
    ASSERT_NE(placed.rotZ, 0.0);
    // Worked out before the first attempt, so the second one is measured against the placement as
    // the user made it.
    const auto expected = BakedInPlace();

    bool heard = false;
    bv::BeforeTheLastAnswer() = [&] {
        if (wxGenericProgressDialog* window = ShownProgressDialog("Arranging..."))
            heard = ClickCancel(window);
    };
    Key(WXK_RETURN);
    // Without this the hook would cancel the second attempt as well.
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_TRUE(heard);
    EXPECT_TRUE(Command().IsArranging()) << "a cancelled bake ended the arrangement";
    EXPECT_TRUE(SameFaces(Model()->GetObjects(), before)) << "a cancelled bake changed the part";
    EXPECT_EQ(Model()->GetObject(0)->GetObjectTransform().rotZ, placed.rotZ);
    EXPECT_TRUE(Model()->GetObject(0)->IsSelected());
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << "a Cancel is no failure";
    // The progress window may go only when the program is idle, so events are pumped before
    // looking for it.
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(ShownProgressDialog("Arranging..."), nullptr);

    // Accepted again, it is baked.
    Key(WXK_RETURN);
    EXPECT_FALSE(Command().IsArranging());
    // Equal faces prove that the Cancel neither lost the placement nor applied part of it, and the
    // single undo step shows that the cancelled attempt left none of its own.
    EXPECT_TRUE(SameFaces(Model()->GetObjects(), expected));
    EXPECT_EQ(doc->GetUndoCount(), 1u);
}

} // namespace
