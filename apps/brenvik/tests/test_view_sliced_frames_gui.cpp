// A large model's frame drawn a slice at a time: the program's events run
// between the slices, the screen shows only whole frames, the frame shown is
// the one drawn in one go, and what changes while the slices are drawn is in
// the frame shown.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "MeshFixtures.h"
#include "app_test_support.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "camlib/Stock.h"
#include "view/RenderController.h"
#include "view/Renderers.h"
#include "view/Scene2.h"
#include "view_canvas_harness.h"
#include "view_model_fixtures.h"

namespace {

// Runs the event loop, as the program waits for the user, until `done`
// holds; false when it never did (a hung test).
bool WaitForSlicedFrame(const std::function<bool()>& done)
{
    wxGUIEventLoop loop;
    wxTimer look;
    bool held = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        held = done();
        if (held || std::chrono::steady_clock::now() > limit)
            loop.Exit();
    });
    look.Start(5);
    loop.Run();
    look.Stop();
    return held;
}

// Pixels that differ between two frames of the same size.
std::size_t DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 3;
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing;
}

// Slices of this many triangles: the model needs a handful, and the second
// slice runs over the end of the mesh's first buffer object.
constexpr std::size_t kTestSlice = 60000;

class ViewSlicedFramesGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        h = std::make_unique<CanvasHarness>(400, 300);
        ASSERT_TRUE(h->doc.GetJob()->SetStock(
            std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(80, 80, 10)))));
        h->controller->SetSliceSize(kTestSlice);
        h->doc.SetGeometry(Model());
        h->view->ZoomAll();
        ASSERT_TRUE(WaitForSlicedFrame([&] { return !h->view->HasFrameWaiting(); }));
    }
    // A wavy part of some 260 000 triangles, more than one buffer object
    // holds, and a square with its edge after it: the slices cross from
    // buffer to buffer and from object to object, and the translucent plate
    // comes last.
    static std::shared_ptr<CPolygonModel2> Model()
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(std::make_shared<bvPolygonObject>(kPolygonPart, WavyMesh(360)));
        model->AddObject(SquareObject(10, 10, 30, 30, 9, true, 0.5));
        return model;
    }
    // A relief of some 320 000 triangles, two buffer objects' worth, over the stock.
    static std::shared_ptr<bvReliefModel> Relief()
    {
        constexpr int kSide = 400;
        std::vector<unsigned char> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double wave = std::sin(x * 0.04) * std::cos(y * 0.03);
                const auto grey = static_cast<unsigned char>(127.5 + 127.0 * wave);
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<std::size_t>(y) * kSide + x) * 3 + c] = grey;
            }
        auto relief = std::make_shared<bvReliefModel>();
        relief->SetImage(ReliefImage(kSide, kSide, std::move(rgb)), 0.2, 4.0, false, nullptr);
        return relief;
    }
    void TearDown() override
    {
        h.reset();
        AppTest::TearDown();
    }

    // Begins a frame as the program's own repaint does; the first slice is
    // drawn before it returns.
    void BeginFrame()
    {
        h->view->RequestRedraw();
        h->view->RefreshNow();
    }

    // The frame drawn in one go of the view as it stands.
    std::vector<unsigned char> FrameInOneGo()
    {
        h->controller->SetSliceSize(0);
        const int frames = h->view->GetFrameCount();
        EXPECT_TRUE(h->Paint());
        EXPECT_EQ(h->view->GetFrameCount(), frames + 1);
        EXPECT_FALSE(h->view->IsFrameInProgress()) << "a frame drawn in one go was left in progress";
        h->controller->SetSliceSize(kTestSlice);
        return h->pixels;
    }

    // The view's model mesh, the first of the model's objects.
    scene2::object_info ModelMesh()
    {
        scene2::object_info info;
        const std::vector<std::uint32_t> ids = bvView::GetModelIds();
        EXPECT_FALSE(ids.empty());
        if (!ids.empty())
            EXPECT_TRUE(scene2::object_table::Get().GetInfo(ids.front(), info));
        return info;
    }

    // The frame drawn in one go of the model as it stands, its vertex data
    // made whole ahead, as an open makes it.
    std::vector<unsigned char> FrameOfDataMadeWhole()
    {
        const std::shared_ptr<CGeometry> geometry = h->doc.GetGeometry();
        // A change of nothing: the view takes the model again, as offered.
        geometry->Changed();
        bv::progress progress;
        bvView::OfferPreparedModel(bvView::PrepareModel(geometry, progress));
        // Built now, with the view's context current, to see the offer taken.
        EXPECT_TRUE(h->view->MakeCurrent());
        bvView::DrawModel(geometry);
        const scene2::object_info mesh = ModelMesh();
        EXPECT_EQ(mesh.facesMade, mesh.triangles) << "the data offered was not taken";
        return FrameInOneGo();
    }

    std::unique_ptr<CanvasHarness> h;
};

