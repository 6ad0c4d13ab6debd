// The main window for real under the virtual display: layout, accelerators as
// key presses, closing, About, the job panel's links and list, dropped files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/glcanvas.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "DocTestSupport.h"
#include "LeftPane.h"
#include "MainFrame.h"
#include "PreferenceStore.h"
#include "RecentFiles.h"
#include "brenvik/ReliefModel.h"
#include "bv/dpi_scale.h"
#include "bv/platform/ShellOpen.h"
#include "bv/platform/screen_dpi.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "view/GLView.h"
#include "command_fixtures.h"
#include "recording_command.h"
#include "gui/PopupMenus.h"
#include "modal_hook.h"
#include "app_test_support.h"
#include "ui_actions.h"
#include "view/GLEngine.h"
#include "view/UICallback.h"
#include "ViewSwitchHooks.h"
#include "brenvik/Undo.h"
#include "bv/str.h"
#include "commands/CommandView.h"
#include "commands/ImportWindow.h"
#include "gui/ResourceTexture.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "view/GLLayer.h"
#include "view/RenderController.h"
#include "view/SceneDrawing.h"
#include "window_pixels.h"

namespace {

struct NamedUndo : undo::bvUndo {
    std::wstring GetName() override { return L"step"; }
    void SetName(std::wstring) override {}
    bool CanUndo() override { return true; }
    bool Undo() override { return true; }
    bool CanRedo() override { return false; }
};

struct ClosingCommand : TestCommand {
    ClosingCommand() : TestCommand("GuiCloseBlocker") {}
    bool PreventsClose() override { return prevent; }
    void OnAppClosing() override { ++closings; }
    bool prevent = true;
    int closings = 0;
};

std::string Text(const json_value& v, const char* key)
{
    std::string s;
    v.Get(key).GetString(s);
    return s;
}

class MainFrameGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalRecorder::Get().Reset();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        frame = CreateMainFrame();
        frame->SetSize(wxSize(1200, 900));
        frame->Show();
        frame->UpdateSetupPanel();
        frame->UpdateToolpathList();
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
    }
    void TearDown() override
    {
        SetPopupMenuPresenter({});
        SetDesktopOpener({});
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
        ModalRecorder::Get().Reset();
    }
    static CBrenvikDoc& doc() { return *GetController().GetDoc(); }
    LeftPane& pane() { return *frame->GetLeftPane(); }
    wxListView& list() { return *pane().GetToolpathList(); }
    std::shared_ptr<CMachineOp> AddOp(const wchar_t* name)
    {
        auto op = CreateMachineOp("drilling");
        op->SetDescription(name);
        doc().GetJob()->AddMachineOp(op);
        return op;
    }
    std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list().GetItemCount(); ++i)
            rows.push_back(list().GetItemText(i).ToStdWstring());
        return rows;
    }
    // Picks the item with this label from the next popup menu.
    void ChooseFromMenu(const wxString& label)
    {
        SetPopupMenuPresenter([label](wxWindow&, wxMenu& menu) {
            const int id = menu.FindItem(label);
            ASSERT_NE(id, wxNOT_FOUND) << label;
            wxCommandEvent choice(wxEVT_MENU, id);
            menu.ProcessEvent(choice);
        });
    }
    void SendListEvent(wxEventType type, long row)
    {
        wxListEvent event(type, list().GetId());
        event.SetEventObject(&list());
        event.m_itemIndex = row;
        list().GetEventHandler()->ProcessEvent(event);
    }
    void SendMouse(wxEventType type, int row, double fraction, bool leftDown)
    {
        wxRect rect;
        list().GetItemRect(row, rect);
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(rect.x + 5, rect.y + static_cast<int>(rect.height * fraction)));
        event.m_leftDown = leftDown;
        event.SetEventObject(&list());
        list().GetEventHandler()->ProcessEvent(event);
    }

    // As a menu item or accelerator would.
    void SendMenu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameGui, TheFrameAsBuiltWithThePaneBesideTheView)
{
    EXPECT_EQ(frame->GetId(), 11010);
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_EQ(frame->GetMinSize(), wxSize(700, 700));
    EXPECT_EQ(frame->GetView()->GetName(), "bvGLCanvas");
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_EQ(CreateMainFrame(), frame) << "made once";
    const wxSize client = frame->GetClientSize();
    EXPECT_EQ(pane().GetRect(), wxRect(0, 0, 300, client.y));
    EXPECT_EQ(frame->GetView()->GetRect(), wxRect(300, 0, client.x - 300, client.y));

    bv::SetDpiProvider([] { return std::pair<double, double>(144, 144); });
    bv::ForgetDpiScale();
    frame->SendSizeEvent();
    PumpUntilIdle();
    EXPECT_EQ(pane().GetSize().x, 450);
    EXPECT_EQ(frame->GetView()->GetRect(), wxRect(450, 0, client.x - 450, client.y));
    bv::SetDpiProvider({});
    bv::ForgetDpiScale();
    frame->SendSizeEvent();

    // One picture of the whole window for a person to look at.
    AddOp(L"Drill the holes");
    frame->UpdateToolpathList();
    PumpUntilIdle();
    const wxRect r = frame->GetScreenRect();
    wxBitmap shot(r.width, r.height);
    wxMemoryDC mem(shot);
    wxScreenDC screen;
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    shot.SaveFile("main_frame.png", wxBITMAP_TYPE_PNG);
}

