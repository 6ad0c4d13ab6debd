// "MoveSupports" run by name: the dimensions dialog and the notice answered by
// a script, and mouse events at world points projected to the screen fed to
// the view's hook while the notice is up.

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "Brenvik.h"
#include "MeshFixtures.h"
#include "PreferenceStore.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "Command.h"
#include "commands/CMDMoveSupports.h"
#include "commands/CommandView.h"
#include "commands/SupportPointing.h"
#include "commands/SupportWindows.h"
#include "view/GLEngine.h"
#include "view/GLLayer.h"
#include "view/UICallback.h"

namespace {

// The engine's few GL calls go nowhere: only its camera is used.
class SilentLayer : public bvGL::GLLayer {
public:
    void Enable(GLenum) override {}
    void Disable(GLenum) override {}
    void DepthFunc(GLenum) override {}
    void DepthMask(bool) override {}
    void LightModelTwoSide() override {}
    void Viewport(int, int) override {}
    void LoadOrtho(double, double, double) override {}
    void LoadModelView(const float*) override {}
    void InitLights() override {}
    void PlaceLight() override {}
};

// Up while steps are left; each look at it runs the next step, as the
// command's wait loop looks at the real notice.
class ScriptedNotice : public SupportNotice {
public:
    // Keeps a reference to the fixture's queue, which must outlive the notice; steps queued before
    // the run are therefore seen here.
    explicit ScriptedNotice(std::deque<std::function<void()>>& steps) : steps(steps) {}
    // Returns true even after running the last step, so the command looks once more and then finds
    // the queue empty. The method can be const because the queue is only referred to.
    bool IsShown() const override
    {
        if (steps.empty())
            return false;
        // The step leaves the queue before it runs: a step that leads to Hide clears the queue,
        // which would otherwise destroy the function while it is executing.
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        return true;
    }
    void Hide() override { steps.clear(); }

private:
    std::deque<std::function<void()>>& steps;
};

// Runs the real command against a box part in a larger stock, with its windows replaced. A test
// queues steps with Press and then calls Run; the dimensions runner answers first, and the
// command's looks at the notice then play the steps through the mouse hook it has set on the
// engine. Results are read from the model, the operation and the recorded vectors.
class MoveSupportsTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        // The preferences outlive a test, so the keys are removed to make each one start from the
        // command's defaults.
        for (const char* key : {"SupportWidth", "SupportHeight", "SupportZ"})
            CBrenvik::GetPrefs().Remove(key);
        prefs.SetBool("DisplayMM", true);
        model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
        doc().SetGeometry(model);
        job().Make3AxisJob();
        // The stock leaves 10 mm free on each side of the part and has the same height, which
        // gives supports room to stand in.
        job().SetStock(MakeRectStock(Point(-10, -10, 0), Point(50, 40, 10)));
        op = std::make_shared<bvOpFace>();
        job().AddMachineOp(op);
        engine.SetGLLayer(layer);
        // Press turns world points into screen points, which needs a viewport size.
        engine.Resize(800, 600);
        SetCommandViewEngine(&engine);
        SetSupportDimensionsRunner([this](SupportDimensionsValues& values) {
            // Copied before the answer is filled in, so the record holds what the dialog was
            // given, not what it returned.
            asked.push_back(values);
            if (!confirmDimensions)
                return false;
            values.width = answerWidth;
            values.height = Dimension::FromMM(2);
            values.z = Dimension::FromMM(5);
            return true;
        });
        // Each run gets a new notice over the same queue. With no steps queued it is down at the
        // first look and the run ends at once.
        SetSupportNoticeMaker([this] { return std::make_unique<ScriptedNotice>(steps); });
    }
    void TearDown() override
    {
        // The hooks capture this fixture and the engine is its member, so all three are taken back
        // before the fixture goes away.
        SetSupportDimensionsRunner({});
        SetSupportNoticeMaker({});
        SetCommandViewEngine(nullptr);
        // The document belongs to the process-wide controller; later tests must not find this part
        // and job in it.
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
        AppTest::TearDown();
    }

    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static CJob& job() { return *doc().GetJob(); }
    static bool Run()
    {
        json_value args = json_value::Object();
        return CBrenvik::GetInstance().RunCommand("MoveSupports", args);
    }

    // A press at the screen point where the world point shows.
    void Press(const Point& world, bool left)
    {
        // Only queues the press. The projection and the callback lookup wait until the step runs,
        // because the callback is there only while the command is.
        steps.push_back([this, world, left] {
            const Pointf at = engine.Project(Pointf(world));
            int width = 0, height = 0;
            engine.GetSize(width, height);
            ViewMouseEvent event;
            event.x = at.x;
            // Project measures y from the bottom and mouse events from the top: in a 600 pixel
            // high view, 200 becomes 400.
            event.y = height - at.y;
            event.leftDown = event.leftIsDown = left;
            event.rightDown = event.rightIsDown = !left;
            consumed.push_back(engine.GetUICallback()->OnMouse(event));
        });
    }
    // Lets a test tell whether the command invalidated the toolpaths; without it the operation
    // might need calculation anyway.
    void MarkCalculated() { op->MarkCalculated(); }

    SilentLayer layer;
    CGLEngine engine;
    std::shared_ptr<CPolygonModel2> model;
    std::shared_ptr<bvOpFace> op;
    std::deque<std::function<void()>> steps;
    std::vector<bool> consumed;
    std::vector<SupportDimensionsValues> asked;
    bool confirmDimensions = true;
    Dimension answerWidth = Dimension::FromMM(3);
};

