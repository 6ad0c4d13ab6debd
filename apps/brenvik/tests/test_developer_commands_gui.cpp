// The developer commands for real: run by name, their display objects drawn
// in a real window under the virtual display and read back pixel by pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <GL/gl.h>

#include "camlib/cl_cutter.h"
#include "commands/CMDShowCLNet.h"
#include "developer_command_fixture.h"
#include "view/Scene.h"
#include "view/Scene2.h"
#include "view_test_canvas.h"

namespace {

// Some pixel within one of the point's projection is clearly of the channel.
bool ColouredNear(ViewTestCanvas& view, const Point& p, char channel)
{
    const Pointf w = view.Engine().Project(Pointf(p));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const Rgb c = view.Pixel(static_cast<int>(w.x) + dx, static_cast<int>(w.y) + dy);
            const double v = channel == 'r' ? c.r : c.g;
            const double o = channel == 'r' ? c.g : c.r;
            if (v > 0.5 && v > o + 0.3 && v > c.b + 0.3)
                return true;
        }
    return false;
}

class DeveloperCommandsGui : public DeveloperCommandDoc {
protected:
    // Frames the box, then paints once with draw.
    void PaintFramed(const Point& lo, const Point& hi, const std::function<void()>& draw)
    {
        ASSERT_TRUE(view.Paint([&] {
            view.Engine().ZoomToBox(lo, hi);
            view.Engine().CentreOn((lo + hi) / 2.0);
        }));
        ASSERT_TRUE(view.Paint([&] {
            glLineWidth(3.0f);
            draw();
            glLineWidth(1.0f);
        }));
    }

    ViewTestCanvas view{400, 400};
};

TEST_F(DeveloperCommandsGui, TheNetsFibresDrawGreen)
{
    LoadCubeInStock();
    ASSERT_TRUE(RunCommandJson("show_clnet"));
    auto* command = dynamic_cast<CCMDShowCLNet*>(FindCommand("show_clnet"));
    ASSERT_NE(command, nullptr);
    EXPECT_GT(command->GetFibreHandles().size(), 20u);
    EXPECT_EQ(command->GetBendHandles().size(), 1u);

    PaintFramed(Point(-1, -1, 0), Point(7, 7, 3), [this] { bv::scene::Get().Draw(view.Engine()); });
    // The X fibres run at the stock's front plus whole spacings; over the
    // middle the flat cutter rests on the cube's top.
    const bv::cl_cutter cutter(3.175, 3.175, 0, 25.4, 3.175, 0);
    const double spacing = cutter.RadiusAtHeight(0.0254) / std::sqrt(2.0);
    const Point onFibre(3.0, 5 * spacing, 2.0);
    EXPECT_TRUE(ColouredNear(view, onFibre, 'g')) << "a green fibre at " << onFibre;
    const Point between(3.0, 5.5 * spacing, 2.0);
    EXPECT_FALSE(ColouredNear(view, between, 'g')) << "nothing between two fibres at " << between;
}

TEST_F(DeveloperCommandsGui, TestDrawsRedSquaresEachRun)
{
    scene2::object_table& table = scene2::object_table::Get();
    const std::uint32_t before = table.Count();
    ASSERT_TRUE(RunCommandJson("Test"));
    ASSERT_TRUE(RunCommandJson("Test"));
    EXPECT_EQ(table.Count(), before + 2);

    PaintFramed(Point(-20, -20, 0), Point(120, 120, 70), [this, &table] { table.Draw(view.Engine()); });
    EXPECT_TRUE(ColouredNear(view, Point(100, 0, 70), 'r')) << "the top square's corner";
    EXPECT_TRUE(ColouredNear(view, Point(0, 0, 70), 'r')) << "its first corner";
    EXPECT_TRUE(ColouredNear(view, Point(50, 100, 70), 'r')) << "the middle of its back edge";
    EXPECT_FALSE(ColouredNear(view, Point(0, 50, 70), 'r')) << "the first corner is not repeated: the left side is open";
    EXPECT_FALSE(ColouredNear(view, Point(50, 50, 70), 'r')) << "the squares are outlines";
}

}  // namespace
