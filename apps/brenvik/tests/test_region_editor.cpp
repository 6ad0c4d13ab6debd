// The machining region editor run by name with its kind dialog scripted and a
// fake view: synthetic mouse records picked on the stock top, the outlines it
// stores, the region list, deleting and clearing, undo, and how it ends.

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include <wx/button.h>

#include "commands/CMDDefineBoundary.h"
#include "commands/RegionEditorHooks.h"
#include "commands/RegionShapes.h"
#include "commands/undoRemoveRegion.h"
#include "dlgButtonDialog.h"
#include "dialog_driver.h"
#include "job_setup_support.h"

namespace {

::testing::AssertionResult SameOutline(const CPolyline& line, const std::vector<Point>& points)
{
    // The sizes must agree before the loop, which indexes points by the positions of line.
    if (line.Size() != static_cast<int>(points.size()))
        return ::testing::AssertionFailure() << line.Size() << " points";
    for (int i = 0; i < line.Size(); ++i)
        if (auto r = PointsNear(line.At(i), points[static_cast<std::size_t>(i)]); !r)
            return r << " at " << i;
    return ::testing::AssertionSuccess();
}

TEST(RegionShapes, OutlinesFollowTheClicks)
{
    // The two corners that were not clicked take the height of the first click. In the second case
    // that is 20, while the opposite corner keeps its own 7.
    EXPECT_TRUE(SameOutline(RectFromCorners(Point(0, 0, 20), Point(10, 5, 20)),
                            {Point(0, 0, 20), Point(10, 0, 20), Point(10, 5, 20), Point(0, 5, 20)}));
    // Clicked from right to left: not reordered.
    EXPECT_TRUE(SameOutline(RectFromCorners(Point(10, 5, 20), Point(0, 0, 7)),
                            {Point(10, 5, 20), Point(0, 5, 20), Point(0, 0, 7), Point(10, 0, 20)}));
    // The corner lies 3 and 2 away from the centre (5, 5), so the sides run from 2 to 8 in x and
    // from 3 to 7 in y, starting at the low corner.
    EXPECT_TRUE(SameOutline(RectFromCentreAndCorner(Point(5, 5, 20), Point(8, 7, 20)),
                            {Point(2, 3, 20), Point(8, 3, 20), Point(8, 7, 20), Point(2, 7, 20)}));

    // The radius is the distance between the clicks: 3 across and 4 up give 5. The ring starts
    // straight to the right of the centre, at x = 1 + 5 = 6.
    const CPolyline circle = CircleRegion(Point(1, 2, 20), Point(4, 6, 20));
    ASSERT_EQ(circle.Size(), 100);
    EXPECT_TRUE(PointsNear(circle.At(0), Point(6, 2, 20)));
    EXPECT_FALSE(PointsNear(circle.At(99), circle.At(0), 1e-3));  // the first point is not repeated
    for (int i = 0; i < circle.Size(); ++i)
        EXPECT_NEAR(circle.At(i).Distance(Point(1, 2, 20)), 5, 1e-9);
}

TEST(RegionShapes, PreviewWhileDrawing)
{
    RegionDrawing d;
    d.shape = RegionShape::Circle;
    // firstSet decides whether there is anything to draw, whatever first and current hold.
    EXPECT_EQ(PreviewOf(d).shape.Size(), 0);  // no first point yet
    d.firstSet = true;
    d.first = Point(0, 0, 3);
    d.current = Point(2, 0, 3);
    const RegionPreview ring = PreviewOf(d);
    ASSERT_EQ(ring.shape.Size(), 100);
    EXPECT_TRUE(PointsNear(ring.shape.At(99), ring.shape.At(0), 1e-9));  // the preview ring closes
    EXPECT_EQ(ring.band.Size(), 0);

    // Only the shape changes; both points stay from the circle. The preview has the four corners
    // and the first one again, five points, where the stored rectangle has four.
    d.shape = RegionShape::CornerRectangle;
    const RegionPreview rect = PreviewOf(d);
    ASSERT_EQ(rect.shape.Size(), 5);
    EXPECT_TRUE(PointsNear(rect.shape.At(4), rect.shape.At(0)));

    RegionDrawing p;
    p.shape = RegionShape::Polygon;
    p.current = Point(9, 9, 3);
    struct Case {
        int clicked, shapePoints, bandPoints;
    };
    // From two clicks on, the shape has one point per click. From three on, the band has three
    // points, which join both ends of the open outline to the cursor.
    for (const Case c : {Case{0, 0, 0}, Case{1, 4, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{5, 5, 3}}) {
        SCOPED_TRACE(c.clicked);
        // The clicks are kept from one case to the next and only ever added, so the cases must
        // stand in rising order.
        while (p.clicked.Size() < c.clicked)
            p.clicked.Add(Point(p.clicked.Size(), 0, 3));
        const RegionPreview preview = PreviewOf(p);
        EXPECT_EQ(preview.shape.Size(), c.shapePoints);
        EXPECT_EQ(preview.band.Size(), c.bandPoints);
        if (c.bandPoints == 3) {
            // The band starts at the first click, passes through the cursor and ends at the latest
            // click, so the user sees the two sides that a click here would give.
            EXPECT_TRUE(PointsNear(preview.band.At(0), p.clicked.At(0)));
            EXPECT_TRUE(PointsNear(preview.band.At(1), p.current));
            EXPECT_TRUE(PointsNear(preview.band.At(2), p.clicked.At(c.clicked - 1)));
        }
    }
}

TEST(RegionShapes, KindsPromptsAndLists)
{
    // Codes 1 to 4 are regions and 6 to 9 the same shapes as exclusions, five higher: 2 pairs with
    // 7 and shares its prompt. The gap at 5 belongs to neither group.
    for (int code : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const RegionKind kind = RegionKindOf(code);
        EXPECT_NE(kind.shape, RegionShape::None) << code;
        EXPECT_EQ(kind.exclusion, code > 5) << code;
        EXPECT_EQ(RegionKindOf(code).prompt, RegionKindOf(code > 5 ? code - 5 : code + 5).prompt);
    }
    for (int code : {0, 5, 10, -1})
        EXPECT_EQ(RegionKindOf(code).shape, RegionShape::None) << code;
    EXPECT_STREQ(RegionKindOf(4).prompt, "Click on each point.  Right click to end polyline.");

    CJob job;
    job.GetMachineBoundary().resize(2);
    job.GetMachineExclusion().resize(1);
    // Numbering starts at one in each list, and the boundaries come before the exclusions.
    EXPECT_EQ(RegionListLabels(job), (std::vector<std::wstring>{L"Region 1", L"Region 2", L"Exclude 1"}));
    struct Case {
        int entry;
        bool found, exclusion;
        std::size_t index;
    };
    // With two boundaries, entry 2 is the first exclusion, index 2 - 2 = 0. Entry 3 is past the
    // three that exist and must be refused, as must -1.
    for (const Case c : {Case{0, true, false, 0}, Case{1, true, false, 1}, Case{2, true, true, 0},
                         Case{3, false, false, 0}, Case{-1, false, false, 0}}) {
        RegionListEntry entry;
        ASSERT_EQ(FindRegionListEntry(job, c.entry, entry), c.found) << c.entry;
        if (c.found) {
            EXPECT_EQ(entry.exclusion, c.exclusion);
            EXPECT_EQ(entry.index, c.index);
        }
    }
}

// ---------------------------------------------------------------- the editor

class RegionEditor : public JobSetupTest {
protected:
    using Answer = std::function<int(RegionTypeActions&)>;

    // The editor reaches its dialog and view through hooks, so these replace both before a test
    // runs the command. The base fixture is set up first because the stock and the job belong to
    // it.
    void SetUp() override
    {
        JobSetupTest::SetUp();
        SetStock(Point(-5, -5, 0), Point(45, 35, 20));
        // Lets the tests count undo records from zero.
        doc().ClearUndo();
        op = std::make_shared<bvOpFinish>();
        job().AddMachineOp(op);
        // Starts the operation as up to date, so a later NeedsCalculation shows that a region
        // change reset it.
        op->MarkCalculated();
        RegionEditorHooks hooks;
        hooks.chooseKind = [this](RegionTypeActions& actions) {
            ++kindDialogs;
            // A script that has run out answers 0, the same as "Done", so the editor ends instead
            // of asking again.
            if (answers.empty())
                return 0;
            // Taken off the queue before it runs, so an answer that throws is not used a second
            // time.
            Answer answer = answers.front();
            answers.pop_front();
            return answer(actions);
        };
        hooks.setCallback = [this](UICallback* callback) { installed = callback; };
        // A pixel is a millimetre of the plane; negative x misses it.
        hooks.pointOnPlane = [](int x, int y, const Plane& plane, Point& hit) {
            if (x < 0)
                return false;
            // The height comes from the plane the editor asks for. With the stock top at 20, pixel
            // (7, 3) becomes (7, 3, 20).
            hit = Point(x, y, plane.P.z);
            return true;
        };
        hooks.showTopView = [this] { ++topViews; };
        hooks.redraw = [] {};
        SetRegionEditorHooks(hooks);
    }
    // A running editor is ended while the hooks are still in place, and its windows are deleted
    // next. The hooks capture this fixture, so they must be gone before it is.
    void TearDown() override
    {
        if (Editor().IsRunning())
            Editor().OnKey(escape, true);
        PumpUntilIdleAndDeleted();
        SetRegionEditorHooks({});
        JobSetupTest::TearDown();
    }

    // The cast to a reference throws std::bad_cast if the command found under this name has
    // another type.
    static CCMDDefineBoundary& Editor()
    {
        return dynamic_cast<CCMDDefineBoundary&>(*FindCommand("DefineBoundary"));
    }
    static Answer Kind(int code)
    {
        return [code](RegionTypeActions&) { return code; };
    }
    // Sends a press of one button with no release. The record must be reported as handled in each
    // use, including a miss of the plane and a click after the editor has ended.
    void Click(int x, int y, bool left = true)
    {
        ViewMouseEvent e;
        e.x = x;
        e.y = y;
        e.leftDown = left;
        e.rightDown = !left;
        EXPECT_TRUE(Editor().OnMouse(e));
        PumpUntilIdle();  // the kind dialog comes back from the event queue
    }
    // No button flag is set here, so the record is a plain move. Nothing is pumped, as a move is
    // not expected to bring the kind dialog back.
    void Move(int x, int y)
    {
        ViewMouseEvent e;
        e.x = x;
        e.y = y;
        EXPECT_TRUE(Editor().OnMouse(e));
    }
    // The first answer is used while the command starts, the next ones when a shape is finished or
    // given up. A failed ASSERT leaves only this helper, not the test. Answers that capture locals
    // need them alive until they run.
    void Start(std::initializer_list<Answer> script)
    {
        answers.assign(script.begin(), script.end());
        ASSERT_TRUE(RunCommandJson("DefineBoundary"));
    }

    std::deque<Answer> answers;
    int kindDialogs = 0;
    int topViews = 0;
    UICallback* installed = nullptr;
    std::shared_ptr<bvOpFinish> op;
    // The key code has to be set after construction, so a lambda called on the spot builds the
    // event.
    wxKeyEvent escape = [] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_ESCAPE;
        return key;
    }();
};

TEST_F(RegionEditor, WithoutAModelNothingStarts)
{
    doc().SetGeometry(nullptr);
    EXPECT_FALSE(RunCommandJson("DefineBoundary"));
    EXPECT_TRUE(platform().shown.empty());
    doc().SetGeometry(std::make_shared<CPolygonModel2>());
    EXPECT_FALSE(RunCommandJson("DefineBoundary"));
    // Two attempts, one message: no model at all fails silently, while a model without objects
    // tells the user.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No file loaded.");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_FALSE(Editor().IsRunning());
    EXPECT_EQ(kindDialogs, 0);
}

TEST_F(RegionEditor, ARectangleFromTwoCornersOnTheStockTop)
{
    // Code 2 draws from corner to corner; the 0 after it ends the editor once the rectangle is
    // stored.
    Start({Kind(2), Kind(0)});
    EXPECT_EQ(topViews, 1);
    EXPECT_TRUE(Editor().IsRunning());
    EXPECT_EQ(installed, &Editor());
    ASSERT_NE(Editor().GetPrompt(), nullptr);
    EXPECT_EQ(Editor().GetPrompt()->GetTitle(), "Create Region");
    // Every other command that may not run beside it is refused meanwhile.
    EXPECT_FALSE(RunCommandJson("setmaxdepth"));

    Click(-3, 4);  // misses the plane: ignored
    Click(0, 0);
    Move(7, 3);
    ASSERT_TRUE(Editor().GetShapePreview());
    Click(10, 5);
    ASSERT_EQ(job().GetMachineBoundary().size(), 1u);
    EXPECT_TRUE(SameOutline(job().GetMachineBoundary()[0],
                            {Point(0, 0, 20), Point(10, 0, 20), Point(10, 5, 20), Point(0, 5, 20)}));
    EXPECT_TRUE(job().GetMachineExclusion().empty());
    ASSERT_EQ(doc().GetUndoCount(), 1u);
    // Adding a region pushes a record of this name too, although nothing was removed.
    EXPECT_EQ(doc().GetUndoRecord(0)->GetName(), L"Undo Remove Region");
    EXPECT_TRUE(op->NeedsCalculation());
    // The kind dialog came back and "Done" ended the editor.
    EXPECT_EQ(kindDialogs, 2);
    EXPECT_FALSE(Editor().IsRunning());
    EXPECT_EQ(installed, nullptr);
}

TEST_F(RegionEditor, EveryKindStoresItsShapeInItsList)
{
    // Codes 6 and 9 go to the exclusions and 3 to the boundaries, so the mixed order shows that
    // each shape lands in its own list.
    Start({Kind(6), Kind(3), Kind(9), Kind(0)});
    Click(5, 5);
    Click(8, 7);  // keep-out rectangle from its centre
    Click(10, 10);
    Click(13, 14);  // circle
    Click(1, 1);
    Click(4, 1);
    // The refused right click keeps both points, so the next left click makes the third.
    Click(4, 1, false);  // two points: not stored, still open
    EXPECT_EQ(Editor().GetKindCode(), 9);
    Click(4, 6);
    // The right click ends the polygon without adding its own position: (0, 0) is not in the
    // stored outline.
    Click(0, 0, false);
    EXPECT_FALSE(Editor().IsRunning());
    ASSERT_EQ(job().GetMachineExclusion().size(), 2u);
    EXPECT_TRUE(SameOutline(job().GetMachineExclusion()[0],
                            {Point(2, 3, 20), Point(8, 3, 20), Point(8, 7, 20), Point(2, 7, 20)}));
    EXPECT_TRUE(SameOutline(job().GetMachineExclusion()[1], {Point(1, 1, 20), Point(4, 1, 20), Point(4, 6, 20)}));
    ASSERT_EQ(job().GetMachineBoundary().size(), 1u);
    EXPECT_EQ(job().GetMachineBoundary()[0].Size(), 100);
    EXPECT_EQ(doc().GetUndoCount(), 3u);
}

TEST_F(RegionEditor, ListDeleteClearAndOneUndoGivesBackBothLists)
{
    std::vector<std::wstring> labels;
    // This answer runs in the fourth kind dialog, when all three rectangles are stored. Its calls
    // therefore act on two regions and one keep-out.
    Start({Kind(2), Kind(2), Kind(7), [&](RegionTypeActions& actions) {
               labels = actions.labels();
               // Marked up to date again before each change, so the delete and the clear are each
               // seen to reset it on their own.
               op->MarkCalculated();
               // Entry 2 follows the two regions, so it is the keep-out.
               actions.deleteRegion(2);
               EXPECT_TRUE(op->NeedsCalculation());  // a deleted region changes the toolpaths
               actions.deleteRegion(5);               // past the end: nothing
               op->MarkCalculated();
               actions.clearAll();
               EXPECT_TRUE(op->NeedsCalculation());
               return 0;
           }});
    // Rectangle i runs from (i, i) to (i + 10, i + 5). The second therefore has corners (1, 1) and
    // (11, 6), which the undo checks look for.
    for (int i = 0; i < 3; ++i) {
        Click(i, i);
        Click(i + 10, i + 5);
    }
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Region 1", L"Region 2", L"Exclude 1"}));
    EXPECT_TRUE(job().GetMachineBoundary().empty());
    EXPECT_TRUE(job().GetMachineExclusion().empty());
    // The delete past the end left no record, or there would be six.
    ASSERT_EQ(doc().GetUndoCount(), 5u);  // three adds, a delete, a clear

    op->MarkCalculated();
    ASSERT_TRUE(doc().Undo());  // the clear
    EXPECT_TRUE(op->NeedsCalculation());
    ASSERT_EQ(job().GetMachineBoundary().size(), 2u);
    // The keep-out was already deleted when the lists were cleared, so undoing the clear must not
    // bring it back.
    EXPECT_TRUE(job().GetMachineExclusion().empty());
    EXPECT_TRUE(SameOutline(job().GetMachineBoundary()[1],
                            {Point(1, 1, 20), Point(11, 1, 20), Point(11, 6, 20), Point(1, 6, 20)}));
    ASSERT_TRUE(doc().Undo());  // the delete
    ASSERT_EQ(job().GetMachineExclusion().size(), 1u);
    // The keep-out was the third rectangle, which began at (2, 2).
    EXPECT_TRUE(PointsNear(job().GetMachineExclusion()[0].At(0), Point(2, 2, 20)));
}

TEST_F(RegionEditor, ClearAllAlwaysPushesAndTheUndoListKeepsFifteen)
{
    // The lists are empty throughout, yet each clear pushes a record. Sixteen pushes against a
    // limit of fifteen show that the list stops growing.
    Start({[](RegionTypeActions& actions) {
        for (int i = 0; i < 16; ++i)
            actions.clearAll();
        return 0;
    }});
    EXPECT_EQ(doc().GetUndoCount(), 15u);
    EXPECT_EQ(doc().GetUndoRecord(0)->GetName(), L"Undo Remove Region");
}

TEST_F(RegionEditor, EscapeEndsAHalfDrawnPolygonAndKeepsTheRegions)
{
    // The first two clicks store a rectangle. The next two belong to a polygon that is still open
    // when Escape comes.
    Start({Kind(2), Kind(4)});
    Click(0, 0);
    Click(3, 3);
    Click(1, 1);
    Click(5, 1);
    Move(6, 6);
    ASSERT_TRUE(Editor().GetShapePreview());
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    // A key the editor has no use for is reported as not handled, and the editor goes on.
    EXPECT_FALSE(Editor().OnKey(other, true));
    EXPECT_TRUE(Editor().OnKey(escape, true));
    EXPECT_FALSE(Editor().IsRunning());
    EXPECT_FALSE(Editor().GetShapePreview());
    EXPECT_FALSE(Editor().GetBandPreview());
    EXPECT_EQ(Editor().GetPrompt(), nullptr);
    EXPECT_EQ(installed, nullptr);
    // The one region left is the rectangle; the unfinished polygon is dropped.
    EXPECT_EQ(job().GetMachineBoundary().size(), 1u);
    // Later clicks do nothing.
    Click(9, 9);
    Click(9, 9, false);
    EXPECT_EQ(job().GetMachineBoundary().size(), 1u);
}

TEST_F(RegionEditor, ThePromptsCancelAndCloseBoxReturnToTheKindDialog)
{
    Start({Kind(1), Kind(3), Kind(0)});
    ASSERT_NE(Editor().GetPrompt(), nullptr);
    EXPECT_NE(Editor().GetPrompt()->FindWindowByLabel("Click on center and corner"), nullptr);
    Click(2, 2);  // a first point, then given up
    wxButton* cancel = FindChildOf<wxButton>(Editor().GetPrompt());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetLabel(), "Cancel");
    PressButton(Editor().GetPrompt(), cancel->GetId());
    // The kind dialog comes back from the event queue, so the test pumps until its counter moves.
    ASSERT_TRUE(PumpUntil([&] { return kindDialogs == 2; }));
    // The second answer has been taken, so the cancelled kind 1 is no longer current.
    EXPECT_EQ(Editor().GetKindCode(), 3);
    Editor().GetPrompt()->Close();
    ASSERT_TRUE(PumpUntil([&] { return kindDialogs == 3; }));
    EXPECT_FALSE(Editor().IsRunning());
    // The first point clicked for kind 1 went with the cancel and left no region.
    EXPECT_TRUE(job().GetMachineBoundary().empty());
}