TEST_F(ViewSlicedFramesGui, EventsRunBetweenTheSlicesAndTheFrameShownIsTheOneDrawnInOneGo)
{
    // A model just opened: its buffer objects are filled by the slices that
    // first draw them.
    h->doc.SetGeometry(Model());
    const int frames = h->view->GetFrameCount();
    const int slices = h->slices;
    BeginFrame();
    ASSERT_TRUE(h->view->IsFrameInProgress()) << "the large model was drawn in one go";
    EXPECT_EQ(h->view->GetFrameCount(), frames) << "a frame shown before it was whole";

    // A queued call and a timer, both after the frame began.
    struct Seen {
        bool ran = false;
        bool midFrame = false;
        int framesShown = -1;
    } call, tick;
    const auto record = [&](Seen& seen) {
        seen.ran = true;
        seen.midFrame = h->view->IsFrameInProgress();
        seen.framesShown = h->view->GetFrameCount();
    };
    wxTheApp->CallAfter([&] { record(call); });
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { record(tick); });
    timer.StartOnce(1);

    ASSERT_TRUE(WaitForSlicedFrame([&] { return !h->view->HasFrameWaiting(); }));
    const std::vector<unsigned char> sliced = h->pixels;
    EXPECT_EQ(h->view->GetFrameCount(), frames + 1) << "one frame asked for, one shown";
    std::printf("the frame took %d slices\n", h->slices - slices);
    EXPECT_GE(h->slices - slices, 4);
    for (const Seen* seen : {&call, &tick}) {
        EXPECT_TRUE(seen->ran);
        EXPECT_TRUE(seen->midFrame) << (seen == &call ? "the queued call" : "the timer") << " waited for the frame";
        EXPECT_EQ(seen->framesShown, frames);
    }

    const std::vector<unsigned char> whole = FrameInOneGo();
    ASSERT_FALSE(whole.empty());
    // The part is in the picture: the comparison is of something drawn.
    EXPECT_FALSE(IsWhite(h->PixelAt(Point(36, 36, 5))));
    EXPECT_EQ(DifferingPixels(sliced, whole), 0u) << "the frame drawn in slices differs from the one drawn in one go";
}

