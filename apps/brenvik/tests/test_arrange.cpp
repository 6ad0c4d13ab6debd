// "arrange" headless: the ray tests, and the command driven by mouse events
// and keys fed to its view hook, with a straight-down pick ray standing in for
// the view's camera (a press at (x, y) picks what lies under that point).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <wx/event.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "brenvik/EventWatcher.h"
#include "brenvik/ReliefModel.h"
#include "commands/ArrangeRays.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "commands/CMDArrange.h"
#include "place_part_fixtures.h"
#include "view/Scene.h"

namespace {

TEST(ArrangeRays, BoxSlabTest)
{
    const Point lo(0, 0, 0), hi(10, 10, 10);
    struct Case {
        Point origin, direction;
        bool hit;
        double entryZ;
        const char* why;
    };
    // Fills entryZ in the rows that expect a miss; it is never compared, as the height is looked
    // at only on a hit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the second row the top lies 110 units behind the origin and is still the entry, because
    // the whole line counts and is followed in the ray's direction. In the oblique row the line
    // gains 5 in x while it loses 5 in z, so from (-5, 5, 15) it meets the box at (0, 5, 10).
    const Case cases[] = {
        {{5, 5, 100}, {0, 0, -1}, true, 10, "straight down onto the top"},
        {{5, 5, -100}, {0, 0, -1}, true, 10, "a box behind the origin still counts"},
        {{15, 5, 100}, {0, 0, -1}, false, nan, "beside the box"},
        {{10, 5, 100}, {0, 0, -1}, false, nan, "an axis-parallel ray on a slab plane: no hit, no NaN"},
        {{0, 0, 100}, {0, 0, -1}, false, nan, "on two slab planes"},
        {{-5, 5, 15}, {std::sqrt(0.5), 0, -std::sqrt(0.5)}, true, 10, "oblique through the top"},
        {{5, 5, 5}, {0, 0, 0}, false, nan, "no direction at all"},
    };
    for (const Case& c : cases) {
        // Starts as ordinary numbers, so that the NaN check below also means something after a
        // miss: a division of zero by zero in the slab test must not leak into the result.
        Point entry(-1, -1, -1);
        EXPECT_EQ(RayHitsBox(c.origin, c.direction, lo, hi, entry), c.hit) << c.why;
        if (c.hit)
            EXPECT_NEAR(entry.z, c.entryZ, 1e-9) << c.why;
        EXPECT_FALSE(std::isnan(entry.x) || std::isnan(entry.y) || std::isnan(entry.z)) << c.why;
    }
    // A flat box (no thickness) is met where the line crosses it.
    Point entry;
    // Both z planes lie at 3, so the line enters and leaves at one point, and that must count as a
    // hit.
    EXPECT_TRUE(RayHitsBox(Point(5, 5, 100), Point(0, 0, -1), Point(0, 0, 3), Point(10, 10, 3), entry));
    EXPECT_DOUBLE_EQ(entry.z, 3.0);
}

TEST(ArrangeRays, PlaneHitAndTheParallelRay)
{
    Point hit;
    // The plane is z = -2 with its normal upwards; from z = 10 the ray goes 12 units down and
    // keeps its x and y.
    ASSERT_TRUE(RayHitsPlane(Point(1, 2, 10), Point(0, 0, -1), Point(0, 0, 1), Point(0, 0, -2), hit));
    EXPECT_EQ(hit, Point(1, 2, -2));
    EXPECT_FALSE(RayHitsPlane(Point(1, 2, 10), Point(1, 0, 0), Point(0, 0, 1), Point(0, 0, -2), hit))
        << "parallel to the plane";
    // A distance of zero counts as no hit, even though the ray points through the plane.
    EXPECT_FALSE(RayHitsPlane(Point(1, 2, -2), Point(0, 0, -1), Point(0, 0, 1), Point(0, 0, -2), hit))
        << "starting on the plane";
}

// Counts the notices of changed geometry. The test that uses it only constructs it before the
// command runs and makes no call to register it.
struct GeometryEars : CEventWatcher {
    void OnGeometryChanged() override { ++heard; }
    int heard = 0;
};

// The event is filled in through its public members because no window produces it. The fixture's
// own Key hides this function, so inside the fixture it is called as ::Key.
wxKeyEvent Key(int code, bool shift = false, bool repeat = false)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    event.m_isRepeat = repeat;
    return event;
}

