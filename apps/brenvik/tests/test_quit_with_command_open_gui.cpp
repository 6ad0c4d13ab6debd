// Every command that keeps a window of its own across the event loop meets
// every door a user leaves by while that window is open: the main window's
// close box (the window manager's message through the X server), File >
// Close, Ctrl+Q, and the command window's own close box and Escape. Each
// command starts as a user starts it, from the menu or queued after an open
// and run from the toolkit's idle pass over its windows, so the main window's
// own handlers are on the stack when the door is taken. The program ends
// cleanly (the address sanitizer build runs these too), the command ends, and
// nothing is left of its windows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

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
#include "bv/str.h"
#include "camlib/Stock.h"
#include "commands/InspectDialog.h"
#include "commands/OrientDialog.h"
#include "commands/dlgArrange.h"
#include "commands/dlgFlipStock.h"
#include "commands/dlgHoles.h"
#include "commands/dlgSelectRegionType.h"
#include "commands/dlgSupportDimensions.h"
#include "dialog_driver.h"
#include "dlgButtonDialog.h"
#include "inspect_test_support.h"
#include "modal_hook.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "ui_actions.h"
#include "window_doors.h"
#include "view/SelectDialog.h"
#include "view_model_fixtures.h"

#include <gtk/gtk.h>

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

enum class Door { MainCloseBox, FileClose, CtrlQ, OwnCloseBox, Escape };

const char* DoorName(Door door)
{
    switch (door) {
    case Door::MainCloseBox: return "the main window's close box";
    case Door::FileClose: return "File > Close";
    case Door::CtrlQ: return "Ctrl+Q";
    case Door::OwnCloseBox: return "the command window's close box";
    case Door::Escape: return "Escape in the command window";
    }
    return "";
}

bool EndsTheProgram(Door door) { return door == Door::MainCloseBox || door == Door::FileClose || door == Door::CtrlQ; }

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
    // A part of two boxes, a plate with a through hole and a flat square, in
    // its stock, just opened: nothing to save.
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
        // A flat square whose outline a contour or pocket picks.
        model->AddObject(SquareObject(0, 40, 20, 60, 10, true, 1));
        doc().ClearUndo();
        doc().SetGeometry(model);
        doc().SetJob(std::make_shared<CJob>());
        doc().GetJob()->SetStock(MakeRectStock(Point(-5, -5, 0), Point(145, 65, 10)));
        frame = CreateMainFrame();
        frame->SetSize(wxSize(1200, 900));
        frame->Show();
        frame->CreateMenus();
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
        doc().MarkUnchanged();
        ModalRecorder::Get().Reset();
    }
    // Chosen from the menu bar: the command runs inside the main window's
    // menu handler.
    std::function<void()> FromMenu(std::string label)
    {
        return [this, label] { EXPECT_TRUE(ChooseMenuItem(frame, label)) << label; };
    }
    // Queued, and run from the toolkit's idle pass over its windows, as the
    // commands an open queues are.
    static std::function<void()> QueuedAndIdle(std::string name, std::string args = "")
    {
        return [name, args] {
            json_value parsed;
            std::wstring error;
            if (!args.empty()) {
                EXPECT_TRUE(parsed.Parse(args, error));
            }
            GetController().QueueCommand(name, parsed);
            wxTheApp->ProcessIdle();
        };
    }
    void TakeDoor(Door door, wxTopLevelWindow* window)
    {
        switch (door) {
        case Door::MainCloseBox:
            SendWindowManagerClose(frame);
            break;
        case Door::FileClose:
            EXPECT_TRUE(ChooseMenuItem(frame, "Close"));
            break;
        case Door::CtrlQ:
            TypeKeyInto(frame, 'q', wxMOD_CONTROL);
            break;
        case Door::OwnCloseBox:
            SendWindowManagerClose(window);
            break;
        case Door::Escape:
            TypeKeyInto(window, WXK_ESCAPE);
            break;
        }
    }

    CMainFrame* frame = nullptr;
    TempDir dir;
};

// Bars of 3 by 2 mm for the supports; the picks of the other questions as
// the case says.
void AnswerSupportDimensions(wxDialog* dialog)
{
    if (!dynamic_cast<CdlgSupportDimensions*>(dialog))
        return;
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kWidthId))->ChangeValue("3");
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CdlgSupportDimensions::kHeightId))->ChangeValue("2");
    PressButton(dialog, wxID_OK);
}

