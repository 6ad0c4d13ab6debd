// A part is shaded by the way its faces turn, whatever normals its file
// stores for them: read back from the real window's 3-D view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "ui_actions.h"
#include "view/GLView.h"
#include "window_pixels.h"

namespace {

enum class Stored { Outwards, Inwards, Zero };

// One shell as ASCII facets, moved by (dx, dy, dz), each facet stating the
// given kind of normal.
std::string ShellFacets(float sx, float sy, float sz, float dx, float dy, float dz, Stored stored)
{
    std::string text;
    for (const StlRecord& r : BoxRecords(sx, sy, sz)) {
        Point p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = Point(r.v[k][0] + dx, r.v[k][1] + dy, r.v[k][2] + dz);
        Point n = (p[1] - p[0]).Cross(p[2] - p[0]);
        n.Normalize();
        if (stored == Stored::Inwards)
            n = n * -1.0;
        else if (stored == Stored::Zero)
            n = Point();
        const auto at = [](const Point& q) { return fmt::format("{} {} {}", q.x, q.y, q.z); };
        text += AsciiFacet(at(n), at(p[0]), at(p[1]), at(p[2]));
    }
    return text;
}

// A 40 x 30 x 10 block with a 10 x 10 x 10 boss standing on its top.
std::string BlockWithBoss(Stored block, Stored boss)
{
    return "solid part\n" + ShellFacets(40, 30, 10, 0, 0, 0, block) + ShellFacets(10, 10, 10, 15, 10, 10, boss) +
           "endsolid part\n";
}

class ModelShadingGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        frame = CreateMainFrame();
        frame->SetSize(wxSize(900, 700));
        frame->Show();
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
    }
    static CBrenvikDoc& doc() { return *GetController().GetDoc(); }

    wxImage Opened(const std::string& name, const std::string& text)
    {
        const std::string path = dir.Write(name, text);
        doc().MarkUnchanged();
        EXPECT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"mm\", \"no_orient\": true}"));
        PumpUntilIdle();
        return ReadViewPixels(frame->GetView());
    }

    TempDir dir;
    CMainFrame* frame = nullptr;
};

// Pixels whose colour differs from the reference's by more than a shade, as
// do all within two pixels of them: a face shaded otherwise is a region of
// them, while the lines drawn along the block's edges (the axes, the stock's
// outline), which fight its faces for depth differently with the view's fit
// and the facets' order, are a few pixels wide and leave none.
int DifferingRegionPixels(const wxImage& a, const wxImage& b)
{
    const int width = a.GetWidth(), height = a.GetHeight();
    std::vector<char> differs(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differs[static_cast<std::size_t>(y) * width + x] =
                std::abs(a.GetRed(x, y) - b.GetRed(x, y)) + std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
                    std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) >
                24;
    constexpr int kReach = 2;
    int differing = 0;
    for (int y = kReach; y < height - kReach; ++y)
        for (int x = kReach; x < width - kReach; ++x) {
            bool all = true;
            for (int dy = -kReach; dy <= kReach && all; ++dy)
                for (int dx = -kReach; dx <= kReach && all; ++dx)
                    all = differs[static_cast<std::size_t>(y + dy) * width + x + dx] != 0;
            differing += all ? 1 : 0;
        }
    return differing;
}

} // namespace

TEST_F(ModelShadingGui, StoredNormalsDoNotChangeHowTouchingShellsAreShaded)
{
    const wxImage reference = Opened("reference.stl", BlockWithBoss(Stored::Outwards, Stored::Outwards));
    ASSERT_TRUE(reference.IsOk());
    struct Case {
        const char* what;
        Stored block, boss;
    };
    const Case cases[] = {
        {"boss normals inwards", Stored::Outwards, Stored::Inwards},
        {"boss normals zero", Stored::Outwards, Stored::Zero},
        {"all normals zero", Stored::Zero, Stored::Zero},
        {"block normals inwards", Stored::Inwards, Stored::Outwards},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxImage shown = Opened("part" + std::to_string(k++) + ".stl", BlockWithBoss(c.block, c.boss));
        ASSERT_TRUE(shown.IsOk());
        ASSERT_EQ(shown.GetSize(), reference.GetSize());
        // One face of the boss drawn dark is some 5% of the view.
        EXPECT_LT(DifferingRegionPixels(shown, reference), reference.GetWidth() * reference.GetHeight() / 100);
    }
}
