// The view engine's camera, depth range, view-change notices and state cache,
// checked without an OpenGL context: the engine's few GL calls go to a
// recording layer.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/InternalCheck.h"
#include "camlib/Stock.h"
#include "view/GLEngine.h"
#include "view/GLLayer.h"
#include "view/RenderController.h"
#include "view/UICallback.h"

namespace {

// Counts the calls that change OpenGL state; the rest do nothing.
class RecordingLayer : public bvGL::GLLayer {
public:
    int stateCalls = 0;
    void Enable(GLenum) override { ++stateCalls; }
    void Disable(GLenum) override { ++stateCalls; }
    void DepthFunc(GLenum) override { ++stateCalls; }
    void DepthMask(bool) override { ++stateCalls; }
    void LightModelTwoSide() override { ++stateCalls; }
    void Viewport(int, int) override {}
    void LoadOrtho(double, double, double) override {}
    void LoadModelView(const float*) override {}
    void InitLights() override {}
    void PlaceLight() override {}
};

class CountingHook : public UICallback {
public:
    std::vector<ViewVectors> notices;
    // Whole notices are kept, so tests can check the scale that was sent as well as how often.
    void OnViewChanged(const ViewVectors& view) override { notices.push_back(view); }
};

// Reports a fixed box as the frame's content.
class BoxController : public CRenderController {
public:
    explicit BoxController(BoundingBox b) : box(b) {}
    void Draw(bool, CBrenvikDoc*) override {}
    // The box does not depend on the document, so a test can set the depth range's content without
    // building models.
    BoundingBox GetBounds(bool, CBrenvikDoc*) override { return box; }
    void SetRenderState(bvGL::RenderState*) override {}
    BoundingBox box;
};

class ViewEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.SetGLLayer(layer);
        // The lambda reads doc at each call, so a test can swap the document later without telling
        // the engine.
        engine.SetDocumentSource([this] { return doc.get(); });
        engine.Resize(800, 600);
    }

    // The result counts y from the bottom of the window. Mouse positions count from the top, so
    // tests compare them with 600 - y.
    Point ProjectPoint(const Point& p) { return Point(engine.Project(Pointf(p))); }

    RecordingLayer layer;
    std::shared_ptr<CBrenvikDoc> doc;
    // Declared last and so destroyed first: the layer and the document it was given access to
    // outlive the engine.
    CGLEngine engine;
};

TEST_F(ViewEngine, ANewEngineShowsTheTopViewSixUnitsTall)
{
    engine.SetupView();
    // Zoom is half the visible height in model units. At 3, six units fill 600 rows, which is 100
    // pixels per unit, so x = 3 lands at 400 + 300 = 700.
    EXPECT_DOUBLE_EQ(engine.GetZoom(), 3.0);
    // Model y = +3 and -3 land on the top and bottom rows; x runs right.
    EXPECT_NEAR(ProjectPoint(Point(0, 3, 0)).y, 600.0, 1e-3);
    EXPECT_NEAR(ProjectPoint(Point(0, -3, 0)).y, 0.0, 1e-3);
    EXPECT_NEAR(ProjectPoint(Point(0, 0, 0)).x, 400.0, 1e-3);
    EXPECT_NEAR(ProjectPoint(Point(3, 0, 0)).x, 700.0, 1e-3);
    Point up, right;
    engine.GetViewVectors(up, right);
    // Both vectors have the length 1 / zoom, so they carry the scale as well as the directions.
    EXPECT_EQ(up, Point(0, 1.0 / 3.0, 0));
    EXPECT_EQ(right, Point(1.0 / 3.0, 0, 0));
}

TEST_F(ViewEngine, ZoomStepsScaleByOnePercentAndStopAtTheFloor)
{
    // Ten steps multiply by 1.1, and ten negative steps divide by 1.1 instead of multiplying by
    // 0.9, so equal steps there and back cancel out: 3.0, 3.3, 3.0.
    engine.Zoom(10);
    EXPECT_NEAR(engine.GetZoom(), 3.3, 1e-12);
    engine.Zoom(-10);
    EXPECT_NEAR(engine.GetZoom(), 3.0, 1e-12);
    engine.Zoom(-10);
    EXPECT_NEAR(engine.GetZoom(), 3.0 / 1.1, 1e-12);
    // A larger zoom value shows more of the model, so the floor of 0.1 limits zooming in. Both
    // Zoom and ZoomAt have to stop there.
    for (int i = 0; i < 100; ++i)
        engine.Zoom(-100);
    EXPECT_DOUBLE_EQ(engine.GetZoom(), 0.1);
    for (int i = 0; i < 100; ++i)
        engine.ZoomAt(-100, 10, 20);
    EXPECT_DOUBLE_EQ(engine.GetZoom(), 0.1);
    // Fitting a tiny box is not held by the floor.
    engine.ZoomToBox(Point(0, 0, 0), Point(0.01, 0.01, 0.01));
    EXPECT_LT(engine.GetZoom(), 0.1);
    EXPECT_GT(engine.GetZoom(), 0.0);
}