TEST_F(MainFrameGui, AcceleratorsTurnTheViewSaveAndUndo)
{
    Recorder save("SaveJob");
    CGLEngine& engine = *frame->GetGLEngine();
    ASSERT_TRUE(FocusWindow(frame->GetView()));

    // The empty model of a new document: no direction changes anything.
    engine.SetRotation(10, 20);
    for (int key = '1'; key <= '7'; ++key)
        PressKey(key, wxMOD_CONTROL);
    PumpUntilIdle();
    EXPECT_EQ(engine.GetCamera().tilt, 20);
    EXPECT_EQ(engine.GetCamera().spin, 10);

    doc().SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 20, 10)));
    PressKey('2', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return engine.GetCamera().tilt == 180; }));
    EXPECT_EQ(engine.GetCamera().spin, 0);

    // The direction pans onto the model's centre; the fit of model and stock follows
    // from the event loop and brings their common centre to the middle of the view.
    engine.SetRotation(10, 20);
    SendMenu(ID_VIEW_DIRECTION_FIRST + 1);
    ExpectPoint(engine.GetCamera().pan, Point(20, 10, 5));
    BoundingBox fitted = doc().GetJob()->GetStock()->GetBoundingBox();
    fitted.Extend(Point(0, 0, 0));
    fitted.Extend(Point(40, 20, 10));
    const Point centre = (fitted.min + fitted.max) / 2.0;
    ASSERT_NE(centre, Point(20, 10, 5)) << "the stock must move the centre for the check to tell";
    int width = 0, height = 0;
    engine.GetSize(width, height);
    EXPECT_TRUE(WaitFor([&] {
        const Pointf p = engine.Project(Pointf(centre));
        return std::abs(p.x - width / 2.0) < 1 && std::abs(p.y - height / 2.0) < 1;
    })) << "fitted";

    PressKey('S', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return save.runs == 1; })) << "Ctrl+S posts SaveJob";

    // Undo with nothing to undo still refreshes the list and the rows.
    AddOp(L"Drill");
    doc().GetJob()->SetMachineWholeStock(true);
    PressKey('Z', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return list().GetItemCount() == 1; }));
    EXPECT_EQ(pane().GetLink("Area to Machine")->GetLabel(), "Whole Stock");
}

TEST_F(MainFrameGui, KeysWheelAndMarkerToggle)
{
    struct KeyHook : UICallback {
        bool OnKey(wxKeyEvent& event, bool down) override
        {
            keys.push_back(event.GetKeyCode());
            return event.GetKeyCode() == 'q';
        }
        std::vector<int> keys;
    } hook;
    frame->GetGLEngine()->SetUICallback(&hook);
    auto sendChar = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(frame);
        frame->ProcessWindowEvent(key);
        return key.GetSkipped();
    };
    EXPECT_FALSE(sendChar('q')) << "the hook used it";
    EXPECT_FALSE(sendChar(WXK_LEFT)) << "arrows are consumed";
    EXPECT_TRUE(sendChar('x')) << "others go on";
    EXPECT_EQ(hook.keys, (std::vector<int>{'q', WXK_LEFT, 'x'}));
    frame->GetGLEngine()->SetUICallback(nullptr);

    int wheels = 0;
    frame->GetView()->Bind(wxEVT_MOUSEWHEEL, [&](wxMouseEvent&) { ++wheels; });
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    frame->ProcessWindowEvent(wheel);
    EXPECT_EQ(wheels, 1);

    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    prefs.Remove("ShowFullProgramZero");
    bool full = true;
    SendMenu(ID_TOGGLE_ZERO_MARKER);
    ASSERT_TRUE(prefs.GetBool("ShowFullProgramZero", full));
    EXPECT_FALSE(full) << "missing counts as shown";
    SendMenu(ID_TOGGLE_ZERO_MARKER);
    prefs.GetBool("ShowFullProgramZero", full);
    EXPECT_TRUE(full);
}