TEST_F(RegionEditor, AFailureInTheKindDialogEndsTheEditor)
{
    answers = {[](RegionTypeActions&) -> int { throw std::runtime_error("broken"); }};
    // The exception must not leave the command: it comes back as a plain failure, with the
    // callback taken off the view.
    EXPECT_FALSE(RunCommandJson("DefineBoundary"));
    EXPECT_FALSE(Editor().IsRunning());
    EXPECT_EQ(installed, nullptr);
    // Later commands are not refused.
    answers = {Kind(0)};
    // Answering 0 at once draws nothing but still counts as success.
    EXPECT_TRUE(RunCommandJson("DefineBoundary"));
}

TEST_F(RegionEditor, TheViewKeepsItsWheel)
{
    // No answer ends this editor, so it is still running when TearDown sends it Escape.
    Start({Kind(2)});
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // An unhandled result leaves the wheel to the view, so zooming still works while drawing.
    EXPECT_FALSE(Editor().OnMouseWheel(wheel));
    // Drags are consumed: neither a rotation nor a pan.
    ViewMouseEvent drag;
    drag.leftIsDown = true;
    // At x = -1 the drag misses the plane as well, and it must still be consumed.
    drag.x = -1;
    EXPECT_TRUE(Editor().OnMouse(drag));
}

}  // namespace