TEST_F(ViewEngine, ZoomByNothingKeepsTheMatrices)
{
    engine.SetupView();
    ASSERT_TRUE(engine.MatricesValid());
    // A step of zero must not cost a rebuild of the matrices; the smallest real step must mark
    // them as out of date.
    engine.Zoom(0);
    EXPECT_TRUE(engine.MatricesValid());
    EXPECT_DOUBLE_EQ(engine.GetZoom(), 3.0);
    engine.Zoom(1);
    EXPECT_FALSE(engine.MatricesValid());
}

TEST_F(ViewEngine, RotationRateDependsOnlyOnTheViewHeight)
{
    // The rate uses the pixels moved over the view height: 40 * 0.2431411 / 800 is about 0.01216,
    // and 300 times its arctangent gives 3.647. Neither width nor zoom enters.
    const double expected = 300.0 * std::atan(40.0 * 0.2431411 / 800.0);
    ASSERT_NEAR(expected, 3.647, 1e-3);
    struct Case {
        int width;
        int zoomSteps;
    };
    for (const Case c : {Case{800, 0}, Case{1600, 0}, Case{300, 50}, Case{1200, -150}}) {
        // Angles add up over calls, so each case gets a new engine that starts at zero.
        CGLEngine view;
        view.SetGLLayer(layer);
        view.SetDocumentSource([] { return nullptr; });
        view.Resize(c.width, 800);
        view.Zoom(c.zoomSteps);
        view.Rotate(40, 0);
        EXPECT_NEAR(view.GetCamera().spin, expected, 1e-6) << c.width << " " << c.zoomSteps;
        EXPECT_DOUBLE_EQ(view.GetCamera().tilt, 0.0);
        view.Rotate(0, 40);
        EXPECT_NEAR(view.GetCamera().tilt, expected, 1e-6);
    }
}

TEST_F(ViewEngine, PanningByPixelsMovesProjectedPointsByThosePixels)
{
    // With a turned and tilted view, a pan along the model's axes would miss; the shift has to
    // follow the screen's axes.
    engine.SetRotation(30.0, -50.0);
    const Point p(1.5, -2.0, 0.7);
    const Point before = ProjectPoint(p);
    engine.PanPixels(10, 0);
    Point after = ProjectPoint(p);
    EXPECT_NEAR(after.x - before.x, 10.0, 1e-3);
    EXPECT_NEAR(after.y - before.y, 0.0, 1e-3);
    // The second pan is measured from the point's place after the first, and a negative y moves it
    // down.
    engine.PanPixels(0, -7);
    const Point down = ProjectPoint(p);
    EXPECT_NEAR(down.y - after.y, -7.0, 1e-3);
}

TEST_F(ViewEngine, ZoomAtKeepsThePointUnderTheMouseWhenZoomingIn)
{
    const int x = 600, y = 150;
    // The model point under the mouse: window y counts from the bottom.
    engine.SetupView();
    Point under;
    ASSERT_TRUE(engine.ScreenPointOnPlane(x, y, Plane(Point(0, 0, 0), Point(0, 0, 1)), under));
    // The mouse is 200 pixels right of the centre. Zooming in by 1.1 about the centre would push
    // the point to 220, well outside the tolerance, so the pan has to make up for it.
    engine.ZoomAt(-10, x, y);
    const Point after = ProjectPoint(under);
    EXPECT_NEAR(after.x, x, 1.5);
    EXPECT_NEAR(600 - after.y, y, 1.5);
}

TEST_F(ViewEngine, TheRotationCentreIsTheStockCentre)
{
    // No document, and a job whose stock has no extent: the origin, 10 away.
    for (const bool withDoc : {false, true}) {
        doc = withDoc ? std::make_shared<CBrenvikDoc>() : nullptr;
        if (doc)
            doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox()));
        engine.SetupView();
        EXPECT_EQ(engine.WorldToEye(Point(0, 0, 0)), Point(0, 0, -10)) << withDoc;
        EXPECT_EQ(engine.GetCamera().eyeDistance, 10.0);
    }
    doc = std::make_shared<CBrenvikDoc>();
    ASSERT_TRUE(doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(100, 50, 10)))));
    engine.SetupView();
    // The stock's centre is (50, 25, 5). It lies on the eye's axis, and because the view turns
    // about it, the isometric view leaves both its place and its distance unchanged.
    EXPECT_EQ(engine.WorldToEye(Point(50, 25, 5)), Point(0, 0, -160));
    engine.SetIsoView();
    EXPECT_EQ(engine.WorldToEye(Point(50, 25, 5)), Point(0, 0, -160));
}

