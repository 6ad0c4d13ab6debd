// The view draws in a real window under the virtual display with Mesa's
// software OpenGL, read back pixel by pixel. Every picture is checked twice:
// with buffer objects, and with their lookup failing, when meshes and lines
// draw from client-side arrays.

#include <gtest/gtest.h>

#include <thread>

#include <GL/glu.h>

#include "bv/platform/gl_procs.h"
#include "view/BufferObjects.h"
#include "view/GLColor.h"
#include "view/ProgramZeroMarker.h"
#include "view/Scene.h"
#include "view/Scene2.h"
#include "view/SceneShapes.h"
#include "view_test_canvas.h"

namespace {

// A clearly coloured pixel: the named channel well above the other two.
bool Dominant(const Rgb& c, char channel)
{
    // The other two channels depend on the one named: 'r' is compared with g and b, 'g' with r and
    // b, and any other letter counts as blue against r and g. White (1, 1, 1) fails because 1 is
    // not above 1.3.
    const double v = channel == 'r' ? c.r : channel == 'g' ? c.g : c.b;
    const double o1 = channel == 'r' ? c.g : c.r;
    const double o2 = channel == 'b' ? c.g : c.b;
    return v > 0.5 && v > o1 + 0.3 && v > o2 + 0.3;
}

std::string Describe(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The parameter is whether the lookup fails, not whether buffer objects exist: true runs a test on
// client-side arrays.
class ViewPixelsGui : public ::testing::TestWithParam<bool> {
protected:
    // GoogleTest builds the fixture's members before SetUp, so the canvas already exists when the
    // lookup is switched.
    void SetUp() override { bv::ForceGLProcLookupFailure(GetParam()); }
    // The switch is a setting outside the fixture, so it must go back or later tests in the same
    // process would run with the lookup failing.
    void TearDown() override { bv::ForceGLProcLookupFailure(false); }

    std::vector<CFace2> Cube(const Point& centre, double edge)
    {
        std::vector<CFace2> faces;
        AddCube(centre, edge, faces);
        return faces;
    }

    // Members are destroyed in reverse order, so the table goes while the canvas it was drawn on
    // still exists; keep the view declared first.
    ViewTestCanvas view{400, 300};
    scene2::object_table table;
};

TEST_P(ViewPixelsGui, ALitGoldMeshOnWhite)
{
    table.AddMesh(Cube(Point(0, 0, 0), 2.0), GLColor::Gold);
    bool buffers = false;
    // The probe loads inside the paint callback, where the drawing itself makes its OpenGL calls.
    ASSERT_TRUE(view.Paint([&] {
        bvGL::BufferObjectFunctions probe;
        buffers = probe.Load();
        table.Draw(view.Engine());
    }));
    // Shows that each run really takes the path it is named for; otherwise both could draw the
    // same way and still pass.
    EXPECT_EQ(buffers, !GetParam());
    EXPECT_TRUE(IsWhite(view.Pixel(5, 5)));
    // The cube reaches 1 unit from its centre, so 1.3 falls beside the top face and the 0.9
    // corners below fall just inside it.
    EXPECT_TRUE(IsWhite(view.PixelAt(Point(1.3, 1.3, 1))));
    for (const Point& p : {Point(0, 0, 1), Point(0.9, 0.9, 1), Point(-0.9, -0.9, 1)}) {
        const Rgb c = view.PixelAt(p);
        // Lighting scales the colour, so the order of gold's channels is checked instead of exact
        // values.
        EXPECT_TRUE(c.r > 0.6 && c.r > c.g && c.g > c.b && c.b < 0.4) << p << " " << Describe(c);
    }
}

TEST_P(ViewPixelsGui, SixUnitsFillTheHeightAtTheFirstZoom)
{
    std::vector<CFace2> quad;
    // Six units over 300 rows make 50 pixels a unit, so the quad should reach both the first row
    // and the last.
    AddQuad(Point(-0.5, -3, 0), Point(0.5, 3, 0), quad);
    table.AddMesh(quad, GLColor::Blue);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    const int x = view.Width() / 2;
    EXPECT_TRUE(Dominant(view.Pixel(x, 0), 'b')) << Describe(view.Pixel(x, 0));
    EXPECT_TRUE(Dominant(view.Pixel(x, view.Height() - 1), 'b'));
    // One unit wide: a sixth of the height, centred.
    const int halfWidth = view.Height() / 12;
    // With halfWidth 25 the right edge lies near x 225; looking at 228 and 222 leaves three pixels
    // for rounding on either side.
    EXPECT_TRUE(IsWhite(view.Pixel(x + halfWidth + 3, view.Height() / 2)));
    EXPECT_TRUE(Dominant(view.Pixel(x + halfWidth - 3, view.Height() / 2), 'b'));
}

TEST_P(ViewPixelsGui, TheTranslucentPlateTintsTheWhiteGrey)
{
    std::vector<CFace2> plate;
    AddQuad(Point(-2, -2, 0), Point(2, 2, 0), plate);
    table.AddMesh(plate, GLColor(0.29f, 0.29f, 0.29f, 0.35f));
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    const Rgb c = view.PixelAt(Point(0, 0, 0));
    // Unlit, the blend is 0.29 * 0.35 + 1 * 0.65, about 0.75. The wide bounds leave room for
    // lighting, yet bare white at 1 and an opaque 0.29 both fall outside them.
    EXPECT_GT(c.r, 0.45) << Describe(c);
    EXPECT_LT(c.r, 0.93) << Describe(c);
    EXPECT_NEAR(c.r, c.g, 0.02);
    EXPECT_NEAR(c.g, c.b, 0.02);
    EXPECT_TRUE(IsWhite(view.PixelAt(Point(2.5, 0, 0))));
}

TEST_P(ViewPixelsGui, TranslucentObjectsDrawAfterEveryOpaqueOne)
{
    const std::vector<CFace2> cube = Cube(Point(0, 0, 0), 2.0);
    table.AddMesh(cube, GLColor::Gold);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    // The untinted gold, taken at the same point and under the same light, is what the layered
    // picture is measured against.
    const Rgb bare = view.PixelAt(Point(0, 0, 1));

    // The plate over the cube comes first in id order, yet tints the cube
    // instead of being painted over.
    scene2::object_table layered;
    std::vector<CFace2> plate;
    AddQuad(Point(-2, -2, 1.5), Point(2, 2, 1.5), plate);
    layered.AddMesh(plate, GLColor(0.29f, 0.29f, 0.29f, 0.35f));
    layered.AddMesh(cube, GLColor::Gold);
    ASSERT_TRUE(view.Paint([&] { layered.Draw(view.Engine()); }));
    const Rgb tinted = view.PixelAt(Point(0, 0, 1));
    // Grey mixed into gold lowers red and raises blue, so both shifts are asked for; a pixel that
    // was only darker would fail the second.
    EXPECT_LT(tinted.r, bare.r - 0.04) << Describe(bare) << " " << Describe(tinted);
    EXPECT_GT(tinted.b, bare.b + 0.04) << Describe(bare) << " " << Describe(tinted);
}

TEST_P(ViewPixelsGui, AHighlightWithoutDepthTestShowsThroughTheModel)
{
    bv::scene& scene = bv::scene::Get();
    bv::scene_handle model = scene.AddFaces(Cube(Point(0, 0, 0), 2.0), GLColor::Gold);
    // Both lines run under the cube's top face, across and beyond it.
    bv::scene_handle over = scene.AddPolyline(CPolylinef(Pointf(-2, 0.5f, -0.5f), Pointf(2, 0.5f, -0.5f)), GLColor::Red);
    over->SetDepthTest(false);
    bv::scene_handle under =
        scene.AddPolyline(CPolylinef(Pointf(-2, -0.5f, -0.5f), Pointf(2, -0.5f, -0.5f)), GLColor::Green);
    ASSERT_TRUE(view.Paint([&] {
        // Three pixels of width let a look at the projected point hit the line despite rounding;
        // the width is put back because it is context state that outlasts this drawing.
        glLineWidth(3.0f);
        scene.Draw(view.Engine());
        glLineWidth(1.0f);
    }));
    // OpenGL passes every depth test when there is no depth buffer, and the green line could then
    // not be hidden.
    EXPECT_GE(view.DepthBits(), 16);
    EXPECT_TRUE(Dominant(view.PixelAt(Point(0, 0.5, -0.5)), 'r')) << Describe(view.PixelAt(Point(0, 0.5, -0.5)));
    const Rgb hidden = view.PixelAt(Point(0, -0.5, -0.5));
    EXPECT_FALSE(Dominant(hidden, 'g')) << Describe(hidden);
    EXPECT_TRUE(hidden.r > 0.6 && hidden.b < 0.4) << Describe(hidden);
    // The cube ends at x 1, so at 1.6 the same green line is in the open: it was drawn, and only
    // the cube hid it.
    EXPECT_TRUE(Dominant(view.PixelAt(Point(1.6, -0.5, -0.5)), 'g'));
}

TEST_P(ViewPixelsGui, ProgramZeroArrowsAtTheirProjectedTips)
{
    std::vector<std::uint32_t> ids;
    AddProgramZeroMarkerFull(table, ProgramZero::FromOrigin(Point(0, 0, 0)), ids);
    // Seen from straight above, the Z arrow would point at the viewer. The first zoom also shows
    // just six units of height, too few for arrows reaching past 18.5, hence the many zoom steps.
    view.Engine().SetIsoView();
    for (int i = 0; i < 231; ++i)
        view.Engine().Zoom(1);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    // Inside each head, short of its point.
    EXPECT_TRUE(Dominant(view.PixelAt(Point(18.5, 0, 0)), 'r')) << Describe(view.PixelAt(Point(18.5, 0, 0)));
    EXPECT_TRUE(Dominant(view.PixelAt(Point(0, 18.5, 0)), 'g')) << Describe(view.PixelAt(Point(0, 18.5, 0)));
    EXPECT_TRUE(Dominant(view.PixelAt(Point(0, 0, 18.5)), 'b')) << Describe(view.PixelAt(Point(0, 0, 18.5)));
    EXPECT_TRUE(IsWhite(view.PixelAt(Point(10, -10, 0))));
}

INSTANTIATE_TEST_SUITE_P(BufferObjects, ViewPixelsGui, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // These become the test name's ending, as in
                             // BufferObjects/ViewPixelsGui.ALitGoldMeshOnWhite/Found.
                             return info.param ? "LookupFails" : "Found";
                         });

TEST(ViewEngineGui, ProjectionMatchesTheContextsOwn)
{
    ViewTestCanvas view(320, 240);
    // A turn about two axes and an uneven pan keep a swapped axis or a wrong sign from cancelling
    // out.
    view.Engine().SetRotation(30, -60);
    view.Engine().PanPixels(13, -4);
    double modelView[16], projection[16];
    GLint viewport[4];
    ASSERT_TRUE(view.Paint([&] {
        // The matrices are copied during the paint, while the engine's own are loaded; gluProject
        // later works from the copies alone.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }));
    for (const Point& p : {Point(0, 0, 0), Point(1, -2, 3), Point(-40, 25, 7)}) {
        double x, y, z;
        ASSERT_EQ(gluProject(p.x, p.y, p.z, modelView, projection, viewport, &x, &y, &z), GL_TRUE);
        const Pointf mine = view.Engine().Project(Pointf(p));
        EXPECT_NEAR(mine.x, x, 1e-3) << p;
        EXPECT_NEAR(mine.y, y, 1e-3) << p;
        // Depth runs from 0 to 1 while x and y are in pixels, so it gets the tighter tolerance.
        EXPECT_NEAR(mine.z, z, 1e-5) << p;
    }
}

TEST(SceneGui, ObjectsUploadAtTheirFirstDrawAndWorkersOnlyQueueDeletes)
{
    ViewTestCanvas view(200, 150);
    scene2::object_table table;
    std::vector<CFace2> cube;
    AddCube(Point(), 1.0, cube);
    std::uint32_t drawn = table.AddMesh(cube, GLColor::Gold);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    std::uint32_t drawnLater = table.AddMesh(cube, GLColor::Gold);
    std::uint32_t line = table.AddPolyline(CPolylinef(Pointf(0, 0, 0), Pointf(1, 1, 1)), GLColor::Red);
    // This second draw gives the line its buffers; without it, removing the line would queue
    // nothing and the count below would be 1, not 2.
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));

    // Off the drawing thread nothing touches OpenGL: the drawn objects'
    // buffers wait for the next draw, and an object never drawn has none.
    std::thread worker([&] {
        std::uint32_t fresh = table.AddMesh(cube, GLColor::Gold);
        table.Remove(fresh);
        std::vector<std::uint32_t> ids{drawn, line};
        table.RemoveAll(ids);
    });
    worker.join();
    EXPECT_EQ(table.PendingDeletes(), 2u);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    EXPECT_EQ(table.PendingDeletes(), 0u);
    // Four objects were added and three removed by the worker, which leaves drawnLater.
    EXPECT_EQ(table.Count(), 1u);
    // On the drawing thread removal deletes at once.
    EXPECT_TRUE(table.Remove(drawnLater));
    EXPECT_EQ(table.PendingDeletes(), 0u);

    std::thread clearer([&] { table.Clear(); });
    clearer.join();
    EXPECT_EQ(table.Count(), 0u);
}

TEST(SceneGui, AReleasedHandleLeavesAtTheNextDraw)
{
    ViewTestCanvas view(200, 150);
    bv::scene& scene = bv::scene::Get();
    const std::size_t before = scene.EntryCount();
    bv::scene_handle keep = scene.AddFaces(std::vector<CFace2>{}, GLColor::Gold);
    bv::scene_handle drop = scene.AddPolyline(CPolylinef(Pointf(-1, 0, 0), Pointf(1, 0, 0)), GLColor::Red);
    drop.reset();
    // Letting go of the handle does not shrink the scene by itself: the entry is still counted
    // until a draw drops it.
    EXPECT_EQ(scene.EntryCount(), before + 2);
    ASSERT_TRUE(view.Paint([&] { scene.Draw(view.Engine()); }));
    EXPECT_EQ(scene.EntryCount(), before + 1);
    // The released line would have crossed this centre pixel, and the kept object has no faces to
    // cover it, so white means the line was dropped before drawing.
    EXPECT_TRUE(IsWhite(view.Pixel(100, 75)));
}

} // namespace
