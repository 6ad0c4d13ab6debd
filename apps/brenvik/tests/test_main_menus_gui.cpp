// The main window's menu bar for real: items from the registered commands,
// clicks that run them by label, the recent files, and what follows a new
// document; the deferred and cross-thread ways into the window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/menu.h>

#include "Brenvik.h"
#include "DocTestSupport.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "Preferences.h"
#include "RecentFiles.h"
#include "RunCommandEvent.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/Undo.h"
#include "bv/str.h"
#include "command_fixtures.h"
#include "modal_hook.h"
#include "recording_command.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "ui_actions.h"
#include "view/GLEngine.h"
#include "view/GLView.h"

namespace {

// Stands in for "drill", which refuses flip jobs.
struct FlipRefusing : TestCommand {
    FlipRefusing() : TestCommand("drill") { replaced = ReplaceRegisteredCommand(this); }
    ~FlipRefusing() override
    {
        if (replaced)
            ReplaceRegisteredCommand(replaced);
    }
    bool EnabledForFlip() override { return false; }
    CCAMCommand* replaced = nullptr;
};

// The smallest undo step that can light up the Undo item: it can always be undone, reports success
// without touching the document, and never offers a redo.
struct StepUndo : undo::bvUndo {
    std::wstring GetName() override { return L"step"; }
    void SetName(std::wstring) override {}
    bool CanUndo() override { return true; }
    bool Undo() override { return true; }
    bool CanRedo() override { return false; }
};

class MainMenusGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The document belongs to the shared controller and outlives a single test, so each test
        // starts by giving it an empty polygon model and a fresh job.
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        // The list lives in the installed settings store, which earlier tests filled.
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            GetPrefs().SetString("Recent" + std::to_string(i), L"");
        frame = CreateMainFrame();
        frame->SetSize(wxSize(1100, 800));
        frame->Show();
        // A failure here leaves SetUp and skips the test body, but googletest still runs TearDown,
        // so the frame is destroyed either way.
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        // Commands a test disabled would otherwise stay disabled in the shared controller for the
        // tests that follow.
        GetController().EnableAllCommands();
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
    }
    static CBrenvikDoc& doc() { return *GetController().GetDoc(); }

    // Every command the menus name that is not built yet, as a test command.
    void RegisterEveryMenuCommand()
    {
        auto add = [this](const char* name) {
            if (!GetController().FindCommand(name))
                standIns.push_back(std::make_unique<TestCommand>(name));
        };
        for (const TopMenu& top : MenuLayout())
            for (const MenuEntry& entry : top.entries)
                if (entry.kind == MenuEntry::Command)
                    add(entry.command);
        // The loop above takes only entries of the Command kind, which does not reach the two
        // commands behind the cap submenu, so they are added by hand.
        add("capholes");
        add("removecaps");
    }
    std::vector<wxMenuItem*> Items()
    {
        std::vector<wxMenuItem*> items;
        wxMenuBar* bar = frame->GetMenuBar();
        // A frame without a menu bar gives an empty list.
        for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            CollectMenuItems(items, bar->GetMenu(i));
        return items;
    }
    // Returns the first item whose normalised label equals the key, so keys are written in that
    // form, without mnemonics or trailing decoration. The walk is repeated on every call because
    // CreateMenus rebuilds the items and a pointer kept across it would be stale.
    wxMenuItem* Item(const std::string& key)
    {
        for (wxMenuItem* item : Items())
            if (NormaliseMenuLabel(item->GetItemLabel()) == key)
                return item;
        return nullptr;
    }
    // The File menu's recent-file submenu, which the item walk leaves out.
    wxMenu* RecentSubmenu()
    {
        // Needs a menu bar with the File menu first, so call it once CreateMenus has run.
        wxMenuBar* bar = frame->GetMenuBar();
        for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
            if (item->GetItemLabel() == "Recent Files")
                return item->GetSubMenu();
        return nullptr;
    }
    // Sends the menu event straight to the frame and returns after its handlers have run. No item
    // has to exist or be enabled for the id, which lets a test send an id that no item carries.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // Owned by wx, not by the fixture; TearDown releases it through Destroy.
    CMainFrame* frame = nullptr;
    std::vector<std::unique_ptr<TestCommand>> standIns;
};