TEST_F(ViewEngine, TheDepthRangeAlwaysHoldsTheViewGrid)
{
    struct Case {
        double spin, tilt;
        int zoomSteps;
        BoundingBox content;
    };
    const Case cases[] = {
        {0, 0, 0, BoundingBox()},
        {45, -45, 0, BoundingBox(Point(-5, -5, 0), Point(5, 5, 2))},
        {10, -80, -300, BoundingBox(Point(500, 500, 300), Point(600, 600, 400))},
        {0, 180, 200, BoundingBox(Point(-1, -1, -50), Point(1, 1, -40))},
    };
    // The engine is shared by the cases, so rotation is set anew each time while zoom steps add to
    // those before.
    for (const Case& c : cases) {
        engine.SetRenderController(std::make_shared<BoxController>(c.content));
        engine.SetRotation(c.spin, c.tilt);
        engine.Zoom(c.zoomSteps);
        // The range is fitted after the rotation is set and before the matrices are built, so that
        // SetupView uses the planes of this view.
        engine.FitNearFar();
        engine.SetupView();
        const ViewCamera& cam = engine.GetCamera();
        EXPECT_LT(cam.nearPlane, cam.farPlane);
        std::vector<Point> corners;
        for (const double x : {-100.0, 100.0})
            for (const double y : {-100.0, 100.0})
                for (const double z : {-1.0, 1.0})
                    corners.emplace_back(x, y, z);
        // An invalid box is no content, and its corners would be meaningless as points to test.
        if (c.content.IsValid()) {
            corners.push_back(c.content.min);
            corners.push_back(c.content.max);
        }
        for (const Point& p : corners) {
            // The eye looks along negative z, so the sign is turned to get a distance that
            // compares with the planes.
            const double depth = -engine.WorldToEye(p).z;
            EXPECT_GE(depth, cam.nearPlane - 1e-3) << p << " spin " << c.spin;
            EXPECT_LE(depth, cam.farPlane + 1e-3) << p << " spin " << c.spin;
        }
    }
    engine.SetRenderController(nullptr);
}

TEST_F(ViewEngine, OnlyARealChangeOfTheViewIsReported)
{
    CountingHook hook;
    engine.SetUICallback(&hook);
    engine.SetupView();
    // The first setup always counts as a change, as nothing has been reported before it.
    ASSERT_EQ(hook.notices.size(), 1u);
    EXPECT_DOUBLE_EQ(hook.notices[0].scale, 1.0 / 3.0);
    engine.SetupView();
    engine.SetupView();
    EXPECT_EQ(hook.notices.size(), 1u);
    // Zoom alone keeps the directions but changes the scale.
    engine.Zoom(10);
    engine.SetupView();
    ASSERT_EQ(hook.notices.size(), 2u);
    EXPECT_DOUBLE_EQ(hook.notices[1].scale, 1.0 / 3.3);
    engine.Rotate(5, 0);
    engine.SetupView();
    EXPECT_EQ(hook.notices.size(), 3u);
    // The engine outlives this local hook, so the pointer is taken back before the test ends.
    engine.SetUICallback(nullptr);
}

TEST_F(ViewEngine, TheStateCacheSkipsRedundantSwitches)
{
    // After a reset the cache knows lighting and depth test to be on, so asking for either again
    // must send nothing. The counter is cleared because the reset makes calls of its own.
    engine.ResetState();
    layer.stateCalls = 0;
    engine.SetLighting(true);
    engine.SetDepthTest(true);
    EXPECT_EQ(layer.stateCalls, 0);
    engine.SetLighting(false);
    engine.SetLighting(false);
    EXPECT_EQ(layer.stateCalls, 1);
    engine.SetDepthTest(false);
    engine.SetDepthTest(false);
    EXPECT_EQ(layer.stateCalls, 2);
    // Switching back on sets everything the switch stands for.
    engine.SetDepthTest(true);
    // Switching the depth test off cost one call; switching it on costs three, taking the count
    // from 2 to 5.
    EXPECT_EQ(layer.stateCalls, 5);
}

