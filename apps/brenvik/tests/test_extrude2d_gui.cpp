// "Extrude2D" with a real main window and the unit question really on screen.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <filesystem>

#include "Brenvik.h"
#include "app_test_support.h"
#include "Command.h"
#include "bv/str.h"
#include "drawing_fixtures.h"
#include "extrude_checks.h"
#include "temp_dir.h"

namespace {

class Extrude2DGui : public AppTest {
protected:
    void SetUp() override
    {
        // The controller installs its own store when first made; the test's comes after it.
        CBrenvik::GetInstance();
        AppTest::SetUp();
        window = new wxFrame(nullptr, wxID_ANY, "Brenvik", wxDefaultPosition, wxSize(800, 600));
        window->Show();
        wxTheApp->SetTopWindow(window);
        CBrenvik::GetInstance().GetDoc()->SetGeometry(nullptr);
        CBrenvik::GetInstance().ClearQueue();
        // Each test opens its files into a document with nothing left to save.
        CBrenvik::GetInstance().GetDoc()->MarkUnchanged();
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        window->Destroy();
        PumpUntilIdle();
        CBrenvik::GetInstance().ClearQueue();
        AppTest::TearDown();
    }

    ExtrudedModel Model()
    {
        ExtrudedModel model;
        EXPECT_TRUE(SummariseModel(CBrenvik::GetInstance().GetDoc(), model));
        return model;
    }

    wxFrame* window = nullptr;
    TempDir dir;
};

TEST_F(Extrude2DGui, SvgWithTheUnitQuestionOnScreen)
{
    prefs.SetBool("DisplayMM", true);
    const std::string path = dir.Write("bracket.svg", SvgRectangle(144, 72));
    UnitQuestionAnswer answer(1, true);
    platform().dimensionAnswers.push_back(6.0);
    ASSERT_TRUE(RunCommandJson("Extrude2D", R"({"filename": ")" + path + "\"}"));
    EXPECT_TRUE(answer.wasShown);
    EXPECT_EQ(answer.choices.size(), 2u);
    const ExtrudedModel model = Model();
    EXPECT_TRUE(model.is2d);
    EXPECT_EQ(model.faces, 12u);
    EXPECT_NEAR(model.box.GetSize().x, 50.8, 1e-4);
    EXPECT_NEAR(model.box.GetSize().y, 25.4, 1e-4);
    EXPECT_NEAR(model.box.GetSize().z, 6.0, 1e-5);
    EXPECT_EQ(model.loops.size(), 2u);
    EXPECT_FALSE(FindCommand("Extrude2D")->IsRunning());
}

// On screen too the question opens on the unit the drawing states, and OK
// there makes the part its true size, upright.
TEST_F(Extrude2DGui, AnInchSvgOpensOnTheInchChoice)
{
    prefs.SetBool("DisplayMM", true);
    const std::string path = dir.Write(
        "flag.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in" viewBox="0 0 2 1">)"
                    R"(<path d="M0 0 L2 0 L2 1 L0 1 Z"/><path d="M0.25 0.125 L0.5 0.125 L0.5 0.25 L0.25 0.25 Z"/></svg>)");
    UnitQuestionAnswer answer(UnitQuestionAnswer::kAcceptOffered, true);
    platform().dimensionAnswers.push_back(3.0);
    ASSERT_TRUE(RunCommandJson("Extrude2D", R"({"filename": ")" + path + "\"}"));
    EXPECT_TRUE(answer.wasShown);
    EXPECT_EQ(answer.offered, 1);
    const ExtrudedModel model = Model();
    EXPECT_NEAR(model.box.GetSize().x, 50.8, 1e-3);
    EXPECT_NEAR(model.box.GetSize().y, 25.4, 1e-3);
    // The small square drawn near the top of the page is near the top of the part.
    float highestHoleY = -1;
    for (const CPolylinef& outline : model.loops)
        if (outline.GetBoundingBox().GetSize().x < 10)
            highestHoleY = std::max(highestHoleY, static_cast<float>(outline.GetBoundingBox().max.y));
    EXPECT_NEAR(highestHoleY, 25.4 - 3.175, 1e-3);
}

TEST_F(Extrude2DGui, DxfWithAKnownUnitAsksOnlyTheThickness)
{
    prefs.SetBool("DisplayMM", true);
    const std::string path = dir / "mixed.dxf";
    std::filesystem::copy_file(std::string(DRAWING_FIXTURES_DIR) + "/mixed_part.dxf", path);
    UnitQuestionAnswer answer(0, true);
    platform().dimensionAnswers.push_back(4.0);
    ASSERT_TRUE(RunCommandJson("Extrude2D", R"({"filename": ")" + path + "\"}"));
    EXPECT_EQ(answer.asked, 0);
    ASSERT_EQ(platform().dimensionsAsked.size(), 1u);
    EXPECT_EQ(platform().dimensionsAsked[0].initial.GetValue(), 1.0);
    const ExtrudedModel model = Model();
    EXPECT_TRUE(model.is2d);
    EXPECT_NEAR(model.box.GetSize().x, 100.0, 1e-3);
    EXPECT_NEAR(model.box.GetSize().y, 60.0, 1e-3);
    EXPECT_NEAR(model.box.GetSize().z, 4.0, 1e-5);
    // Four outlines, each one loop at the bottom and one at the top, as the
    // edge finder traces them on the mesh.
    std::size_t bottom = 0, top = 0;
    for (const CPolylinef& loop : model.loops)
        ++(loop.First().z == 0.0f ? bottom : top);
    EXPECT_EQ(bottom, 4u);
    EXPECT_EQ(top, 4u);
    EXPECT_GT(model.faces, 100u);
}

// A perforated panel of 9,000 holes is made whole, behind the progress
// display, with nothing to tell: every hole is in the part.
TEST_F(Extrude2DGui, APanelOfNineThousandHolesKeepsEveryHole)
{
    prefs.SetBool("DisplayMM", true);
    const std::string path = dir.Write("panel.dxf", DxfPerforatedPanel(9000));
    UnitQuestionAnswer answer(0, true);
    platform().dimensionAnswers.push_back(3.0);
    ASSERT_TRUE(RunCommandJson("Extrude2D", R"({"filename": ")" + path + "\"}"));
    EXPECT_EQ(answer.asked, 0);
    // No notice of anything left out, no error: only the thickness was asked.
    for (const auto& shown : platform().shown)
        if (shown.message != L"Enter Geometry Thickness")
            ADD_FAILURE() << "shown: " << ToUtf8(shown.message);
    const ExtrudedModel model = Model();
    // Each outline at the bottom and the top: the plate and its 9,000 holes.
    EXPECT_EQ(model.closed.size(), 2u * 9001);
    EXPECT_NEAR(model.box.GetSize().z, 3.0, 1e-5);
    EXPECT_FALSE(FindCommand("Extrude2D")->IsRunning());
}

TEST_F(Extrude2DGui, OpenLinesOnlyEndWithTheBox)
{
    const std::string path = dir.Write(
        "lines.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0 L72 0"/><path d="M0 9 L72 9"/></svg>)");
    UnitQuestionAnswer answer(0, true);
    EXPECT_FALSE(RunCommandJson("Extrude2D", R"({"filename": ")" + path + "\"}"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"SVG Error");
    EXPECT_EQ(answer.asked, 0);
    EXPECT_TRUE(platform().dimensionsAsked.empty());
    EXPECT_EQ(CBrenvik::GetInstance().GetDoc()->GetGeometry(), nullptr);
}

}  // namespace