TEST_F(MainMenusGui, CommandItemsTakeTheirIdsInTableOrder)
{
    RegisterEveryMenuCommand();
    frame->CreateMenus();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 8u);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        EXPECT_TRUE(bar->GetMenuLabel(i).EndsWith("   ")) << bar->GetMenuLabel(i);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File   ");
    ASSERT_NE(Item("Open"), nullptr);
    EXPECT_EQ(Item("Open")->GetId(), 16005);
    EXPECT_EQ(Item("Open 2D DXF")->GetId(), 16006);
    // Ids run on from 16005 without gaps, so the 33rd command item gets 16005 + 32 = 16037. About
    // keeps its stock wx id outside this run.
    EXPECT_EQ(Item("Check for Updates")->GetId(), 16037) << "the 33rd command item";
    EXPECT_EQ(Item("Cap All Holes")->GetId(), 16024);
    EXPECT_EQ(Item("About")->GetId(), wxID_ABOUT);
    EXPECT_EQ(RecentSubmenu(), nullptr) << "no entries, no submenu";

    ASSERT_TRUE(GetController().DisableCommand("Extrude2D"));
    // A disabled command loses its item and gives up its id: everything after it moves down by
    // one, so 16006 passes to the bitmap item and 16037 becomes 16036.
    frame->CreateMenus();
    EXPECT_EQ(Item("Open 2D DXF"), nullptr);
    EXPECT_EQ(Item("Save Relief as Bitmap")->GetId(), 16006);
    EXPECT_EQ(Item("Check for Updates")->GetId(), 16036);

    // The cap submenu and the separators stay without their commands.
    standIns.clear();
    GetController().EnableAllCommands();
    for (const char* name : {"capholes", "removecaps"})
        if (CCAMCommand* command = GetController().FindCommand(name))
            GetController().DisableCommand(command->GetName());
    frame->CreateMenus();
    EXPECT_NE(Item("Cap Holes"), nullptr);
    EXPECT_EQ(Item("Cap All Holes"), nullptr);
    wxMenu* toolpaths = frame->GetMenuBar()->GetMenu(6);
    int separators = 0;
    for (wxMenuItem* item : toolpaths->GetMenuItems())
        separators += item->IsSeparator();
    EXPECT_EQ(separators, 2);
}

TEST_F(MainMenusGui, ItemsFollowTheJobTheModelAndTheUndoList)
{
    RegisterEveryMenuCommand();
    doc().GetJob()->MakeQuickFlipJob();
    doc().SetGeometry(nullptr);
    frame->CreateMenus();
    for (wxMenuItem* item : Items()) {
        // Items below the command id range, such as About, do not get their state from a command
        // and are passed over.
        if (item->GetId() >= kFirstMenuCommandId) {
            EXPECT_TRUE(item->IsEnabled()) << item->GetItemLabel();
        }
    }

    // "Drill" answers no for a flip job; "Save Relief as STL" no for a polygon model.
    FlipRefusing drill;
    // A fresh job, so that nothing of the quick flip job set up above carries over into the flip
    // job.
    doc().SetJob(std::make_shared<CJob>());
    doc().GetJob()->MakeFlipJob();
    doc().SetGeometry(BoxModel(Point(0, 0, 0), Point(10, 10, 10)));
    // The rebuild comes after the job, the model and the refusing command are in place, because
    // building the menus is when the commands are asked whether they apply.
    frame->CreateMenus();
    EXPECT_FALSE(Item("Drilling")->IsEnabled());
    EXPECT_FALSE(Item("Save Relief as STL")->IsEnabled());
    EXPECT_TRUE(Item("Open")->IsEnabled());

    EXPECT_FALSE(Item("Undo")->IsEnabled());
    doc().PushUndo(std::make_shared<StepUndo>());
    // No rebuild happens between the push and this wait, so the existing item has to change state.
    // The rebuild that follows checks the other path: a new Undo item must pick up the document's
    // current state.
    EXPECT_TRUE(WaitFor([&] { return Item("Undo")->IsEnabled(); })) << "the document's notice reaches the item";
    frame->CreateMenus();
    EXPECT_TRUE(Item("Undo")->IsEnabled());
    doc().ClearUndo();
    EXPECT_TRUE(WaitFor([&] { return !Item("Undo")->IsEnabled(); }));
}