// Sets both the moment of the press and the state of the button being held, as a real press would
// have them.
ViewMouseEvent LeftDownAt(double x, double y)
{
    ViewMouseEvent event;
    event.x = x;
    event.y = y;
    event.leftDown = true;
    event.leftIsDown = true;
    return event;
}

ViewMouseEvent Hover(double x, double y)
{
    ViewMouseEvent event;
    event.x = x;
    event.y = y;
    return event;
}

// Runs the command without a view. Each test loads parts, starts "arrange" through RunCommandJson,
// and then feeds mouse events and keys straight to the command object, which is found by name and
// outlives a single run.
class Arrange : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        // The last alignment is static and would otherwise carry over from an earlier test into
        // the dialog's first values.
        dlgArrange::ForgetLastAlignment();
        // Screen coordinates are taken as model coordinates, and the ray starts at z = 1000, far
        // above the parts and stocks used here. A press at (20, 20) therefore tests the vertical
        // line through x = 20, y = 20.
        Command().SetPickRaySource([](const Point& screen, Point& origin, Point& direction) {
            origin = Point(screen.x, screen.y, 1000);
            direction = Point(0, 0, -1);
            return true;
        });
    }
    void TearDown() override
    {
        // A test that stopped at a failed ASSERT may leave the arrangement open. It is ended
        // without accepting, before the ray source and the document go away.
        if (Command().IsArranging())
            Command().EndArrange(false);
        Command().SetPickRaySource({});
        // Lets events still queued by the command run while the document they may refer to is
        // there.
        PumpUntilIdle();
        PlacePartDoc::TearDown();
    }
    static CCMDArrange& Command() { return *dynamic_cast<CCMDArrange*>(FindCommand("arrange")); }
    bool Key(int code, bool shift = false, bool repeat = false)
    {
        wxKeyEvent event = ::Key(code, shift, repeat);
        // The second argument says that the key went down; a release is passed as false.
        return Command().OnKey(event, true);
    }
    // Two parts side by side on a 100 x 100 x 30 stock.
    void LoadTwoParts()
    {
        // The first part is centred at (20, 20, 5) and the second at (60, 25, 10). Their outlines
        // do not overlap, so presses at (20, 20) and (60, 20) hit one part each and (90, 90) hits
        // neither.
        Load({BoxMesh(Point(10, 10, 0), Point(30, 30, 10)), BoxMesh(Point(50, 10, 0), Point(70, 40, 20))});
        doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -5), Point(100, 100, 30))));
    }
    std::vector<std::shared_ptr<bvPolygonObject>> CopiesOfObjects()
    {
        // Copies are needed because the model's list holds shared pointers: keeping those would
        // show the later state of the objects and not the one before.
        std::vector<std::shared_ptr<bvPolygonObject>> copies;
        for (const auto& object : Model()->GetObjects())
            copies.push_back(MakePolygonObject(*object));
        return copies;
    }
};

TEST_F(Arrange, StartsWithTheRedSquareAndGreyedGroups)
{
    LoadTwoParts();
    ASSERT_TRUE(RunCommandJson("arrange"));
    EXPECT_TRUE(Command().IsRunning());
    ASSERT_TRUE(Command().GetMarker());
    // The square has the stock's outline but lies at z = 0, although the stock reaches from -5 to
    // 30.
    EXPECT_EQ(Command().GetMarker()->GetBounds(), BoundingBox(Point(0, 0, 0), Point(100, 100, 0)));
    dlgArrange* dialog = Command().GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetId(), 10000);
    EXPECT_EQ(dialog->GetTitle(), "Arrange Objects");
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->transformBox->IsEnabled());
    EXPECT_FALSE(dialog->alignBox->IsEnabled());

    // False leaves the event to the view, while a press on a part returns true and is used up.
    EXPECT_FALSE(Command().OnMouse(LeftDownAt(90, 90))) << "empty space: the view may drag";
    EXPECT_TRUE(Command().OnMouse(LeftDownAt(20, 20)));
    EXPECT_TRUE(dialog->transformBox->IsEnabled());
    ASSERT_TRUE(Command().GetMarker());
    // With a selection the marker is a small cube at the centre of the selected part, no longer
    // the square over the stock.
    const BoundingBox cube = Command().GetMarker()->GetBounds();
    EXPECT_EQ(cube.GetCenter(), Point(20, 20, 5));
    EXPECT_NEAR(cube.GetSize().x, 3.0, 1e-6);
    EXPECT_EQ(Command().GetSelectionCentre(), Point(20, 20, 5));

    EXPECT_TRUE(Command().OnMouse(LeftDownAt(20, 20))) << "a second press deselects";
    EXPECT_FALSE(Command().GetMarker()) << "nothing selected, nothing shown";
    EXPECT_FALSE(dialog->alignBox->IsEnabled());
}

