// Quitting from the menu (as Ctrl+Q does) while a command keeps a window of
// its own open across the event loop: the command ends cleanly, nothing
// touches a window after the main window took it away, and a side chosen
// right after an open is no change to save.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "Brenvik.h"
#include "DocTestSupport.h"
#include "HolePlateMesh.h"
#include "MainFrame.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "camlib/Stock.h"
#include "commands/CMDArrange.h"
#include "commands/OrientDialog.h"
#include "commands/dlgArrange.h"
#include "commands/dlgHoles.h"
#include "commands/dlgSupportDimensions.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// The first shown top-level window of the kind, not yet on its way out.
template <class T>
T* ShownWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown() && !found->IsBeingDeleted())
            return found;
    return nullptr;
}

class QuitWithCommandOpenGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        CBrenvik::GetInstance().ClearQueue();
        ModalRecorder::Get().Reset();
        prefs.SetBool("DisplayMM", true);
    }
    void TearDown() override
    {
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdleAndDeleted();
        CBrenvik::GetInstance().ClearQueue();
        doc().ClearUndo();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    // A part of two boxes and a plate with a through hole, in its stock,
    // just opened: nothing to save.
    void OpenWindowOnAPart()
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(50, 0, 0), Point(70, 20, 10))));
        PlateLayout plate;
        plate.x0 = 100;
        plate.x1 = 140;
        plate.y1 = 30;
        plate.features = {{PlateFeature::Through, 115, 15, 8, 0}};
        model->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(plate)));
        doc().ClearUndo();
        doc().SetGeometry(model);
        doc().SetJob(std::make_shared<CJob>());
        doc().GetJob()->SetStock(MakeRectStock(Point(-5, -5, 0), Point(145, 35, 10)));
        frame = CreateMainFrame();
        frame->SetSize(wxSize(1200, 900));
        frame->Show();
        frame->CreateMenus();
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
        doc().MarkUnchanged();
        ModalRecorder::Get().Reset();
    }
    void Quit()
    {
        wxCommandEvent event(wxEVT_MENU, wxID_EXIT);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    CMainFrame* frame = nullptr;
};

TEST_F(QuitWithCommandOpenGui, EveryCommandWindowEndsWithTheMainWindow)
{
    struct Case {
        const char* command;
        const char* args;
        // The command's own window is up.
        std::function<bool()> shown;
        // The command holds the event loop in a loop of its own until it ends.
        bool holdsTheLoop;
    };
    const Case cases[] = {
        {"orientgeometry", R"({"fileUnitsFixed": true})", [] { return ShownWindow<OrientDialog>() != nullptr; }, true},
        {"MoveSupports", "", [] { return ShownWindow<CdlgAddSupports>() != nullptr; }, true},
        {"capholes", "", [] { return ShownWindow<dlgHoles>() != nullptr; }, true},
        {"arrange", "", [] { return ShownWindow<dlgArrange>() != nullptr; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        OpenWindowOnAPart();
        // Bars of 3 by 2 mm.
        ModalRecorder::Get().drive = [](wxDialog* dialog) {
            if (!dynamic_cast<CdlgSupportDimensions*>(dialog)) {
                CloseDialog(dialog);
                return;
            }
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kWidthId))->ChangeValue("3");
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kHeightId))->ChangeValue("2");
            PressButton(dialog, wxID_OK);
        };
        // Any question about saving is answered "Don't Save".
        ModalRecorder::Get().answers = {wxID_NO};
        bool quitWhileShown = false;
        // A timer, not a queued call: the commands' own yields would run a
        // queued call before their window is up.
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!c.shown())
                return;
            poll.Stop();
            quitWhileShown = true;
            Quit();
        });
        if (c.holdsTheLoop)
            poll.Start(20);
        RunCommandJson(c.command, c.args);
        if (!c.holdsTheLoop) {
            ASSERT_TRUE(c.shown());
            quitWhileShown = true;
            Quit();
        }
        poll.Stop();
        PumpUntilIdleAndDeleted();

        EXPECT_TRUE(quitWhileShown);
        EXPECT_TRUE(WaitFor([] { return GetMainFrame() == nullptr; })) << "the program ends";
        EXPECT_FALSE(FindCommand(c.command)->IsRunning());
        EXPECT_FALSE(c.shown()) << "no window of the command is left";
        EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << "nothing was edited, so nothing is asked";
    }
}

}  // namespace