// A model changed in place (scaled, moved, turned) comes with no vertex data
// made ahead: a slice makes a part of it as it first reaches that part,
// events run between, and the frame shown is the one drawn in one go of the
// data made whole. A second change while the parts are made is drawn too.
TEST_F(ViewSlicedFramesGui, AModelChangedInPlaceIsMadeAPartAtATimeAsTheSlicesReachIt)
{
    const struct {
        const char* name;
        std::function<std::shared_ptr<CGeometry>()> model;
        std::function<void(CGeometry&)> change;
    } cases[] = {
        {"a part scaled", Model, [](CGeometry& g) { g.ScaleAndNotify(1.2, 0.9, 1.1); }},
        {"a part moved", Model, [](CGeometry& g) { g.TranslateAndNotify(Point(-6, 4, 1)); }},
        {"a part turned", Model, [](CGeometry& g) { g.RotateZAndNotify(Point(36, 36, 5), 25); }},
        {"a relief scaled", Relief, [](CGeometry& g) { g.ScaleAndNotify(1.0, 1.0, 1.8); }},
        {"a relief moved", Relief, [](CGeometry& g) { g.TranslateAndNotify(Point(5, -4, 2)); }},
    };
    constexpr std::size_t kPartFaces = scene2::kMeshBufferFloats / 18;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<CGeometry> geometry = c.model();
        h->doc.SetGeometry(geometry);
        const std::vector<unsigned char> before = FrameInOneGo();
        ASSERT_GT(ModelMesh().triangles, kPartFaces) << "the model fits one part";

        c.change(*geometry);
        const int frames = h->view->GetFrameCount();
        BeginFrame();
        ASSERT_TRUE(h->view->IsFrameInProgress());
        const scene2::object_info begun = ModelMesh();
        EXPECT_LE(begun.facesMade, kPartFaces) << "the first slice made more than the part it drew";

        struct {
            bool ran = false;
            bool midFrame = false;
            std::size_t facesMade = 0;
        } call;
        wxTheApp->CallAfter([&] {
            call.ran = true;
            call.midFrame = h->view->IsFrameInProgress();
            call.facesMade = ModelMesh().facesMade;
            c.change(*geometry);
        });
        ASSERT_TRUE(WaitForSlicedFrame([&] { return call.ran && !h->view->HasFrameWaiting(); }));
        const std::vector<unsigned char> shown = h->pixels;
        EXPECT_TRUE(call.midFrame) << "the queued call waited for the frame";
        EXPECT_LT(call.facesMade, begun.triangles) << "all made before the queued call ran";
        EXPECT_EQ(h->view->GetFrameCount(), frames + 1);
        EXPECT_EQ(ModelMesh().facesMade, ModelMesh().triangles);

        const std::vector<unsigned char> whole = FrameOfDataMadeWhole();
        EXPECT_GT(DifferingPixels(before, whole), 100u) << "the change shows nothing";
        EXPECT_EQ(DifferingPixels(shown, whole), 0u) << "the frame shown differs from the data made whole";
    }
}

TEST_F(ViewSlicedFramesGui, AChangeWhileTheSlicesAreDrawnIsInTheFrameShown)
{
    const struct {
        const char* name;
        std::function<void(CanvasHarness&)> change;
    } changes[] = {
        {"a turn by the arrow key", [](CanvasHarness& c) { c.Key(wxEVT_KEY_DOWN, WXK_LEFT); }},
        {"a turn by dragging", [](CanvasHarness& c) {
             c.Mouse(wxEVT_LEFT_DOWN, 200, 150);
             c.Mouse(wxEVT_MOTION, 230, 140, {.left = true});
             c.Mouse(wxEVT_LEFT_UP, 230, 140);
         }},
        {"a zoom by the wheel", [](CanvasHarness& c) { c.Wheel(150, 120, 240); }},
        {"a new stock", [](CanvasHarness& c) {
             c.doc.GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(-10, -10, 0), Point(60, 60, 20))));
         }},
        {"the model hidden", [](CanvasHarness& c) { c.doc.SetGeometry(std::make_shared<CPolygonModel2>()); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const std::vector<unsigned char> before = FrameInOneGo();
        const int frames = h->view->GetFrameCount();
        BeginFrame();
        ASSERT_TRUE(h->view->IsFrameInProgress());
        // The change comes as an event between two slices.
        bool changed = false;
        wxTheApp->CallAfter([&] {
            EXPECT_TRUE(h->view->IsFrameInProgress());
            change.change(*h);
            changed = true;
        });
        ASSERT_TRUE(WaitForSlicedFrame([&] { return changed && !h->view->HasFrameWaiting(); }));
        const std::vector<unsigned char> shown = h->pixels;
        EXPECT_EQ(h->view->GetFrameCount(), frames + 1) << "the frame begun before the change was shown";
        const std::vector<unsigned char> after = FrameInOneGo();
        EXPECT_GT(DifferingPixels(before, after), 100u) << "the change shows nothing";
        EXPECT_EQ(DifferingPixels(shown, after), 0u) << "the frame shown is not of the view as it is now";
        // The next change starts from the model in view.
        if (change.name == changes[4].name)
            break;
    }
}

