// A picture opened into the main window: what the view draws of its relief
// (two triangles a pixel, then buffer objects) is made under the building
// window while its Cancel is heard, as the opens of models make theirs; the
// view's first frame after it takes what was made, and no step of it is left
// for that frame to do on the GUI thread with no window shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/progdlg.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "commands/testing/OpenedViewHook.h"
#include "dialog_driver.h"
#include "main_frame_support.h"
#include "MeshFixtures.h"
#include "modal_hook.h"
#include "press_sweep.h"
#include "progress_window_clicks.h"
#include "temp_dir.h"
#include "view/Renderers.h"
#include "view/Scene2.h"

namespace {

class PictureViewPreparedGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalRecorder::Get().Reset();
        auto earlier = std::make_shared<CPolygonModel2>();
        earlier->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
        doc().SetGeometry(earlier);
        doc().SetJob(std::make_shared<CJob>());
        doc().MarkUnchanged();
        frame = ShowMainFrame(1000, 700);
        // The image settings as they come.
        ModalRecorder::Get().drive = [](wxDialog* shown) { PressButton(shown, wxID_OK); };
        wxImage picture(60, 40);
        picture.SetRGB(wxRect(30, 0, 30, 40), 255, 255, 255);
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    }
    void TearDown() override
    {
        WhenTheViewIsPrepared() = nullptr;
        CBrenvik::GetInstance().ClearQueue();
        DestroyMainFrame();
        ModalRecorder::Get().Reset();
    }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    bool Open() { return RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}"); }
    // The display objects the view draws the document's part with, once drawn.
    std::vector<std::uint32_t> DrawnModel()
    {
        frame->RefreshView();
        PumpUntilIdle();
        return bvView::GetModelIds();
    }

    CMainFrame* frame = nullptr;
    TempDir dir;
    const std::string path = dir / "picture.png";
};

TEST_F(PictureViewPreparedGui, TheReliefIsDrawnFromWhatWasMadeBeforeItWentIn)
{
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> steps;
    std::shared_ptr<CGeometry> atTheSteps;
    WhenTheViewIsPrepared() = [&](const std::string& step) {
        steps.push_back(step);
        atTheSteps = doc().GetGeometry();
    };
    const std::shared_ptr<CGeometry> earlier = doc().GetGeometry();
    ASSERT_TRUE(Open());
    WhenTheViewIsPrepared() = nullptr;
    EXPECT_EQ(steps, (std::vector<std::string>{"worker", "buffers"}));
    EXPECT_EQ(atTheSteps, earlier) << "the view was prepared before the document changed";
    const auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc().GetGeometry());
    ASSERT_NE(relief, nullptr);
    const std::vector<std::uint32_t> drawn = DrawnModel();
    ASSERT_FALSE(drawn.empty());
    scene2::object_info info;
    ASSERT_TRUE(scene2::object_table::Get().GetInfo(drawn.front(), info));
    EXPECT_TRUE(info.mesh);
    EXPECT_EQ(info.triangles, 2u * (60 - 1) * (40 - 1));
}

// A Cancel clicked on the building window as either step begins keeps the
// earlier part, drawn as before.
TEST_F(PictureViewPreparedGui, ACancelWhileTheViewIsPreparedKeepsTheEarlierPart)
{
    ASSERT_NE(frame, nullptr);
    frame->AfterDocumentChange();
    for (const std::string step : {"worker", "buffers"}) {
        SCOPED_TRACE("Cancel as the " + step + " step begins");
        const std::vector<std::uint32_t> drawn = DrawnModel();
        ASSERT_FALSE(drawn.empty());
        const std::shared_ptr<CGeometry> earlier = doc().GetGeometry();
        int clicks = 0;
        bool taken = false;
        WhenTheViewIsPrepared() = [&](const std::string& now) {
            if (now != step || clicks++ > 0)
                return;
            if (wxGenericProgressDialog* dialog = ShownProgressDialog("Load Image"))
                taken = ClickCancel(dialog);
        };
        CBrenvik::GetInstance().ClearQueue();
        EXPECT_FALSE(Open());
        WhenTheViewIsPrepared() = nullptr;
        EXPECT_EQ(clicks, 1) << "the step began";
        EXPECT_TRUE(taken) << "the window was shown and its Cancel took the click";
        EXPECT_EQ(doc().GetGeometry(), earlier);
        EXPECT_TRUE(CBrenvik::GetInstance().GetQueue().empty()) << "nothing follows a cancelled open";
        PumpUntilIdleAndDeleted();
        EXPECT_EQ(ShownProgressDialog("Load Image"), nullptr);
        EXPECT_EQ(DrawnModel(), drawn) << "the view draws the earlier part as before";
    }
}

// Presses of Cancel, by each door, from the open's working threads, as its
// windows are told each new step (the view's preparation among them), and
// mid-way and over their last frames: every press the screen showed on a
// live Cancel keeps the earlier part.
class PictureOpenSweepGui : public PictureViewPreparedGui, public testing::WithParamInterface<LastFramePress> {};

TEST_P(PictureOpenSweepGui, PressesSweptOverEachWindowsStepsAndLastFramesAreHonouredWhenShownLive)
{
    ASSERT_NE(frame, nullptr);
    const std::shared_ptr<CGeometry> earlier = doc().GetGeometry();
    SweptCommand command;
    command.what = "a picture opened into the main window";
    command.prepare = [&] {
        doc().SetGeometry(earlier);
        doc().SetJob(std::make_shared<CJob>());
        doc().MarkUnchanged();
        frame->AfterDocumentChange();
        CBrenvik::GetInstance().ClearQueue();
    };
    command.run = [&] {
        Open();
        CBrenvik::GetInstance().ClearQueue();
    };
    command.committed = [&] { return doc().GetGeometry() != earlier; };
    EXPECT_GT(SweepPresses(command, GetParam()), 0) << "the door met no live Cancel";
}

INSTANTIATE_TEST_SUITE_P(EachDoor, PictureOpenSweepGui, testing::ValuesIn(kSweepDoors), DoorTestName);

}  // namespace