TEST_F(Arrange, NotForReliefsAndNotWithoutStock)
{
    // The refusal is shown to the user, but the command still counts as handled, so RunCommandJson
    // returns true.
    doc->SetGeometry(std::make_shared<bvReliefModel>());
    EXPECT_TRUE(RunCommandJson("arrange"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"The Arrange command is only valid for Polygon Models");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_FALSE(Command().IsRunning());

    LoadTwoParts();
    auto noStock = std::make_shared<JobWithoutStock>();
    doc->SetJob(noStock);
    // Emptied so that the count below speaks of the second refusal alone.
    platform().shown.clear();
    RunCommandJson("arrange");
    EXPECT_EQ(platform().shown.size(), 1u);
    EXPECT_FALSE(Command().IsRunning());
    EXPECT_FALSE(Command().IsArranging());
    noStock->hidden = false;
}

TEST_F(Arrange, TheSmallestBoxUnderTheCursorIsPicked)
{
    struct Case {
        std::vector<std::vector<CFace2>> objects;
        int kindOfFirst;
        int picked;  // -1: nothing selected
        const char* why;
    };
    // The volumes are 64000 for the big box, 500 for the small one and 0 for the flat sheet. The
    // small box's top at z = 10 lies beneath the big one's at z = 40, so picking the nearest hit
    // would give the wrong object in the first row.
    const auto big = BoxMesh(Point(0, 0, 0), Point(40, 40, 40));
    const auto small = BoxMesh(Point(15, 15, 5), Point(25, 25, 10));
    const auto flat = RectangleMesh(10, 10, 30, 30, 45);
    const auto twin = BoxMesh(Point(0, 0, 0), Point(40, 40, 40));
    const Case cases[] = {
        {{big, small}, 0, 1, "the small box inside the big one, though deeper"},
        {{big, flat}, 0, 1, "a flat object has no volume and wins"},
        {{big, twin}, 0, 0, "equal volumes: the first in model order"},
        {{small, big}, 4, -1, "the smallest is a support: nothing is selected"},
    };
    for (const Case& c : cases) {
        const auto model = Load(c.objects);
        model->GetObject(0)->SetKind(c.kindOfFirst);
        doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(50, 50, 50))));
        ASSERT_TRUE(RunCommandJson("arrange"));
        // The press is consumed in every row, even where the object found is a support and nothing
        // becomes selected.
        EXPECT_TRUE(Command().OnMouse(LeftDownAt(20, 20))) << c.why;
        // A picked value of -1 matches no index, so that row demands that every object stays
        // unselected.
        for (int i = 0; i < model->GetObjectCount(); ++i)
            EXPECT_EQ(model->GetObject(i)->IsSelected(), i == c.picked) << c.why << ": object " << i;
        // Compared both ways: a support must remain one, and selecting must not turn an ordinary
        // object into a support.
        EXPECT_EQ(model->GetObject(0)->GetKind() == 4, c.kindOfFirst == 4) << "a support keeps its kind";
        // Ended without accepting, so that the next row starts a new arrangement on a newly loaded
        // model.
        Command().EndArrange(false);
    }
}