TEST_F(ViewSlicedFramesGui, AViewChangingAtEveryTurnStillShowsFrames)
{
    // A user dragging without pause, or a simulation moving its tool: every
    // turn of the event loop changes what the frame in progress shows.
    std::uint32_t marker = scene2::kNoObject;
    const struct {
        const char* name;
        std::function<void()> change;
    } changers[] = {
        {"the view turned", [&] { h->Key(wxEVT_KEY_DOWN, WXK_RIGHT); }},
        {"a marker moved", [&] {
             scene2::object_table::Get().Remove(marker);
             marker = scene2::object_table::Get().AddPolyline(SquareOutline(0, 0, 5 + (marker & 7), 5, 10),
                                                             GLColor::Red);
         }},
    };
    for (const auto& changer : changers) {
        SCOPED_TRACE(changer.name);
        const int frames = h->view->GetFrameCount();
        wxTimer changing;
        int changes = 0;
        changing.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            changer.change();
            ++changes;
        });
        changing.Start(1);
        BeginFrame();
        const bool shown = WaitForSlicedFrame([&] { return h->view->GetFrameCount() >= frames + 2; });
        changing.Stop();
        EXPECT_TRUE(shown) << "no frame shown while the view kept changing, " << changes << " changes";
        EXPECT_GT(changes, 2);
        // Once the changes stop, the view as it stands is drawn.
        ASSERT_TRUE(WaitForSlicedFrame([&] { return !h->view->HasFrameWaiting(); }));
        const std::vector<unsigned char> last = h->pixels;
        EXPECT_EQ(DifferingPixels(last, FrameInOneGo()), 0u);
    }
    scene2::object_table::Get().Remove(marker);
}

// Changed at every turn of the event loop, past the restarts a frame is
// begun again for, the view goes on drawing a slice at a time: a frame drawn
// whole would hold a large model's program for a second. What is added while
// it goes on waits for the next frame, or a path sent again at every turn,
// longer than a slice, would keep the frame from ever ending.
TEST_F(ViewSlicedFramesGui, AViewChangingAtEveryTurnIsNeverDrawnWholeBetweenTwoEvents)
{
    CPolylinef longPath;
    for (int k = 0; k < 200000; ++k)
        longPath.Add(Point((k % 400) * 0.2, (k / 400) * 0.15, 3.0));
    // The path's copy takes milliseconds: sent more often, it would leave
    // the program no idle turn to draw a slice in.
    const struct {
        const char* name;
        std::function<CPolylinef(int)> line;
        int everyMs;
    } changers[] = {
        {"a marker moved", [](int changes) { return SquareOutline(0, 0, 5 + (changes & 7), 5, 10); }, 1},
        {"a long path sent again", [&](int) { return longPath; }, 8},
    };
    for (const auto& changer : changers) {
        SCOPED_TRACE(changer.name);
        std::uint32_t marker = scene2::kNoObject;
        const int frames = h->view->GetFrameCount();
        wxTimer changing;
        const int slicesAtStart = h->slices;
        int changes = 0;
        // The next change comes no sooner than twice what this one took: on
        // a slow build a change can take longer than its interval, and
        // changes back to back would leave no turn to draw in at all.
        changing.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const auto start = std::chrono::steady_clock::now();
            scene2::object_table::Get().Remove(marker);
            marker = scene2::object_table::Get().AddPolyline(changer.line(changes), GLColor::Red);
            ++changes;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            changing.StartOnce(std::max(changer.everyMs, 2 * static_cast<int>(took.count())));
        });
        // An event due at every turn: the slices drawn between two of its
        // ticks are what the program drew without answering.
        wxTimer turns;
        int slicesAtLastTurn = h->slices, mostSlicesBetween = 0;
        turns.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            mostSlicesBetween = std::max(mostSlicesBetween, h->slices - slicesAtLastTurn);
            slicesAtLastTurn = h->slices;
        });
        turns.Start(1);
        changing.StartOnce(changer.everyMs);
        h->view->RequestRedraw();
        h->view->RefreshNow();
        // Two frames shown, and changes going on past them: changes spaced
        // by a slow build's copies can let the frames end after two.
        const bool shown =
            WaitForSlicedFrame([&] { return h->view->GetFrameCount() >= frames + 2 && changes > 2; });
        changing.Stop();
        turns.Stop();
        scene2::object_table::Get().Remove(marker);
        EXPECT_TRUE(shown) << "no frame shown while the view kept changing, " << changes << " changes, "
                           << h->slices - slicesAtStart << " slices";
        EXPECT_GT(changes, 2);
        // The frame's first slice and the next: more is a frame drawn in one go.
        EXPECT_LE(mostSlicesBetween, 2) << "slices drawn with no event between";
        ASSERT_TRUE(WaitForSlicedFrame([&] { return !h->view->HasFrameWaiting(); }));
    }
}