// Without a reset the cache knows nothing about the current state, so even switching off must
// reach the layer once for each switch.
TEST_F(ViewEngine, AFreshCacheSetsBothSwitchesOnFirstUse)
{
    engine.SetLighting(false);
    engine.SetDepthTest(false);
    EXPECT_EQ(layer.stateCalls, 2);
}

TEST_F(ViewEngine, PointsOnAPlaneUnderTheMouse)
{
    engine.SetRotation(20.0, -30.0);
    engine.SetupView();
    const Plane ground(Point(0, 0, 2), Point(0, 0, 1));
    Point hit;
    ASSERT_TRUE(engine.ScreenPointOnPlane(250, 100, ground, hit));
    EXPECT_NEAR(hit.z, 2.0, 1e-4);
    // Projecting the hit back closes the circle: it must come out at the mouse position, with y
    // turned over.
    const Point back = ProjectPoint(hit);
    EXPECT_NEAR(back.x, 250.0, 1e-2);
    EXPECT_NEAR(600.0 - back.y, 100.0, 1e-2);

    // Seen from the top, a vertical plane holds the whole pick line (or
    // misses it); neither gives a point, and the output is left alone.
    engine.ResetView();
    engine.SetupView();
    const Point untouched(7, 7, 7);
    // The pick line through the window's middle runs straight down at x = 0. The first plane
    // contains it, and the second, at x = 50, is parallel to it.
    for (const Plane& edgeOn : {Plane(Point(0, 0, 0), Point(1, 0, 0)), Plane(Point(50, 0, 0), Point(1, 0, 0))}) {
        Point out = untouched;
        EXPECT_FALSE(engine.ScreenPointOnPlane(400, 300, edgeOn, out));
        EXPECT_TRUE(out.IsIdentical(untouched));
    }
}

TEST_F(ViewEngine, PickRaysRunIntoTheScreen)
{
    engine.SetupView();
    Point origin, direction;
    ASSERT_TRUE(engine.GetPickRay(Point(400, 300, 0), origin, direction));
    EXPECT_EQ(direction, Point(0, 0, -1));
    EXPECT_NEAR(origin.x, 0.0, 1e-4);
    EXPECT_NEAR(origin.y, 0.0, 1e-4);
    // This is the top right corner: at 100 pixels per unit, it lies 4 units right of the centre
    // and 3 above it, so y counts from the top here.
    ASSERT_TRUE(engine.GetPickRay(Point(800, 0, 0), origin, direction));
    EXPECT_NEAR(origin.x, 4.0, 1e-4);
    EXPECT_NEAR(origin.y, 3.0, 1e-4);
}

// The listener is a free function with no place for its own data, so the texts are collected at
// file level. The test clears them before use.
std::vector<std::string> failedChecks;
void RecordCheck(const char* text, const char*, int)
{
    failedChecks.emplace_back(text);
}

TEST_F(ViewEngine, AFrustumLineThatCannotBeFoundIsReported)
{
    engine.SetupView();
    Point nearPoint, farPoint;
    ASSERT_TRUE(engine.GetFrustumLine(400, 300, nearPoint, farPoint));
    EXPECT_NEAR(nearPoint.x, 0.0, 1e-4);
    EXPECT_NEAR(farPoint.y, 0.0, 1e-4);
    // Seen from the top the line runs downwards, so the near end is the higher one.
    EXPECT_GT(nearPoint.z, farPoint.z);

    // Zoomed out past what single precision holds, the planes meet nowhere.
    for (int i = 0; i < 8; ++i)
        engine.Zoom(INT_MAX);
    engine.SetupView();
    failedChecks.clear();
    // The earlier listener is put back right after the one call, so only that call's failure is
    // recorded.
    const InternalCheckListener previous = SetInternalCheckListener(RecordCheck);
    EXPECT_FALSE(engine.GetFrustumLine(400, 300, nearPoint, farPoint));
    SetInternalCheckListener(previous);
    EXPECT_EQ(failedChecks, std::vector<std::string>{"ret"});
}

TEST_F(ViewEngine, ACanvasWithoutAreaIsLeftAlone)
{
    CGLEngine view;
    view.SetGLLayer(layer);
    view.SetDocumentSource([] { return nullptr; });
    // Formulas that divide by the window's size would give infinity or NaN here. Each call has to
    // leave the camera as it was, and Draw must not build matrices.
    view.Resize(0, 0);
    view.Rotate(10, 10);
    view.PanPixels(5, 5);
    view.ZoomAt(10, 3, 3);
    view.Draw();
    EXPECT_EQ(view.GetCamera().spin, 0.0);
    EXPECT_TRUE(std::isfinite(view.GetCamera().pan.x));
    EXPECT_FALSE(view.MatricesValid());
}

} // namespace