TEST_F(Arrange, KeysMoveAndTurnTheSelection)
{
    LoadTwoParts();
    ASSERT_TRUE(RunCommandJson("arrange"));
    EXPECT_TRUE(Key(WXK_RIGHT)) << "consumed even with nothing selected: the view never pans";
    const auto part = Model()->GetObject(0);
    EXPECT_EQ(part->GetObjectTransform().offset, Point(0, 0, 0));

    ASSERT_TRUE(Command().OnMouse(LeftDownAt(20, 20)));
    struct Case {
        int code;
        bool shift, repeat;
        Point offset;
        Point angles;
        bool consumed;
    };
    // Each row gives the placement after its key, not the step, so the order of the rows matters.
    // The offset goes from 0 to 5 in x, then 5 in y, and back to zero by Left and Down. The angles
    // then build up by 45 degrees a key, with Shift turning Y the other way.
    const Case cases[] = {
        {WXK_RIGHT, false, false, {5, 0, 0}, {0, 0, 0}, true},
        {WXK_RIGHT, false, true, {5, 0, 0}, {0, 0, 0}, false},  // a held key moves once
        {WXK_UP, true, false, {5, 5, 0}, {0, 0, 0}, true},      // Shift changes nothing for arrows
        {WXK_LEFT, false, false, {0, 5, 0}, {0, 0, 0}, true},
        {WXK_DOWN, false, false, {0, 0, 0}, {0, 0, 0}, true},
        {'X', false, false, {0, 0, 0}, {45, 0, 0}, true},
        {'Y', true, false, {0, 0, 0}, {45, -45, 0}, true},
        {'Z', false, false, {0, 0, 0}, {45, -45, 45}, true},
        {'Q', false, false, {0, 0, 0}, {45, -45, 45}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Key(c.code, c.shift, c.repeat), c.consumed) << c.code;
        const ObjectTransform t = part->GetObjectTransform();
        EXPECT_EQ(t.offset, c.offset) << c.code;
        EXPECT_EQ(Point(t.rotX, t.rotY, t.rotZ), c.angles) << c.code;
    }
    wxKeyEvent release = ::Key(WXK_RIGHT);
    EXPECT_FALSE(Command().OnKey(release, false)) << "releases are not steps";
    EXPECT_EQ(Model()->GetObject(1)->GetObjectTransform().offset, Point(0, 0, 0)) << "unselected stays";

    // The offset is back at zero here, so the value below is one whole step: 25.4 / 4 = 6.35 mm.
    // Offsets stay in millimetres whatever the display shows.
    SetDisplayMM(false);
    EXPECT_TRUE(Key(WXK_RIGHT));
    EXPECT_EQ(part->GetObjectTransform().offset, Point(6.35, 0, 0)) << "a quarter inch in inch display";
}

TEST_F(Arrange, FlipAndAlignEachSelectedObjectByItself)
{
    LoadTwoParts();
    ASSERT_TRUE(RunCommandJson("arrange"));
    dlgArrange* dialog = Command().GetDialog();
    // Must be harmless with an empty selection, since the call does not depend on the dialog's
    // groups being enabled.
    Command().FlipSelected();
    EXPECT_EQ(Model()->GetObject(0)->GetObjectTransform().rotX, 0.0) << "nothing selected, nothing flipped";

    Command().OnMouse(LeftDownAt(20, 20));
    // A press on another part adds it to the selection; the first stays selected, as both flips
    // below show.
    Command().OnMouse(LeftDownAt(60, 20));
    Command().FlipSelected();
    EXPECT_EQ(Model()->GetObject(0)->GetObjectTransform().rotX, 180.0);
    EXPECT_EQ(Model()->GetObject(1)->GetObjectTransform().rotX, 180.0);

    // Choice 1 aligns to the stock's top at z = 30, so an offset of 2 puts the highest point at
    // 28. The parts are 10 and 20 high, yet both end at 28, which shows that each is moved by its
    // own bounds and not as one group.
    dialog->alignTo->SetSelection(1);
    dialog->offsetText->ChangeValue("2");
    dialog->OnAlign();
    EXPECT_NEAR(Model()->GetObject(0)->GetTransformedBounds().GetMax().z, 28.0, 1e-4) << "2 mm under the top";
    EXPECT_NEAR(Model()->GetObject(1)->GetTransformedBounds().GetMax().z, 28.0, 1e-4);
    EXPECT_EQ(dlgArrange::GetLastAlignChoice(), 1);
    EXPECT_EQ(dlgArrange::GetLastAlignOffset(), 2.0);

    // Aligned to the stock's bottom at -5, the offset goes upwards: -5 + 0.5 = -4.5. Called on the
    // command directly, this leaves the dialog's remembered alignment alone, so the remembered
    // offset is still 2 further down.
    Command().AlignZ(true, 0.5);
    EXPECT_NEAR(Model()->GetObject(0)->GetTransformedBounds().GetMin().z, -4.5, 1e-4) << "on the floor, lifted";
    EXPECT_NEAR(Model()->GetObject(1)->GetTransformedBounds().GetMin().z, -4.5, 1e-4);

    // 1e400 is above the largest double, about 1.8e308, so it cannot be read as a finite number.
    // The refusal must move no part and must not replace the remembered offset.
    dialog->offsetText->ChangeValue("1e400");
    const Point before = Model()->GetObject(0)->GetObjectTransform().offset;
    dialog->OnAlign();
    ASSERT_EQ(platform().shown.size(), 1u) << "an offset too large to be a number is refused";
    EXPECT_EQ(platform().shown[0].message, L"Offset Distance must be between '-10000.000' and '10000.000'");
    EXPECT_EQ(Model()->GetObject(0)->GetObjectTransform().offset, before);
    EXPECT_EQ(dlgArrange::GetLastAlignOffset(), 2.0);
    // Just one above the limit, and a perfectly good number, so only the range check can refuse
    // it. The messages are not cleared in between, hence the count of 2.
    dialog->offsetText->ChangeValue("10001");
    dialog->OnAlign();
    ASSERT_EQ(platform().shown.size(), 2u) << "an offset beyond any machine's travel is refused";
    EXPECT_EQ(Model()->GetObject(0)->GetObjectTransform().offset, before);

    // A new dialog shows the last alignment.
    Command().EndArrange(false);
    ASSERT_TRUE(RunCommandJson("arrange"));
    EXPECT_EQ(Command().GetDialog()->alignTo->GetSelection(), 1);
    // The remembered 2 comes back written with three decimals, not as it was typed.
    EXPECT_EQ(Command().GetDialog()->offsetText->GetValue(), "2.000");
}