// A feed with a 10 mm tool along X through the middle of the stock, 1 mm
// into it: something for the inspection to show.
void AddALineToolpath()
{
    CJob& job = *CBrenvik::GetInstance().GetDoc()->GetJob();
    cam_setup& setup = *job.GetSetup(0);
    const BoundingBox box = setup.GetStock()->GetBoundingBox(setup.GetProgramZero().GetFrame());
    const float y = static_cast<float>((box.min.y + box.max.y) / 2);
    const float z = static_cast<float>(box.max.z - 1);
    setup.AddOp(MovesOp(LineMoves(Pointf(static_cast<float>(box.min.x + 2), y, z),
                                  Pointf(static_cast<float>(box.max.x - 2), y, z)),
                        L"line", 10.0));
    job.SetMachiningMargin(10.0);
}

std::function<void(wxDialog*)> PickThenCancel(int& shown)
{
    return [&shown](wxDialog* dialog) {
        if (!dialog->FindWindow(XRCID("idSelectPolylines")))
            return;
        PressButton(dialog, ++shown == 1 ? XRCID("idSelectPolylines") : wxID_CANCEL);
    };
}

TEST_F(QuitWithCommandOpenGui, EveryDoorOutOfEveryCommandWindow)
{
    const std::string stl = dir.Write("box.stl", BinaryStl(BoxRecords(30, 20, 10)));
    // The contour dialog goes to the picking the first time; back from a
    // picking ended by its own window, it is cancelled.
    int contourDialogs = 0;
    const std::vector<Door> everyDoor = {Door::MainCloseBox, Door::FileClose, Door::CtrlQ, Door::OwnCloseBox,
                                         Door::Escape};
    struct Case {
        const char* name;
        // The command the window belongs to.
        const char* command;
        std::function<void()> start;
        std::function<wxTopLevelWindow*()> window;
        std::vector<Door> doors;
        // Drives the modal questions on the way to the window.
        std::function<void(wxDialog*)> drive;
        // What the document needs beyond the part, if anything.
        std::function<void()> prepare = nullptr;
    };
    const Case cases[] = {
        {"Orient Geometry after opening an STL", "orientgeometry",
         QueuedAndIdle("open_stl_file", R"({"filename": ")" + stl + R"(", "units": "mm"})"),
         [] { return ShownWindow<OrientDialog>(); }, everyDoor, nullptr},
        {"Hole Locations from Drilling", "drill", FromMenu("Drilling"), [] { return ShownWindow<dlgHoles>(); },
         everyDoor, nullptr},
        {"Hole Locations from Cap All Holes", "capholes", FromMenu("Cap All Holes"),
         [] { return ShownWindow<dlgHoles>(); }, everyDoor, nullptr},
        {"Add Supports", "MoveSupports", FromMenu("Set Geometry Supports"),
         [] { return ShownWindow<CdlgAddSupports>(); }, everyDoor, AnswerSupportDimensions},
        {"Arrange", "arrange", QueuedAndIdle("arrange"), [] { return ShownWindow<dlgArrange>(); }, everyDoor,
         nullptr},
        {"Contour picking", "toolpath_contour", FromMenu("Contour (2D)"), [] { return ShownWindow<SelectDialog>(); },
         everyDoor, PickThenCancel(contourDialogs)},
        {"Pocket picking", "toolpath_contour", FromMenu("Pocket (2D)"), [] { return ShownWindow<SelectDialog>(); },
         everyDoor, PickThenCancel(contourDialogs)},
        {"Inspect", "InspectToolpath", QueuedAndIdle("InspectToolpath"), [] { return ShownWindow<InspectDialog>(); },
         everyDoor, nullptr, AddALineToolpath},
        {"Create Region prompt", "DefineBoundary", FromMenu("Set Machine Region"),
         [] { return ShownWindow<dlgButtonDialog>(); },
         {Door::MainCloseBox, Door::FileClose, Door::CtrlQ},
         [](wxDialog* dialog) {
             if (dynamic_cast<dlgSelectRegionType*>(dialog))
                 PressButton(dialog, ID_REGION_CENTRE_RECT);
         }},
    };
    for (const Case& c : cases) {
        for (Door door : c.doors) {
            SCOPED_TRACE(std::string(c.name) + ", left by " + DoorName(door));
            OpenWindowOnAPart();
            if (HasFatalFailure())
                return;
            if (c.prepare)
                c.prepare();
            contourDialogs = 0;
            ModalRecorder::Get().drive = c.drive;
            // Any question about saving is answered "Don't Save".
            ModalRecorder::Get().answers = {wxID_NO, wxID_NO};
            bool doorTaken = false;
            // A timer, not a queued call: it fires inside the loops the
            // commands hold, once their window is on the screen.
            wxTimer poll;
            poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                wxTopLevelWindow* window = c.window();
                if (doorTaken || !window || !window->IsShownOnScreen())
                    return;
                doorTaken = true;
                TakeDoor(door, window);
            });
            poll.Start(20);
            c.start();
            EXPECT_TRUE(WaitFor([&] { return doorTaken; })) << "the window showed";
            if (EndsTheProgram(door))
                EXPECT_TRUE(WaitFor([] { return GetMainFrame() == nullptr; })) << "the program ends";
            else
                EXPECT_TRUE(WaitFor([&] { return !FindCommand(c.command)->IsRunning(); })) << "the command ends";
            poll.Stop();
            PumpUntilIdleAndDeleted();

            EXPECT_FALSE(FindCommand(c.command)->IsRunning());
            EXPECT_EQ(c.window(), nullptr) << "no window of the command is left";
            if (EndsTheProgram(door)) {
                for (wxWindow* window : wxTopLevelWindows)
                    EXPECT_FALSE(window->IsShown()) << "a window is left: " << window->GetLabel().utf8_string();
            }
            if (GetMainFrame())
                GetMainFrame()->Destroy();
            PumpUntilIdleAndDeleted();
            frame = nullptr;
        }
    }
}