TEST_F(MainFrameGui, ARunningCommandVetoesTheCloseAndTheCloseItemTakesTheSameRoad)
{
    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    for (const char* key : {"WindowPosX", "WindowPosY", "WindowSizeX", "WindowSizeY"})
        prefs.Remove(key);
    ClosingCommand blocker;
    blocker.SetRunning(true);
    EXPECT_FALSE(frame->Close(false));
    PumpUntilIdle();
    ASSERT_EQ(GetMainFrame(), frame) << "vetoed";
    EXPECT_FALSE(prefs.HasKey("WindowPosX"));
    EXPECT_EQ(blocker.closings, 0);

    // "&Close" while the command runs is refused too.
    SendMenu(wxID_EXIT);
    PumpUntilIdle();
    ASSERT_EQ(GetMainFrame(), frame);

    blocker.SetRunning(false);
    const wxSize size = frame->GetSize();
    SendMenu(wxID_EXIT);
    ASSERT_TRUE(WaitFor([] { return GetMainFrame() == nullptr; }));
    EXPECT_EQ(blocker.closings, 1);
    int width = 0;
    EXPECT_TRUE(prefs.GetInt("WindowSizeX", width));
    EXPECT_EQ(width, size.x);
    for (const char* key : {"WindowPosX", "WindowPosY", "WindowSizeY"})
        EXPECT_TRUE(prefs.HasKey(key)) << key;
}

TEST_F(MainFrameGui, AboutShowsTheVersionAndOpensTheDataFolderThroughTheOpener)
{
    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& arg) {
        opened.push_back(arg);
        return true;
    });
    // Start-up makes the folder; the opener is only asked for one that exists.
    CreateFolderIfMissing(GetUserDataDir(), 0700);
    ModalRecorder::Get().answers = {wxID_YES, wxID_NO};
    SendMenu(wxID_ABOUT);
    EXPECT_TRUE(opened.empty()) << "Ok only closes";
    SendMenu(wxID_ABOUT);
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 2u);
    const auto& box = ModalRecorder::Get().shown[1];
    EXPECT_EQ(box.caption, L"About Brenvik V9.55");
    EXPECT_EQ(box.parent, frame);
    EXPECT_EQ(box.yesLabel, L"Ok");
    EXPECT_EQ(box.noLabel, L"Open Data Directory");
    const std::wstring& m = box.message;
    EXPECT_EQ(m.rfind(L"Brenvik V9.55 Build 55\n\n", 0), 0u) << m;
    for (const std::wstring& part : std::vector<std::wstring>{L"\n\nBuild Date: 04/29/2025", L"\n\nDPI Scaling: 1.00\nContent Scaling: 1.00\n",
                                    L"Data Directory:\n" + GetUserDataDir(), L"\n\n64-Bit Version"})
        EXPECT_NE(m.find(part), std::wstring::npos) << part;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(wxFileName::DirName(opened[0]).GetFullPath(), wxFileName::DirName(GetUserDataDir()).GetFullPath());
}

TEST_F(MainFrameGui, TheManualAndGettingStartedOpenTheirAddresses)
{
    EXPECT_EQ(ManualUrl(), wxFileName::FileNameToURL(wxFileName(wxString(GetDocsDir()) + "Brenvik7.pdf")));
    EXPECT_TRUE(ManualUrl().StartsWith("file:///")) << ManualUrl();
    EXPECT_FALSE(ManualUrl().StartsWith("file:////"));
    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& arg) {
        opened.push_back(arg);
        return true;
    });
    SendMenu(ID_GETTING_STARTED);
    EXPECT_EQ(opened, std::vector<std::string>{GetGettingStartedUrl()});
}