TEST_F(Arrange, CancelLeavesEveryMeshBitForBit)
{
    LoadTwoParts();
    const auto before = CopiesOfObjects();
    // Four ways to cancel run one after another on the same document, so anything left behind by
    // one would also show in the next round.
    for (const auto& cancel : {std::function<void()>([this] { Key(WXK_ESCAPE); }),
                               std::function<void()>([this] { Key(WXK_BACK); }),
                               std::function<void()>([this] {
                                   ViewMouseEvent right;
                                   right.rightDown = true;
                                   // The right press cancels but is not consumed, so the view
                                   // still gets it.
                                   EXPECT_FALSE(Command().OnMouse(right));
                               }),
                               std::function<void()>([this] {
                                   // Escape with the focus in the dialog cancels as in the view.
                                   wxKeyEvent escape = ::Key(WXK_ESCAPE);
                                   // ::Key makes a key-down event, while a dialog sees keys typed
                                   // into its controls first as wxEVT_CHAR_HOOK, so the type is
                                   // changed before the event is handed over.
                                   escape.SetEventType(wxEVT_CHAR_HOOK);
                                   Command().GetDialog()->ProcessWindowEvent(escape);
                               })}) {
        ASSERT_TRUE(RunCommandJson("arrange"));
        Command().OnMouse(LeftDownAt(20, 20));
        // A move and a turn are both pending when the cancel comes. They live in the object's
        // transform, so dropping them must give exactly the old triangles, with no rounding from
        // moving there and back.
        Key(WXK_RIGHT);
        Key('Z');
        cancel();
        EXPECT_FALSE(Command().IsRunning());
        EXPECT_FALSE(Command().IsArranging());
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(SameTriangles(*Model()->GetObject(i), *before[static_cast<std::size_t>(i)]));
            EXPECT_EQ(Model()->GetObject(i)->GetKind(), 0) << "marks are taken away";
            EXPECT_EQ(Model()->GetObject(i)->GetObjectTransform().rotZ, 0.0);
        }
        // A cancelled arrangement must leave nothing to undo.
        EXPECT_EQ(doc->GetUndoCount(), 0u);
    }
}