TEST_F(MoveSupportsTest, PressesAddAndRemoveSupportsBesideThePart)
{
    MarkCalculated();
    // The nearest outline point is (0, 15), so the bar runs from x -5 to x 0.
    Press(Point(-5, 15, 5), true);    // left of the part
    Press(Point(-25, 20, 5), true);   // beyond the stock: pulled back onto its edge
    Press(Point(20, 15, 5), false);   // right press: the newest goes
    ASSERT_TRUE(Run());
    EXPECT_EQ(consumed, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(model->GetSupportCount(), 1);
    const PolygonSupport& support = model->GetSupport(0);
    EXPECT_TRUE(support.IsFixed());
    // x and y have been through the projection to the screen and back, hence the wide tolerance. A
    // screen point carries no depth, so z does not come from it and is held tightly.
    EXPECT_NEAR(support.GetStart().x, -5, 0.05);
    EXPECT_NEAR(support.GetStart().y, 15, 0.05);
    EXPECT_NEAR(support.GetStart().z, 5, 1e-9);
    EXPECT_NEAR(support.GetEnd().x, 0, 0.05);
    EXPECT_NEAR(support.GetEnd().y, 15, 0.05);
    EXPECT_NEAR(support.GetEnd().z, 5, 1e-9);
    EXPECT_EQ(support.GetWidth(), 3.0);
    EXPECT_EQ(support.GetHeight(), 2.0);
    EXPECT_EQ(support.GetTriangles().size(), 120u);
    EXPECT_TRUE(op->NeedsCalculation());
    // The command must take its hook off the engine when it ends, or later mouse events would
    // still reach it.
    EXPECT_EQ(engine.GetUICallback(), nullptr);

    // The dialog saw the parts-only top and bottom; the preferences keep its answer.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].geometryTop.GetValue(Dimension::kMM), 10.0);
    EXPECT_EQ(asked[0].geometryBottom.GetValue(Dimension::kMM), 0.0);
    Dimension stored;
    ASSERT_TRUE(CBrenvik::GetPrefs().GetDimension("SupportWidth", stored));
    EXPECT_EQ(stored.GetValue(Dimension::kMM), 3.0);
}

TEST_F(MoveSupportsTest, AClickBeyondTheStockEndsOnItsEdge)
{
    // The line from the click to the outline at (0, 20) is cut where it crosses the stock's edge
    // at x -10.
    Press(Point(-25, 20, 5), true);
    ASSERT_TRUE(Run());
    ASSERT_EQ(model->GetSupportCount(), 1);
    EXPECT_NEAR(model->GetSupport(0).GetStart().x, -10, 0.05);
    EXPECT_NEAR(model->GetSupport(0).GetStart().y, 20, 0.1);
}

// An outline point outside the stock swallows the press and says why; a right
// press with no support left is not consumed, so the view can pan.
TEST_F(MoveSupportsTest, PressesThatAddNothing)
{
    // This stock begins at x 5, inside the part, so the outline point (0, 15) nearest to the first
    // press lies outside it.
    job().SetStock(MakeRectStock(Point(5, -10, 0), Point(50, 40, 10)));
    MarkCalculated();
    platform().shown.clear();
    Press(Point(-5, 15, 5), true);
    Press(Point(20, 15, 5), false);
    ASSERT_TRUE(Run());
    EXPECT_EQ(consumed, (std::vector<bool>{true, false}));
    EXPECT_EQ(model->GetSupportCount(), 0);
    EXPECT_FALSE(op->NeedsCalculation());
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_NE(platform().shown[0].message.find(L"the stock leaves no room around the part"), std::wstring::npos);
}

TEST_F(MoveSupportsTest, ExistingSupportsGoOnlyOnceTheDimensionsAreConfirmed)
{
    struct Case {
        bool yes, confirm;
        int left;  // supports afterwards
    };
    // Yes and then cancel keeps both supports; yes and confirm deletes both; no and confirm keeps
    // them until the right press removes one.
    for (const Case c : {Case{true, false, 2}, Case{true, true, 0}, Case{false, true, 1}}) {
        SCOPED_TRACE(testing::Message() << "yes " << c.yes << " confirm " << c.confirm);
        model->ClearSupports();
        // The support at y 25 is added last, so it is the newest and the one at y 5 must be left.
        for (double y : {5.0, 25.0}) {
            PolygonSupport old;
            old.SetFixed(Point(-5, y, 5), Point(0, y, 5));
            old.SetSize(3, 2);
            ASSERT_TRUE(model->AddSupport(old, job().GetStock()->GetBoundingBox()));
        }
        platform().shown.clear();
        // Exactly one answer is supplied, for the one question expected in each case.
        platform().answers.assign(1, c.yes);
        confirmDimensions = c.confirm;
        if (c.confirm && !c.yes)
            Press(Point(20, 15, 5), false);  // removes the newest of the old ones
        EXPECT_EQ(Run(), c.confirm);
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, L"Do you want to delete existing supports?");
        EXPECT_EQ(platform().shown[0].title, L"");
        ASSERT_EQ(model->GetSupportCount(), c.left);
        if (c.left == 1)
            EXPECT_NEAR(model->GetSupport(0).GetStart().y, 5, 1e-9);
    }
}