TEST_F(MainMenusGui, AClickRunsTheCommandOfItsLabelOnceAtATime)
{
    Recorder open("Open");
    // Counts how often the body got past its inner click. The body clicks every time it runs, so
    // without the guard it would recurse without end.
    int nested = 0;
    // The command's dialog loop lets a second click through to the window.
    open.body = [&](TestCommand& self, json_value&) {
        Click(Item("Open")->GetId());
        ++nested;
        return true;
    };
    frame->CreateMenus();
    testing::internal::CaptureStdout();
    Click(Item("Open")->GetId());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(open.runs, 1) << "the second click is ignored";
    EXPECT_EQ(nested, 1);
    std::size_t menus = 0;
    // Each click prints one MENU line even when the guard then ignores it, so two lines against a
    // single run show that the second click did reach the window.
    for (std::size_t at = printed.find("MENU\n"); at != std::string::npos; at = printed.find("MENU\n", at + 1))
        ++menus;
    EXPECT_EQ(menus, 2u) << printed;

    // The guard is cleared: the next click runs again.
    open.body = {};
    // An empty body leaves the recorder only counting, with no inner click.
    Click(Item("Open")->GetId());
    EXPECT_EQ(open.runs, 2);
    Click(kLastMenuCommandId);
    EXPECT_EQ(open.runs, 2) << "an id without an item runs nothing";
}

TEST_F(MainMenusGui, RecentFilesAreListedSwappedToTheTopAndOpened)
{
    TempDir dir;
    const std::string a = dir.Write("a.stl", BinaryStl(BoxRecords(1, 1, 1)));
    const std::string b = dir.Write("b.stl", BinaryStl(BoxRecords(1, 1, 1)));
    const std::string gone = (dir.path() / "gone.stl").string();
    RecentFiles& recent = frame->GetRecentFiles();
    // Four calls leave three entries: the empty path is dropped. The newest goes on top, giving a,
    // b, gone.
    frame->AddRecentFile(L"");
    frame->AddRecentFile(ToWide(gone));
    // The "sub" directory is never created, so the path has to be folded by its text to match
    // b.stl.
    frame->AddRecentFile(ToWide(dir.path().string() + "/./sub/../b.stl"));
    frame->AddRecentFile(ToWide(a));
    EXPECT_EQ(recent.Get(0), ToWide(a));
    EXPECT_EQ(recent.Get(1), ToWide(b)) << "normalised";
    frame->CreateMenus();
    ASSERT_NE(RecentSubmenu(), nullptr);
    const auto entries = RecentSubmenu()->GetMenuItems();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->GetId(), 15011);
    EXPECT_EQ(entries[0]->GetItemLabel(), "a.stl");
    EXPECT_EQ(entries[2]->GetId(), 15013);

    // Takes the place of the real importer, so the test sees the arguments without loading a file.
    Recorder import("open_stl_file");
    // Ignored while a blocking command runs.
    {
        TestCommand blocker("MenusBlocker");
        blocker.SetRunning(true);
        Click(15012);
        // Pumping shows that the click was dropped and not merely postponed until later.
        PumpUntilIdle();
        EXPECT_EQ(recent.Get(0), ToWide(a));
        blocker.SetRunning(false);
    }
    // Id 15012 is the second entry, so a, b, gone becomes b, a, gone. The list changes during the
    // click, while the import itself arrives later through the event loop, hence the wait.
    Click(15012);
    EXPECT_EQ(recent.Get(0), ToWide(b));
    EXPECT_EQ(recent.Get(1), ToWide(a)) << "swapped with the top";
    ASSERT_TRUE(WaitFor([&] { return import.runs == 1; }));
    std::string opened;
    import.args[0].Get("filename").GetString(opened);
    EXPECT_EQ(opened, b);

    // The earlier swap left the third entry alone, so 15013 is still the missing file. It moves to
    // the top even though opening it ends in the error box.
    Click(15013);
    EXPECT_EQ(recent.Get(0), ToWide(gone));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Couldn't Open File.");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
}