TEST_F(MainFrameGui, EveryPanelLinkRunsItsCommand)
{
    struct Link {
        const char* label;
        const char* command;
    };
    const Link links[] = {
        {"Material", "selectmaterial"},      {"Stock", "definestock2"},
        {"Program Zero", "SetProgramZero3a"}, {"Max Depth", "setmaxdepth"},
        {"Machine Regions", "DefineBoundary"}, {"Supports", "MoveSupports"},
        {"Job Type", "SetJobType"},          {"Tolerance:", "settolerance"},
        {"Area to Machine", "SetAreaToMachine"}, {"Distance Around Geometry", "setmachiningmargin"},
    };
    for (const Link& l : links) {
        Recorder command(l.command);
        wxGenericHyperlinkCtrl* link = pane().GetLink(l.label);
        ASSERT_NE(link, nullptr) << l.label;
        pane().Scroll(0, link->GetPosition().y + pane().GetViewStart().y - 20);
        PumpUntilIdle();
        ClickWindow(link);
        EXPECT_TRUE(WaitFor([&] { return command.runs == 1; })) << l.label;
        if (!command.args.empty()) {
            EXPECT_FALSE(command.args[0].IsDefined()) << l.label;
        }
    }
    pane().Scroll(0, 0);

    Recorder open("Open");
    ClickWindow(frame->FindWindow(10001));
    EXPECT_TRUE(WaitFor([&] { return open.runs == 1; }));

    // Popup menus, alternating between the two owners so that no two clicks
    // on one window read as a double click.
    Recorder tools("ListTools"), machine("selectmachine"), scale("ScaleGeometry"), rotate("RotateGeometry");
    wxWindow* setupButton = frame->FindWindow(10002);
    wxWindow* rotateLink = pane().GetLink("Rotate / Scale");
    const std::pair<wxWindow*, const char*> choices[] = {
        {setupButton, "List Tools"}, {rotateLink, "Scale Geometry"},
        {setupButton, "Set Machine"}, {rotateLink, "Rotate Geometry"}};
    for (const auto& [owner, item] : choices) {
        ChooseFromMenu(item);
        ClickWindow(owner);
        PumpUntilIdle();
    }
    for (Recorder* r : {&tools, &machine, &scale, &rotate})
        EXPECT_EQ(r->runs, 1) << r->name;

    std::vector<std::string> opened;
    SetDesktopOpener([&](const std::string& arg) {
        opened.push_back(arg);
        return true;
    });
    ChooseFromMenu("Getting Started");
    ClickWindow(frame->FindWindow(10003));
    EXPECT_TRUE(WaitFor([&] { return opened.size() == 1; }));
}

TEST_F(MainFrameGui, PanelRowsHideForAReliefAndTheMarginKeepsItsSpace)
{
    const wxSize before = pane().GetSizer()->GetMinSize();
    doc().GetJob()->SetMachineWholeStock(true);
    frame->UpdateSetupPanel();
    EXPECT_FALSE(pane().GetLink("Distance Around Geometry")->IsShown());
    EXPECT_FALSE(pane().GetRowLabel("Distance Around Geometry")->IsShown());
    EXPECT_EQ(pane().GetSizer()->GetMinSize(), before) << "the hidden row keeps its space";
    EXPECT_EQ(pane().GetLink("Area to Machine")->GetLabel(), "Whole Stock");

    doc().SetGeometry(std::make_shared<bvReliefModel>());
    frame->UpdateSetupPanel();
    EXPECT_FALSE(pane().GetLink("Supports")->IsShown());
    EXPECT_FALSE(pane().GetRowLabel("Job Type")->IsShown());

    CBrenvik::GetPrefs().SetBool("DisplayMM", true);
    frame->UpdateSetupPanel();
    EXPECT_EQ(pane().GetLink("Tolerance:")->GetLabel(), "0.0250 mm");
    CBrenvik::GetPrefs().SetBool("DisplayMM", false);
}

TEST_F(MainFrameGui, PreferencesRefreshTheRowsAndTheList)
{
    AddOp(L"Drill");
    wxString shownTitle;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        shownTitle = dialog->GetTitle();
        // What the dialog's OK would store, then Cancel: the refresh follows either way.
        CBrenvik::GetPrefs().SetBool("DisplayMM", true);
        dialog->EndModal(wxID_CANCEL);
    };
    SendMenu(wxID_PREFERENCES);
    EXPECT_FALSE(shownTitle.empty()) << "the preferences dialog was shown";
    EXPECT_EQ(pane().GetLink("Tolerance:")->GetLabel(), "0.0250 mm");
    EXPECT_EQ(list().GetItemCount(), 1);
    CBrenvik::GetPrefs().SetBool("DisplayMM", false);
}