TEST_F(MoveSupportsTest, RefusalsAndTheStoredUnit)
{
    struct Case {
        std::shared_ptr<CGeometry> model;
        std::wstring message, title;
    };
    // With no geometry at all the command refuses silently; an empty polygon model and a relief
    // model each get their own message.
    const Case cases[] = {{nullptr, L"", L""},
                          {std::make_shared<CPolygonModel2>(), L"No file loaded", L"Warning"},
                          {std::make_shared<bvReliefModel>(), L"Supports can only be added to a polygon job", L"Error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.message));
        doc().SetGeometry(c.model);
        platform().shown.clear();
        EXPECT_FALSE(Run());
        if (c.message.empty()) {
            EXPECT_TRUE(platform().shown.empty());
        } else {
            ASSERT_EQ(platform().shown.size(), 1u);
            EXPECT_EQ(platform().shown[0].message, c.message);
            EXPECT_EQ(platform().shown[0].title, c.title);
        }
        Dimension stored;
        // The default is stored even when the run is refused, and in inches although the display
        // is set to millimetres.
        ASSERT_TRUE(CBrenvik::GetPrefs().GetDimension("SupportZ", stored));
        EXPECT_TRUE(stored.IsInch());
        EXPECT_EQ(stored.GetValue(), 0.0);
    }
    // The refusals come before the dimensions dialog, so it was not opened.
    EXPECT_TRUE(asked.empty());

    // The width comes back in inches and is kept so; the next run shows it in millimetres.
    doc().SetGeometry(model);
    // 0.125 inch is 0.125 * 25.4 = 3.175 mm, the value the second dialog must show.
    answerWidth = Dimension::FromInch(0.125);
    ASSERT_TRUE(Run());
    Dimension stored;
    ASSERT_TRUE(CBrenvik::GetPrefs().GetDimension("SupportWidth", stored));
    EXPECT_TRUE(stored.IsInch());
    ASSERT_TRUE(Run());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].width.IsMM());
    EXPECT_NEAR(asked[1].width.GetValue(), 3.175, 1e-9);
}