TEST_F(MainMenusGui, ANewDocumentGreysUndoRebuildsTheMenusAndFitsTheObliqueView)
{
    TempDir dir;
    const std::string path = dir.Write("part.stl", BinaryStl(BoxRecords(40, 30, 10)));
    frame->CreateMenus();
    doc().PushUndo(std::make_shared<StepUndo>());
    CGLEngine& engine = *frame->GetGLEngine();
    // A flat starting view, so the angles checked below can only come from opening the file.
    engine.SetRotation(0, 0);
    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"mm\", \"no_orient\": true}"));
    EXPECT_FALSE(Item("Undo")->IsEnabled());
    ASSERT_NE(RecentSubmenu(), nullptr) << "the menus were rebuilt with the new entry";
    EXPECT_EQ(engine.GetCamera().tilt, -45);
    EXPECT_EQ(engine.GetCamera().spin, 45);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), "Brenvik V9.55");

    // "FitToWindow" ignores its arguments and fits the model into the view.
    engine.Zoom(40);
    const double zoomed = engine.GetZoom();
    ASSERT_TRUE(RunCommandJson("FitToWindow", "{\"anything\": 1}"));
    EXPECT_NE(engine.GetZoom(), zoomed);
    int width = 0, height = 0;
    engine.GetSize(width, height);
    // The box measures 40 x 30 x 10, so (20, 15, 5) is its middle, which a fit must place within a
    // pixel of the centre of the view.
    const Pointf centre = engine.Project(Pointf(Point(20, 15, 5)));
    EXPECT_NEAR(centre.x, width / 2.0, 1);
    EXPECT_NEAR(centre.y, height / 2.0, 1);
}

TEST_F(MainMenusGui, PostedAndQueuedCommandsRunFromTheEventLoop)
{
    std::vector<std::string> order;
    Recorder first("MenusFirst", true, &order), second("MenusSecond", true, &order), queued("MenusQueued", true, &order);
    json_value args = json_value::Object();
    // The explicit length keeps the embedded null; built from a plain C string the value would end
    // after "a".
    args["data"].SetString(std::string("a\0b", 3));
    frame->PostRunCommand("MenusFirst", args);
    frame->PostRunCommand("MenusSecond");
    args["data"].SetString("changed after posting");
    EXPECT_TRUE(order.empty()) << "nothing runs before the loop dispatches";
    PumpUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"MenusFirst", "MenusSecond"}));
    std::string data;
    first.args.at(0).Get("data").GetString(data);
    EXPECT_EQ(data, std::string("a\0b", 3)) << "the event keeps its own copy";
    // Posting without arguments hands the command an undefined value, not an empty object.
    EXPECT_FALSE(second.args.at(0).IsDefined());

    GetController().QueueCommand("MenusQueued");
    EXPECT_TRUE(WaitFor([&] { return queued.runs == 1; })) << "the queue drains at idle";

    // The event's copy is deep: the clone outlives the original's arguments.
    bvRunCommandEvent original(bvEVT_RUN_COMMAND, ID_MAIN_FRAME, "x", args);
    std::unique_ptr<wxEvent> clone(original.Clone());
    // Clone returns a new event that the caller owns. If the two shared their arguments, the clone
    // would now read "gone".
    original.args["data"].SetString("gone");
    std::string kept;
    static_cast<bvRunCommandEvent&>(*clone).args.Get("data").GetString(kept);
    EXPECT_EQ(kept, "changed after posting");
}

TEST_F(MainMenusGui, AWorkerThreadsRedrawIsOneFrameOnTheGuiThread)
{
    GLView* view = frame->GetView();
    view->SetAttentionProbe([] { return false; });
    PumpUntilIdle();
    // Taken after pumping, so redraws still pending from the setup are not counted as the
    // worker's.
    const int before = view->GetFrameCount();
    std::thread worker([&] {
        frame->RefreshView();
        frame->RefreshView();
    });
    // The GUI thread is blocked in join and dispatches nothing, so RefreshView must return without
    // waiting for it, and the frame count cannot move until the loop runs again. Each of the two
    // calls then yields a frame.
    worker.join();
    EXPECT_EQ(view->GetFrameCount(), before) << "nothing drawn off the GUI thread";
    EXPECT_TRUE(WaitFor([&] { return view->GetFrameCount() >= before + 2; }));

    // A fit from a worker is a redraw and a fit on the GUI thread.
    CGLEngine& engine = *frame->GetGLEngine();
    doc().SetGeometry(BoxModel(Point(0, 0, 0), Point(10, 10, 10)));
    engine.Zoom(40);
    const double zoomed = engine.GetZoom();
    std::thread fitter([&] { frame->ZoomAll(); });
    fitter.join();
    // An exact comparison is right here: until the loop runs, nothing may have touched the zoom.
    // The wait below then lets the posted fit change it.
    EXPECT_EQ(engine.GetZoom(), zoomed);
    EXPECT_TRUE(WaitFor([&] { return engine.GetZoom() != zoomed; }));
}

}  // namespace