TEST_F(MainFrameGui, TheToolpathListEditsDeletesEnablesAndCalculates)
{
    EXPECT_EQ(list().GetItemCount(), 0);
    EXPECT_FALSE(pane().GetCalculateButton()->IsShown());
    EXPECT_FALSE(pane().GetClearAllButton()->IsShown());

    auto a = AddOp(L"Holes");
    auto b = AddOp(L"Pockets");
    frame->UpdateToolpathList();
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L" [Top Setup]   Holes", L" [Top Setup]   Pockets"}));
    EXPECT_TRUE(pane().GetCalculateButton()->IsShown());
    EXPECT_EQ(pane().GetCalculateButton()->GetLabel(), "Calculate Toolpaths");

    // A check changes only the flag: a drag in progress survives, so no rebuild.
    SendListEvent(wxEVT_LIST_BEGIN_DRAG, 0);
    list().CheckItem(1, false);
    PumpUntilIdle();
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_EQ(pane().GetDragSourceRow(), 0);
    list().CheckItem(1, true);
    EXPECT_TRUE(b->IsEnabled());

    Recorder edit("EditToolpath"), del("DeleteToolpath"), inspect("InspectToolpath");
    SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, 1);
    ASSERT_EQ(edit.args.size(), 1u);
    EXPECT_EQ(Text(edit.args[0], "UUID"), b->GetUUID());

    ChooseFromMenu("Delete");
    SendListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 0);
    ASSERT_EQ(del.args.size(), 1u);
    EXPECT_EQ(Text(del.args[0], "UUID"), a->GetUUID());
    SendListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, -1);
    EXPECT_EQ(del.args.size(), 1u) << "off the rows";

    ClickWindow(pane().GetClearAllButton());
    ASSERT_TRUE(WaitFor([&] { return del.args.size() == 2; }));
    EXPECT_FALSE(del.args[1].IsDefined());
    ClickWindow(pane().GetCalculateButton());
    EXPECT_TRUE(WaitFor([&] { return inspect.runs == 1; }));

    a->MarkCalculated();
    b->MarkCalculated();
    frame->UpdateToolpathList();
    EXPECT_EQ(pane().GetCalculateButton()->GetLabel(), "Show Toolpaths");
}

TEST_F(MainFrameGui, DraggingARowReordersItsSetup)
{
    auto names = [&] {
        std::vector<std::wstring> out;
        for (const auto& op : doc().GetJob()->GetSetup(0)->GetOps())
            out.push_back(op->GetDescription());
        return out;
    };
    AddOp(L"A");
    AddOp(L"B");
    AddOp(L"C");
    frame->UpdateToolpathList();

    SendListEvent(wxEVT_LIST_BEGIN_DRAG, 0);
    SendMouse(wxEVT_MOTION, 1, 0.75, true);
    SendMouse(wxEVT_LEFT_UP, 1, 0.75, false);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"B", L"A", L"C"}));
    EXPECT_EQ(Rows()[0], L" [Top Setup]   B") << "the list is rebuilt";

    // Motion without a button abandons the drag; the button-up then does nothing.
    SendListEvent(wxEVT_LIST_BEGIN_DRAG, 2);
    SendMouse(wxEVT_MOTION, 0, 0.25, false);
    EXPECT_EQ(pane().GetDragSourceRow(), -1);
    SendMouse(wxEVT_LEFT_UP, 0, 0.25, false);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"B", L"A", L"C"}));

    SendListEvent(wxEVT_LIST_BEGIN_DRAG, 2);
    SendMouse(wxEVT_MOTION, 0, 0.25, true);
    SendMouse(wxEVT_LEFT_UP, 0, 0.25, false);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"C", L"B", L"A"}));
}

TEST_F(MainFrameGui, DroppedFilesOpenTheFirstOnlyAndAFailureIsShown)
{
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    ASSERT_NE(dynamic_cast<wxFileDropTarget*>(frame->GetView()->GetDropTarget()), nullptr);
    TempDir dir;
    Recorder import("open_stl_file");
    EXPECT_TRUE(target->OnDropFiles(0, 0, wxArrayString()));
    PumpUntilIdle();
    EXPECT_EQ(import.runs, 0);

    wxArrayString files;
    for (const char* name : {"one.stl", "two.stl", "three.stl"})
        files.Add(wxString::FromUTF8(dir.Write(name, BinaryStl(BoxRecords(1, 1, 1)))));
    EXPECT_TRUE(target->OnDropFiles(5, 5, files));
    ASSERT_TRUE(WaitFor([&] { return import.runs == 1; }));
    PumpUntilIdle();
    ASSERT_EQ(import.args.size(), 1u) << "the first file only";
    EXPECT_EQ(Text(import.args[0], "filename"), files[0].utf8_string());
    EXPECT_FALSE(import.args[0].HasMember("replace")) << "a plain open";
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());

    wxArrayString missing;
    missing.Add(wxString::FromUTF8((dir.path() / "gone.stl").string()));
    EXPECT_FALSE(target->OnDropFiles(5, 5, missing));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Couldn't Open File.");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    EXPECT_EQ(ModalRecorder::Get().shown[0].parent, frame);
}