// With "Select Region Type" open (a modal question), a close is a cancel:
// never the prompt of a picked region type.
TEST_F(QuitWithCommandOpenGui, ACloseOfTheRegionTypeQuestionIsACancel)
{
    for (Door door : {Door::MainCloseBox, Door::OwnCloseBox, Door::Escape}) {
        SCOPED_TRACE(DoorName(door));
        OpenWindowOnAPart();
        if (HasFatalFailure())
            return;
        ModalRecorder::Get().answers = {wxID_NO};
        bool doorTaken = false;
        bool promptShown = false;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            promptShown = promptShown || ShownWindow<dlgButtonDialog>();
            wxTopLevelWindow* question = ShownWindow<dlgSelectRegionType>();
            if (doorTaken || !question || !question->IsShownOnScreen())
                return;
            doorTaken = true;
            TakeDoor(door, question);
            // The main window's close box does nothing while the question
            // is modal; the question is then closed by its own.
            if (door == Door::MainCloseBox)
                TypeKeyInto(question, WXK_ESCAPE);
        });
        poll.Start(20);
        EXPECT_TRUE(ChooseMenuItem(frame, "Set Machine Region"));
        EXPECT_TRUE(WaitFor([&] { return doorTaken && !FindCommand("DefineBoundary")->IsRunning(); }));
        poll.Stop();
        PumpUntilIdleAndDeleted();
        EXPECT_FALSE(promptShown) << "no region type was picked";
        EXPECT_EQ(ShownWindow<dlgButtonDialog>(), nullptr);
        EXPECT_EQ(ShownWindow<dlgSelectRegionType>(), nullptr);
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdleAndDeleted();
        frame = nullptr;
    }
}

// Leaving with the inspection open and changes unsaved asks first; the
// question belongs to the inspection's window, so a click on that window
// never buries the question behind it.
TEST_F(QuitWithCommandOpenGui, TheUnsavedChangesQuestionStaysAboveTheInspection)
{
    OpenWindowOnAPart();
    if (HasFatalFailure())
        return;
    AddALineToolpath();
    ASSERT_TRUE(doc().HasUnsavedChanges());
    QueuedAndIdle("InspectToolpath")();
    ASSERT_TRUE(WaitFor([] {
        InspectDialog* inspect = ShownWindow<InspectDialog>();
        return inspect && inspect->IsShownOnScreen();
    }));
    InspectDialog* inspect = ShownWindow<InspectDialog>();
    std::vector<std::wstring> asked;
    GtkWindow* owner = nullptr;
    DialogDriver driver([&](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return CloseDialog(dialog);
        asked.push_back(box->GetTitle().ToStdWstring());
        ClickWindow(inspect);
        owner = gtk_window_get_transient_for(GTK_WINDOW(box->m_widget));
        gtk_dialog_response(GTK_DIALOG(box->m_widget), GTK_RESPONSE_CANCEL);
    });
    SendWindowManagerClose(frame);
    ASSERT_TRUE(WaitFor([&] { return !asked.empty(); }));
    PumpUntilIdle();
    EXPECT_EQ(asked, std::vector<std::wstring>{L"Unsaved Changes"});
    EXPECT_EQ(owner, GTK_WINDOW(inspect->m_widget)) << "the question is not kept above the inspection";
    // Cancelled: the program and the inspection go on.
    EXPECT_NE(GetMainFrame(), nullptr);
    EXPECT_TRUE(FindCommand("InspectToolpath")->IsRunning());
    PressButton(inspect, XRCID("idDone"));
    PumpUntilIdleAndDeleted();
    EXPECT_FALSE(FindCommand("InspectToolpath")->IsRunning());
}

}  // namespace