// A bar whose ends coincide has no direction: it adds no support and leaves
// the toolpaths alone.
TEST_F(MoveSupportsTest, CoincidentEndsAddNothing)
{
    MarkCalculated();
    // Run as a step so that the command is in the middle of its run, with the dimensions already
    // answered, when it is asked to build.
    steps.push_back([] {
        auto* command = dynamic_cast<CCMDMoveSupports*>(FindCommand("MoveSupports"));
        ASSERT_NE(command, nullptr);
        command->BuildSupport(Point(-5, 15, 5), Point(-5, 15, 5));
    });
    ASSERT_TRUE(Run());
    EXPECT_EQ(model->GetSupportCount(), 0);
    EXPECT_FALSE(op->NeedsCalculation());
}

TEST(SupportPointing, NearestOutlinePointTakesTheFirstOfEquals)
{
    // Two upright lines at x 0 and x 10. The expected points lie between their ends, so the search
    // must measure to segments and not just to corners.
    CPolyline2d left, right;
    for (const Point2d& p : {Point2d(0, 0), Point2d(0, 10)})
        left.Add(p);
    for (const Point2d& p : {Point2d(10, 0), Point2d(10, 10)})
        right.Add(p);
    // The click is 5 from both lines and the first one listed wins. Its z of 3 is ignored, or the
    // distance would be about 5.83.
    const auto first = NearestOutlinePoint({left, right}, Point(5, 5, 3));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->point, Point(0, 5, 0));
    EXPECT_DOUBLE_EQ(first->distance, 5.0);
    // At x 6 the right line is 4 away and the left one 6, so being listed first no longer helps.
    const auto nearer = NearestOutlinePoint({left, right}, Point(6, 5, 3));
    EXPECT_EQ(nearer->point, Point(10, 5, 0));
    EXPECT_FALSE(NearestOutlinePoint({}, Point(0, 0, 0)));
}

TEST(SupportPointing, ClickPointsArePulledOntoTheStockEdge)
{
    const BoundingBox stock(Point(-10, -10, 0), Point(50, 40, 10));
    struct Case {
        Point p, q, want;
    };
    // p moves towards q until it meets the edge, and z moves with it. From x -30 towards 0, the
    // edge at -10 is two thirds of the way, which leaves z at 5 * 1/3. In the corner row the cut
    // in x already brings y to -10. Each q lies within the stock.
    const Case cases[] = {
        {Point(-30, 15, 5), Point(0, 15, 0), Point(-10, 15, 5.0 / 3.0)},   // beyond min x
        {Point(70, 15, 5), Point(40, 15, 0), Point(50, 15, 5.0 / 3.0)},    // beyond max x
        {Point(20, -30, 4), Point(20, 0, 0), Point(20, -10, 4.0 / 3.0)},   // beyond min y
        {Point(20, 60, 4), Point(20, 30, 0), Point(20, 40, 4.0 / 3.0)},    // beyond max y
        {Point(-30, -30, 0), Point(0, 0, 0), Point(-10, -10, 0)},          // a corner: x, then y
        {Point(-5, 15, 5), Point(0, 15, 0), Point(-5, 15, 5)},             // inside: unchanged
    };
    for (const Case& c : cases) {
        const Point got = ClipToStock(c.p, c.q, stock);
        EXPECT_NEAR(got.x, c.want.x, 1e-9);
        EXPECT_NEAR(got.y, c.want.y, 1e-9);
        EXPECT_NEAR(got.z, c.want.z, 1e-9);
    }
}

}  // namespace