TEST_F(Arrange, AcceptBakesTellsEveryoneAndUndoes)
{
    LoadTwoParts();
    const auto before = CopiesOfObjects();
    // Kept to compare after the undo, which has to leave the job with the same stock as before.
    const auto stockBefore = doc->GetJob()->GetStock();
    GeometryEars ears;
    ASSERT_TRUE(RunCommandJson("arrange"));
    Command().OnMouse(LeftDownAt(20, 20));
    // Read after the press, so that the change seen below comes from the key and not from
    // selecting the part.
    const int countBefore = Model()->GetChangeCount().GetCount();
    Key(WXK_RIGHT);
    EXPECT_NE(Model()->GetChangeCount().GetCount(), countBefore) << "the view is told of the pending placement";
    // The lower-case letter has to turn the part just as 'X' does; the 45 degree sizes below
    // depend on it.
    Key('x');
    Key(WXK_RETURN);

    EXPECT_FALSE(Command().IsRunning());
    const auto part = Model()->GetObject(0);
    EXPECT_TRUE(IsClosedMesh(*part));
    EXPECT_EQ(part->GetTriangleCount(), before[0]->GetTriangleCount());
    // The centre was at x = 20 and one step is 5 mm; the turn about X leaves x alone.
    EXPECT_NEAR(part->GetBounds().GetCenter().x, 25.0, 1e-4) << "moved 5 mm";
    // A 20 x 10 section turned 45 degrees about X spans (20 + 10) / sqrt(2) in Y and Z.
    EXPECT_NEAR(part->GetBounds().GetSize().y, 30.0 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(part->GetBounds().GetSize().z, 30.0 / std::sqrt(2.0), 1e-3);
    Point lo, hi;
    Model()->GetExtents(lo, hi);
    // The second part still ends at 70, while the lower limit follows the moved part from 10 to
    // 15. Extents left over from before the bake would still say 10.
    EXPECT_NEAR(hi.x, 70.0, 1e-4);
    EXPECT_NEAR(lo.x, 15.0, 1e-4) << "the extents are measured again";
    EXPECT_GE(ears.heard, 1);
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"Arrange");

    ASSERT_TRUE(doc->Undo());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(SameTriangles(*Model()->GetObject(i), *before[static_cast<std::size_t>(i)]));
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
    Model()->GetExtents(lo, hi);
    EXPECT_NEAR(lo.x, 10.0, 1e-4);
}

}  // namespace

namespace {

// What an operation picked on a part goes where the part goes, and back on undo;
// what it picked on a part left in place stays.
TEST_F(Arrange, PicksFollowTheirOwnPart)
{
    // The contour runs round the first part's base, its first point repeated to close it, and the
    // drilling location is the middle of the second part. Only the first part is moved, so only
    // the contour may follow.
    LoadTwoParts();
    auto contour = std::make_shared<bvOpContour>();
    contour->AddContour(OpContour(CPolylinef(Pointf(10, 10, 0), Pointf(30, 10, 0), Pointf(30, 30, 0),
                                             Pointf(10, 30, 0), Pointf(10, 10, 0))));
    doc->GetJob()->AddMachineOp(contour);
    auto drilling = std::make_shared<bvOpDrilling>();
    drilling->AddLocation(60, 25, 0);
    doc->GetJob()->AddMachineOp(drilling);

    ASSERT_TRUE(RunCommandJson("arrange"));
    ViewMouseEvent pick;  // on the first part
    pick.x = 20;
    pick.y = 20;
    pick.leftDown = pick.leftIsDown = true;
    Command().OnMouse(pick);
    Key(WXK_RIGHT);
    Key(WXK_RETURN);
    ASSERT_FALSE(Command().IsRunning());
    // The distance is measured on the baked mesh instead of being written as 5, so the test holds
    // for any step. The check after it makes sure that there was a real move to follow.
    const double moved = Model()->GetObject(0)->GetBounds().min.x - 10;
    ASSERT_GT(moved, 1.0);
    const CPolylinef& outline = contour->GetContours()[0].path;
    EXPECT_NEAR(outline.points[0].x, 10 + moved, 1e-4);
    // Point 2 is the opposite corner, (30, 30). Checking it along with the first shows that the
    // outline was moved whole, and its y must stay at 30 because the move was along x only.
    EXPECT_NEAR(outline.points[2].x, 30 + moved, 1e-4);
    EXPECT_NEAR(outline.points[2].y, 30, 1e-4);
    EXPECT_NEAR(drilling->GetLocations()[0].x, 60, 1e-9) << "the other part stayed";

    ASSERT_TRUE(doc->Undo());
    // The undo has to restore the operation's picks as well as the mesh, or the contour would lie
    // 5 mm beside its part.
    EXPECT_NEAR(contour->GetContours()[0].path.points[0].x, 10, 1e-4);
    EXPECT_NEAR(contour->GetContours()[0].path.points[2].x, 30, 1e-4);
}

TEST_F(Arrange, TheDialogsCloseBoxAcceptsAsDoneDoes)
{
    LoadTwoParts();
    ASSERT_TRUE(RunCommandJson("arrange"));
    Command().OnMouse(LeftDownAt(60, 20));
    Key(WXK_UP);
    // Close sends the dialog a close event. The pending move must then be baked, not dropped: the
    // second part's lowest y goes from 10 to 15 and one undo step is made.
    Command().GetDialog()->Close();
    EXPECT_FALSE(Command().IsRunning());
    EXPECT_NEAR(Model()->GetObject(1)->GetBounds().GetMin().y, 15.0, 1e-4);
    EXPECT_EQ(doc->GetUndoCount(), 1u);
}

}  // namespace