// A toolpath, some of it out of sight, a few drawn as strips of every
// length from none up: drawn a slice at a time (each slice ending anywhere in
// a polyline, at its first point or its last), every segment is drawn once
// and the frame shown is the one drawn in one go; the events run between.
TEST_F(ViewSlicedFramesGui, APolylineSetIsDrawnASliceAtATimeAsItIsInOneGo)
{
    h->doc.SetGeometry(std::make_shared<CPolygonModel2>());
    std::vector<std::uint32_t> ids;
    // A zigzag of 240 000 points over the stock, rising as it goes.
    CPolylinef zigzag;
    for (int k = 0; k < 240000; ++k) {
        const int row = k / 600, col = k % 600;
        const double x = (row % 2 == 0 ? col : 599 - col) * (80.0 / 600);
        zigzag.Add(Point(x, row * 0.2, 2.0 + k * 1e-5));
    }
    ids.push_back(scene2::object_table::Get().AddPolyline(zigzag, GLColor::Blue));
    // Strips of 0 to 40 points, from a seeded generator, in several colours.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (const GLColor colour : {GLColor::Red, GLColor::Magenta}) {
        std::vector<CPolylinef> strips;
        for (int i = 0; i < 60; ++i) {
            CPolylinef strip;
            const std::uint32_t points = next(41);
            for (std::uint32_t k = 0; k < points; ++k)
                strip.Add(Point(next(800) * 0.1, next(800) * 0.1, 3.0 + next(50) * 0.1));
            strips.push_back(std::move(strip));
        }
        ids.push_back(scene2::object_table::Get().AddPolylines(strips, colour));
    }
    struct RemovedAtTheEnd {
        std::vector<std::uint32_t>& ids;
        ~RemovedAtTheEnd() { scene2::object_table::Get().RemoveAll(ids); }
    } removed{ids};
    for (const std::uint32_t id : ids)
        scene2::object_table::Get().SetVisible(id, false);
    const std::vector<unsigned char> without = FrameInOneGo();
    scene2::object_table::Get().SetVisible(ids[2], true);

    // The smallest slices over fewer points: the zigzag would take hundreds
    // of thousands.
    const struct {
        std::size_t slice;
        bool zigzag, red;
    } cases[] = {{kTestSlice, true, true}, {997, true, true}, {40, false, true}, {2, false, false}, {1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slice);
        scene2::object_table::Get().SetVisible(ids[0], c.zigzag);
        scene2::object_table::Get().SetVisible(ids[1], c.red);
        const std::vector<unsigned char> reference = FrameInOneGo();
        EXPECT_GT(DifferingPixels(without, reference), 100u) << "the toolpath is not in the picture";
        h->controller->SetSliceSize(c.slice);
        const int frames = h->view->GetFrameCount();
        const int slices = h->slices;
        h->view->RequestRedraw();
        h->view->RefreshNow();
        ASSERT_TRUE(h->view->IsFrameInProgress()) << "the toolpath was drawn in one slice";
        bool midFrame = false;
        wxTheApp->CallAfter([&] { midFrame = h->view->IsFrameInProgress(); });
        ASSERT_TRUE(WaitForSlicedFrame([&] { return !h->view->HasFrameWaiting(); }));
        EXPECT_TRUE(midFrame) << "the queued call waited for the frame";
        EXPECT_EQ(h->view->GetFrameCount(), frames + 1);
        EXPECT_GE(h->slices - slices, 3);
        EXPECT_EQ(DifferingPixels(h->pixels, reference), 0u)
            << "the toolpath drawn in slices differs from the one drawn in one go";
        h->controller->SetSliceSize(kTestSlice);
    }
}

TEST_F(ViewSlicedFramesGui, ASmallSceneIsDrawnInOneGo)
{
    h->doc.SetGeometry(std::make_shared<CPolygonModel2>());
    h->controller->SetSliceSize(CRenderStandard::kSliceTriangles);
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(std::make_shared<bvPolygonObject>(kPolygonPart, WavyMesh(200)));
    h->doc.SetGeometry(model);
    const int frames = h->view->GetFrameCount();
    BeginFrame();
    EXPECT_FALSE(h->view->IsFrameInProgress());
    EXPECT_EQ(h->view->GetFrameCount(), frames + 1);
}

}  // namespace