TEST_F(MainFrameGui, AnOpenedModelIsListedShownObliquelyAndFitted)
{
    EXPECT_EQ(&GetImportWindow(), frame);
    TempDir dir;
    const std::string path = dir.Write("box.stl", BinaryStl(BoxRecords(30, 20, 10)));
    doc().PushUndo(std::make_shared<NamedUndo>());
    CGLEngine& engine = *frame->GetGLEngine();
    engine.SetRotation(10, 20);

    ASSERT_TRUE(RunCommandJson("open_stl_file", "{\"filename\": \"" + path + "\", \"units\": \"mm\", \"no_orient\": true}"));
    EXPECT_EQ(frame->GetRecentFiles().Get(0), ToWide(path));
    EXPECT_FALSE(doc().CanUndo());
    EXPECT_EQ(engine.GetCamera().tilt, -45);
    EXPECT_EQ(engine.GetCamera().spin, 45);

    // The gold model fills the middle of the fitted view, the machine's plate
    // or the background its corners.
    const wxImage shown = ReadViewPixels(frame->GetView());
    ASSERT_TRUE(shown.IsOk());
    const int w = shown.GetWidth(), h = shown.GetHeight();
    EXPECT_TRUE(IsGold(shown, w / 2, h / 2));
    EXPECT_FALSE(IsGold(shown, 5, 5));
    EXPECT_FALSE(IsGold(shown, w - 5, h - 5));
}

TEST_F(MainFrameGui, CommandsAndPreferencesReachTheViewUntilTheWindowGoes)
{
    CGLEngine* engine = frame->GetGLEngine();
    EXPECT_EQ(GetCommandViewEngine(), engine);

    SetShowFullProgramZero(true);
    SetShowFullProgramZeroInView(false);
    EXPECT_FALSE(GetShowFullProgramZero());
    const int frames = frame->GetView()->GetFrameCount();
    RefreshViewIfShown();
    EXPECT_GT(frame->GetView()->GetFrameCount(), frames) << "redrawn at once";
    SetShowFullProgramZero(true);

    // A ribbon switches lighting off through the engine, which remembers it.
    struct LightingLayer : bvGL::GLLayer {
        int lightingOff = 0;
        void Enable(GLenum) override {}
        void Disable(GLenum cap) override { lightingOff += cap == GL_LIGHTING; }
        void DepthFunc(GLenum) override {}
        void DepthMask(bool) override {}
        void LightModelTwoSide() override {}
        void Viewport(int, int) override {}
        void LoadOrtho(double, double, double) override {}
        void LoadModelView(const float*) override {}
        void InitLights() override {}
        void PlaceLight() override {}
    } layer;
    struct RibbonController : CRenderStandard {
        void Draw(bool, CBrenvikDoc*) override
        {
            ResourceTexture ribbon;
            ribbon.DrawRibbon(Point(0, 0, 0), Point(1, 0, 0), 1, Point(1, 0, 0), Point(0, 1, 0));
            ribbon.DrawRibbon(Point(0, 0, 0), Point(1, 0, 0), 1, Point(1, 0, 0), Point(0, 1, 0));
            drawn = true;
        }
        bool drawn = false;
    };
    auto ribbons = std::make_shared<RibbonController>();
    engine->SetGLLayer(layer);
    engine->SetRenderController(ribbons);
    frame->RefreshView();
    ASSERT_TRUE(ribbons->drawn);
    EXPECT_EQ(layer.lightingOff, 1) << "the second ribbon finds lighting off already";

    const ImportWindow* asImportWindow = frame;
    frame->Destroy();
    PumpUntilIdle();
    EXPECT_EQ(GetCommandViewEngine(), nullptr);
    EXPECT_NE(&GetImportWindow(), asImportWindow);
    SetShowFullProgramZeroInView(false);
    EXPECT_TRUE(GetShowFullProgramZero()) << "no view, no switch";
    RefreshViewIfShown();
    SetShowFullProgramZero(true);
}

}  // namespace
