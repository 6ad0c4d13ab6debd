// The hole list and the drill selection dialog on a real display, and
// "capholes" through the real hole list with its markers read back from a
// real OpenGL view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "MainFrameWindow.h"
#include "camlib/bvOpParallelFinish.h"
#include "Brenvik.h"
#include "bv/str.h"
#include "PreferenceStore.h"
#include "commands/dlgHoles.h"
#include "commands/dlgSelectDrills.h"
#include "dialog_driver.h"
#include "gui/PopupMenus.h"
#include "hole_command_support.h"
#include "hostile_numbers.h"
#include "modal_hook.h"
#include "ui_actions.h"
#include "view/Scene2.h"
#include "view_test_canvas.h"

namespace {

// The heights are the same for every hole. With a list top of 10 they give a depth of 10 - 4 = 6
// mm, which the rows show as 0.236 in.
hole Hole(double x, double y, double d, bool enabled, int type = kHoleBlind)
{
    hole h;
    h.p = Point2d(x, y);
    h.diameter = d;
    h.zmin = 4;
    h.zmax = 10;
    h.enabled = enabled;
    h.type = type;
    return h;
}

// Hands the event straight to the list's handlers, which have finished when this returns, so a
// test can check the outcome on the next line. The list's own selection is not touched; a test
// that needs a row really selected sets its state separately. The handlers learn the row from
// m_itemIndex.
void SendListEvent(wxListCtrl* list, wxEventType type, long row)
{
    wxListEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(event);
}

// Replaces the display of a popup menu by an immediate choice, so that no real menu blocks the
// test. The presenter stays in place until another is set, and it keeps the pointer to the offered
// labels, so that vector must live as long as the presenter can still be called.
void ChooseFromMenu(const wxString& label, std::vector<wxString>* offered = nullptr)
{
    SetPopupMenuPresenter([label, offered](wxWindow&, wxMenu& menu) {
        if (offered)
            for (const wxMenuItem* item : menu.GetMenuItems())
                offered->push_back(item->GetItemLabelText());
        // The lookup goes by the complete label, so "Enable" finds the single-hole entry and not
        // "Enable All".
        const int id = menu.FindItem(label);
        // A missing label ends only this callback. The failure is recorded, nothing is chosen, and
        // the test itself goes on.
        ASSERT_NE(id, wxNOT_FOUND) << label;
        wxCommandEvent choice(wxEVT_MENU, id);
        menu.ProcessEvent(choice);
    });
}

wxString Cell(wxListCtrl* list, long row, int column) { return list->GetItemText(row, column); }

// Runs the steps one per timer tick while the window with the id is shown, so
// a test can act inside a command's own waiting loop.
class StepsWhileShown {
public:
    // Create this before running the command: the command blocks in its own loop, and only the
    // timer events handled there bring control back to the test. The window need not exist yet,
    // because it is looked up by its id at every tick.
    StepsWhileShown(int id, std::vector<std::function<void(wxWindow*)>> steps) : id(id), steps(std::move(steps))
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        timer.Start(60);
    }
    // The timer's handler holds a pointer to this object, so ticking has to end before the object
    // goes away.
    ~StepsWhileShown() { timer.Stop(); }
    // Compared with the number of steps after the command, this shows whether the command waited
    // long enough for all of them to begin.
    std::size_t done = 0;

private:
    void Tick()
    {
        // A step may handle events itself, for instance when it presses a button or paints, and
        // the timer can then fire again inside it. Without the flag the next step would start
        // before the current one has finished.
        if (running || done >= steps.size())
            return;
        // Until the window is found and visible a tick does nothing, so no step is used up before
        // the dialog opens or after it is hidden.
        wxWindow* window = wxWindow::FindWindowById(id);
        if (!window || !window->IsShown())
            return;
        // The next step waits until the command has redrawn after the last one.
        if (auto* list = dynamic_cast<dlgHoles*>(window); list && list->changed)
            return;
        running = true;
        // The index moves on before the step runs, so the counter stands for steps started,
        // including one that a failed ASSERT cut short.
        steps[done++](window);
        running = false;
    }
    int id;
    std::vector<std::function<void(wxWindow*)>> steps;
    wxTimer timer;
    bool running = false;
};

class HoleDialogsGui : public HoleCommandTest {
protected:
    void SetUp() override
    {
        HoleCommandTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        // The presenter goes first, since it may still point at a vector from the test that has
        // just ended. The recorder is reset on both sides of a test so that no driver or recorded
        // message carries over.
        SetPopupMenuPresenter({});
        ModalRecorder::Get().Reset();
        HoleCommandTest::TearDown();
    }
};

TEST_F(HoleDialogsGui, HoleListShowsRowsAndFollowsTheMenuAndDoubleClicks)
{
    dlgHoles dialog(nullptr, dlgHoles::kDialogId, "Hole Locations", wxDefaultPosition, wxSize(400, 300),
                    wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);
    // The dialog's data has to be in place before it is shown, because the rows are filled from it
    // at that moment.
    dialog.displayMM = false;
    dialog.topZ = 10;
    // Hole 0 has a diameter of 25.4; holes 1, 3 and 5 have 6.004 and holes 2, 4 and 6 have 6.0,
    // close enough to count as one diameter. Holes 0 to 4 are enabled. The type is the index
    // modulo 4, so row 0 reads "ERROR" and row 2 "Thru".
    for (int i = 0; i < 7; ++i)
        dialog.holes.push_back(Hole(25.4 * i, 2.54, i == 0 ? 25.4 : 6.0 + 0.004 * (i % 2), i < 5, i % 4));
    // In spite of its name this call returns 1 at once and leaves the dialog open, which is why
    // the test can go on to inspect and operate it.
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_TRUE(WaitUntilShown(&dialog));
    wxListCtrl* list = dialog.GetList();
    ASSERT_EQ(list->GetItemCount(), 7);
    ASSERT_EQ(list->GetColumnCount(), 5);
    EXPECT_EQ(Cell(list, 0, 0), "X");
    EXPECT_EQ(Cell(list, 0, 1), "1.000");
    // Hole 1 lies at x = 25.4 and y = 2.54, shown in inches as 1.000 and 0.100.
    EXPECT_EQ(Cell(list, 1, 2), "1.000  , 0.100");
    EXPECT_EQ(Cell(list, 0, 3), "0.236");
    EXPECT_EQ(Cell(list, 0, 4), "ERROR");
    EXPECT_EQ(Cell(list, 2, 4), "Thru");
    EXPECT_EQ(Cell(list, 6, 0), "");
    EXPECT_EQ(list->GetItemBackgroundColour(0), wxColour(128, 255, 128));
    EXPECT_EQ(list->GetItemBackgroundColour(6), wxColour(255, 128, 128));
    EXPECT_EQ(dialog.GetCountLabel()->GetLabel(), "5 of 7 Holes Selected");
    EXPECT_EQ(dialog.GetCountLabel()->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(dialog.selectedIndex, -1);

    // "Disable This Diameter" on the 6.000 mm hole takes the 6.004 mm ones too.
    std::vector<wxString> offered;
    ChooseFromMenu("Disable This Diameter", &offered);
    SendListEvent(list, wxEVT_LIST_ITEM_RIGHT_CLICK, 2);
    // Five of the seven holes are enabled at this point, so the menu holds both the enabling and
    // the disabling entries. Afterwards only hole 0 with its 25.4 mm diameter is left enabled.
    EXPECT_EQ(offered.size(), 6u);
    EXPECT_EQ(dialog.GetCountLabel()->GetLabel(), "1 of 7 Holes Selected");
    EXPECT_TRUE(dialog.holes[0].enabled);

    ChooseFromMenu("Disable All");
    SendListEvent(list, wxEVT_LIST_ITEM_RIGHT_CLICK, 0);
    EXPECT_EQ(dialog.GetCountLabel()->GetLabel(), "0 of 7 Holes Selected");
    EXPECT_EQ(list->GetItemBackgroundColour(0), wxColour(255, 128, 128));
    EXPECT_EQ(Cell(list, 0, 0), "");

    // With none enabled only the enabling entries are offered.
    offered.clear();
    ChooseFromMenu("Enable", &offered);
    SendListEvent(list, wxEVT_LIST_ITEM_RIGHT_CLICK, 3);
    EXPECT_EQ(offered, (std::vector<wxString>{"Enable All", "Enable This Diameter", "Enable"}));
    EXPECT_TRUE(dialog.holes[3].enabled);
    EXPECT_EQ(dialog.GetCountLabel()->GetLabel(), "1 of 7 Holes Selected");

    // Cleared by hand so that the check below can only see the flag being set by the selection.
    dialog.changed = false;
    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, 4);
    EXPECT_EQ(dialog.selectedIndex, 4);
    EXPECT_TRUE(dialog.changed);
    // Activating a row, as a double click does, toggles its hole and also drops the selection.
    // Hole 3 was enabled through the menu and hole 4 is enabled here, which makes the count 2.
    SendListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 4);
    EXPECT_TRUE(dialog.holes[4].enabled);
    EXPECT_EQ(dialog.selectedIndex, -1);
    EXPECT_EQ(Cell(list, 4, 0), "X");
    EXPECT_EQ(dialog.GetCountLabel()->GetLabel(), "2 of 7 Holes Selected");

    // The return code stays 0 while the dialog is open and takes the button's id only when OK is
    // pressed.
    EXPECT_EQ(dialog.GetReturnCode(), 0);
    PressButton(&dialog, wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

TEST_F(HoleDialogsGui, HoleListCancelHidesWithTheCodeUnchangedAndAnEmptyListCountsNothing)
{
    dlgHoles dialog(nullptr, dlgHoles::kDialogId, "Hole Locations", wxDefaultPosition, wxSize(400, 300),
                    wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);
    EXPECT_EQ(dialog.ShowModal(), 1);
    // A second call on a visible dialog is refused with 0 and does not open it again.
    EXPECT_EQ(dialog.ShowModal(), 0);  // already shown
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
    EXPECT_EQ(dialog.GetCountLabel()->GetLabel(), "0 of 0 Holes Selected");
    PressButton(&dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog.IsShown());
    // Cancel leaves the return code at 0, the same value as before any button was pressed. A
    // waiting caller therefore needs IsEnded to tell a cancelled dialog from an open one.
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetReturnCode(), 0);
}

// Over a black background: the white centre line and the grey marker of a
// ticked hole; nothing where an unticked hole is.
TEST_F(HoleDialogsGui, CapHolesDrawsMarkersForTickedHolesAndCapsThem)
{
    ViewTestCanvas view{400, 400};
    scene2::object_table& table = scene2::object_table::Get();
    // The object table is shared by the whole process, so the markers are counted as a difference
    // from this starting value.
    const std::uint32_t objectsBefore = table.Count();
    auto op = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(op);
    op->MarkCalculated();

    Rgb line, marker, unticked;
    std::uint32_t markerObjects = 0;
    // Two passes: the first only sets the camera, the second draws with it. The camera also stays
    // in place for the PixelAt calls that turn model points into pixels later.
    const auto paint = [&] {
        ASSERT_TRUE(view.Paint([&] {
            view.Engine().SetRotation(0, -90);  // from the front: x across, z up
            view.Engine().ZoomToBox(Point(0, 0, 0), Point(100, 60, 30));
            view.Engine().CentreOn(Point(50, 30, 10));
        }));
        ASSERT_TRUE(view.Paint([&] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The wide line makes sure that the pixel read on the hole's axis lies on the line and
            // not next to it. The width is OpenGL state that outlasts this pass, so it is set back
            // after drawing.
            glLineWidth(3.0f);
            table.Draw(view.Engine());
            glLineWidth(1.0f);
        }));
    };
    // The three steps depend on their order. The first unticks a hole; the second runs only after
    // the command has redrawn the markers and reads them; the third presses OK, which lets the
    // command finish.
    StepsWhileShown steps(dlgHoles::kDialogId, {
        [&](wxWindow* window) {
            // Untick the 8 mm through hole.
            auto* dialog = dynamic_cast<dlgHoles*>(window);
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->holes.size(), 3u);
            // The row is searched for by the hole's x position of 40, so the test does not depend
            // on the order in which the holes were measured.
            for (long row = 0; row < 3; ++row)
                if (std::fabs(dialog->holes[static_cast<std::size_t>(row)].p.x - 40) < 1e-3)
                    SendListEvent(dialog->GetList(), wxEVT_LIST_ITEM_ACTIVATED, row);
        },
        [&](wxWindow*) {
            markerObjects = table.Count() - objectsBefore;
            paint();
            // The line below the blind hole's floor, the marker above it.
            line = view.PixelAt(Point(15, 15, 2));
            // The offset of 3.5 keeps this sample off the white centre line at x = 15. The next
            // sample is 2 from the axis of the 8 mm hole, inside its radius of 4, where a marker
            // would show if the hole were still ticked.
            marker = view.PixelAt(Point(15 + 3.5, 15, 20));
            unticked = view.PixelAt(Point(40 + 2, 15, 5));
        },
        [&](wxWindow* window) { PressButton(window, wxID_OK); },
    });
    ASSERT_TRUE(RunCommandJson("capholes"));
    // Without this check a command that returned early would leave the colours unset and the later
    // failures hard to explain.
    EXPECT_EQ(steps.done, 3u);

    EXPECT_EQ(markerObjects, 2u);
    const auto describe = [](const Rgb& c) { return testing::Message() << c.r << " " << c.g << " " << c.b; };
    // The weakest channel must still be bright, which only a near white pixel meets. The marker
    // has to be neither black nor white, with red and blue nearly equal, as in a grey; the
    // unticked spot must stay as black as the cleared background.
    EXPECT_GT(std::min({line.r, line.g, line.b}), 0.8) << describe(line);
    EXPECT_GT(marker.r, 0.1) << describe(marker);
    EXPECT_LT(marker.r, 0.7) << describe(marker);
    EXPECT_NEAR(marker.r, marker.b, 0.05) << describe(marker);
    EXPECT_LT(unticked.r + unticked.g + unticked.b, 0.05) << describe(unticked);
    // Closing the list has to take the markers out of the shared table again.
    EXPECT_EQ(table.Count(), objectsBefore);

    // Both holes left ticked are closed by one cap object.
    ASSERT_EQ(CountKind(kPolygonCap), 1);
    EXPECT_TRUE(op->NeedsCalculation());
}

TEST_F(HoleDialogsGui, CapHolesCancelOrAHiddenMainWindowChangesNothing)
{
    const DocumentSnapshot before = TakeSnapshot(doc());
    {
        StepsWhileShown steps(dlgHoles::kDialogId, {[](wxWindow* window) { PressButton(window, wxID_CANCEL); }});
        ASSERT_TRUE(RunCommandJson("capholes"));
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(model().GetObjectCount(), 1);
    EXPECT_EQ(TakeSnapshot(doc()), before);

    // The command watches the registered main window while it waits, so this part needs a real,
    // visible frame.
    wxFrame* main = new wxFrame(nullptr, wxID_ANY, "main");
    main->Show();
    SetMainFrameWindow(main);
    {
        // The main window goes away while the list is up; OK pressed later is never seen.
        StepsWhileShown steps(dlgHoles::kDialogId, {[main](wxWindow*) { main->Hide(); }});
        // No step presses a button here, so the hidden main window is the only thing that ends the
        // wait. The command then returns true, just as after Cancel, and adds no caps.
        ASSERT_TRUE(RunCommandJson("capholes"));
    }
    // The registration is removed before the frame is destroyed, so that it never refers to a
    // window that is gone.
    SetMainFrameWindow(nullptr);
    main->Destroy();
    EXPECT_EQ(model().GetObjectCount(), 1);
    EXPECT_EQ(TakeSnapshot(doc()), before);
}

// "drill" through both real dialogs: one hole dropped in the list, a value
// typed into the drill dialog; then the operations and the stored settings.
TEST_F(HoleDialogsGui, DrillRunsThroughTheRealHoleListAndDrillDialog)
{
    // Saved drill settings from an earlier run must not take part, and the saved tool number
    // checked at the end has to come from this run.
    CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
    ViewTestCanvas view{400, 400};
    scene2::object_table& table = scene2::object_table::Get();
    Rgb kept, dropped;
    // These steps drive only the hole list, which runs on the command's own waiting loop. The
    // drill dialog that follows is a modal one and is driven through the recorder's callback
    // further down.
    StepsWhileShown steps(dlgHoles::kDialogId, {
        [&](wxWindow* window) {
            auto* dialog = dynamic_cast<dlgHoles*>(window);
            ASSERT_NE(dialog, nullptr);
            for (long row = 0; row < static_cast<long>(dialog->holes.size()); ++row)
                if (std::fabs(dialog->holes[static_cast<std::size_t>(row)].p.x - 40) < 1e-3)
                    SendListEvent(dialog->GetList(), wxEVT_LIST_ITEM_ACTIVATED, row);
        },
        [&](wxWindow*) {
            // The camera is set in a pass of its own before the scene is drawn, and the samples
            // below rely on that camera too.
            ASSERT_TRUE(view.Paint([&] {
                view.Engine().SetRotation(0, -90);
                view.Engine().ZoomToBox(Point(0, 0, 0), Point(100, 60, 30));
                view.Engine().CentreOn(Point(50, 30, 10));
            }));
            ASSERT_TRUE(view.Paint([&] {
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                table.Draw(view.Engine());
            }));
            // This point is 3.5 beside the axis of the blind hole that stays in the list; the next
            // one lies within the 8 mm hole that was dropped.
            kept = view.PixelAt(Point(15 + 3.5, 15, 20));
            dropped = view.PixelAt(Point(40 + 2, 15, 5));
        },
        [&](wxWindow* window) { PressButton(window, wxID_OK); },
    });
    std::vector<wxString> rows;
    // The driver is set before the command runs because the command does not return until the
    // modal dialog is closed, and only this callback can close it.
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        auto* d = dynamic_cast<dlgSelectDrills*>(shown);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->drillList->GetItemCount(); ++i)
            rows.push_back(d->drillList->GetItemText(i));
        d->drillList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The handler for this event loads row 1 into the fields, so the event must come before
        // the typing. Otherwise the 12 would be entered for the spot drill that is shown first.
        SendListEvent(d->drillList, wxEVT_LIST_ITEM_SELECTED, 1);
        // ChangeValue sends no text event, so the dialog has to read the field itself when OK is
        // pressed.
        d->toolNumberText->ChangeValue("12");
        PressButton(d, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("drill"));
    EXPECT_EQ(steps.done, 3u);

    const auto describe = [](const Rgb& c) { return testing::Message() << c.r << " " << c.g << " " << c.b; };
    EXPECT_GT(kept.r, 0.15) << describe(kept);
    EXPECT_NEAR(kept.r, kept.b, 0.05) << describe(kept);
    EXPECT_LT(dropped.r + dropped.g + dropped.b, 0.05) << describe(dropped);

    // The plate's holes but the dropped 8 mm one: 30 and 10 mm.
    EXPECT_EQ(rows, (std::vector<wxString>{"Spot Drill", "30.000", "10.000"}));
    std::vector<std::wstring> names;
    for (const auto& op : AllOps())
        names.push_back(op->GetDisplayName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Spot Drill", L"30.000 Drill", L"10.000 Drill"}));
    int toolNumber = 0;
    // Settings are saved per drill under the diameter with four decimals and its unit. Row 1 is
    // the 30 mm drill, so the typed 12 is expected under that key.
    EXPECT_TRUE(CBrenvik::GetPrefs().SetModified().Get("drills").Get("30.0000 mm").Get("toolNumber").GetInt(toolNumber));
    EXPECT_EQ(toolNumber, 12);
    // The preferences are shared with other tests, one of which expects no drill settings to be
    // present.
    CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
}

TEST_F(HoleDialogsGui, DrillCancelOfEitherDialogChangesNothing)
{
    const DocumentSnapshot before = TakeSnapshot(doc());
    {
        // Cancelling the hole list ends the command before the drill dialog, so no modal driver is
        // needed in this block.
        StepsWhileShown steps(dlgHoles::kDialogId, {[](wxWindow* window) { PressButton(window, wxID_CANCEL); }});
        ASSERT_TRUE(RunCommandJson("drill"));
    }
    {
        // Here the hole list is accepted and the drill dialog cancelled. The command has measured
        // and grouped the holes by then, yet neither operations nor saved settings may remain.
        StepsWhileShown steps(dlgHoles::kDialogId, {[](wxWindow* window) { PressButton(window, wxID_OK); }});
        ModalRecorder::Get().drive = [](wxDialog* shown) { PressButton(shown, wxID_CANCEL); };
        ASSERT_TRUE(RunCommandJson("drill"));
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(CBrenvik::GetPrefs().SetModified().HasMember("drills"));
}

// ---- drill selection ----

std::vector<drill_group> Drills()
{
    // The values suit both units: 1.27 mm is 0.05 in and 254 mm is 10 in. The tip angle of 100 in
    // the second group is not among the choices and is therefore shown as 118. The third group
    // keeps the defaults for whatever is not set here.
    std::vector<drill_group> drills(3);
    drills[0].spot = true;
    drills[0].diameter = 2.54;
    drills[0].spotDepth = 3;
    drills[0].tipAngle = 90;
    drills[1].diameter = 6.35;
    drills[1].toolNumber = 2;
    drills[1].breakThru = 1.27;
    drills[1].tipAngle = 100;
    drills[1].plungeRate = 254;
    drills[1].rpm = 3000;
    drills[2].diameter = 3.0;
    drills[2].toolNumber = 3;
    return drills;
}

TEST_F(HoleDialogsGui, DrillDialogInInchesRelabelsTheSpotDrillAndRefusesToolZero)
{
    std::vector<drill_group> drills = Drills();
    dlgSelectDrills dialog(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                           wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog.metric = false;
    // The dialog works directly on the caller's vector, which must outlive it; the edits are read
    // back from there after it has closed.
    dialog.drills = &drills;
    std::vector<wxString> rows;
    wxString spotLabel, drillLabel, diameterShown, tipShown, unit;
    bool spotDiameterEditable = false, drillDiameterEditable = true;
    std::size_t refusedMessages = 0;
    // This runs while ShowModal is waiting. The texts are copied into local variables so that they
    // can be compared after the dialog has closed.
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        auto* d = dynamic_cast<dlgSelectDrills*>(shown);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->drillList->GetItemCount(); ++i)
            rows.push_back(d->drillList->GetItemText(i));
        unit = d->plungeUnit->GetLabel();
        spotLabel = d->depthLabel->GetLabel();
        spotDiameterEditable = d->diameterText->IsEnabled();
        // The spot drill is row 0 and is already loaded when the dialog opens, so its label and
        // fields can be read without selecting anything.
        EXPECT_EQ(d->tipAngleChoice->GetStringSelection(), "90");

        d->drillList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        SendListEvent(d->drillList, wxEVT_LIST_ITEM_SELECTED, 1);
        drillLabel = d->depthLabel->GetLabel();
        drillDiameterEditable = d->diameterText->IsEnabled();
        diameterShown = d->diameterText->GetValue();
        tipShown = d->tipAngleChoice->GetStringSelection();

        // Tool number 0: refused naming the field and its range; the dialog stays.
        d->toolNumberText->ChangeValue("0");
        PressButton(d, wxID_OK);
        // The number is noted right after the refused OK, to show that the accepted one later adds
        // no further message.
        refusedMessages = ModalRecorder::Get().shown.size();
        EXPECT_TRUE(d->IsModal());

        d->toolNumberText->ChangeValue("7");
        d->depthText->ChangeValue("0.05");
        d->plungeText->ChangeValue("8");
        d->tipAngleChoice->SetSelection(0);
        // SetSelection changes the choice without sending an event, so the event that a user's
        // pick would cause is sent by hand. Entry 0 is "flat", which is stored as an angle of 0.
        wxCommandEvent pick(wxEVT_CHOICE, dlgSelectDrills::kTipAngleId);
        pick.SetEventObject(d->tipAngleChoice);
        d->tipAngleChoice->GetEventHandler()->ProcessEvent(pick);
        PressButton(d, wxID_OK);
    };
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);

    // The third row is 3.0 / 25.4 = 0.118 in.
    EXPECT_EQ(rows, (std::vector<wxString>{"Spot Drill", "0.250", "0.118"}));
    EXPECT_EQ(unit, "(in)");
    EXPECT_EQ(spotLabel, "Max Drill Depth");
    // A spot drill's diameter is free to choose, but an ordinary drill's is given by the holes it
    // makes and is therefore locked.
    EXPECT_TRUE(spotDiameterEditable);
    EXPECT_EQ(drillLabel, "Extra Breakthru");
    EXPECT_FALSE(drillDiameterEditable);
    EXPECT_EQ(diameterShown, "0.2500");
    EXPECT_EQ(tipShown, "118");

    ASSERT_EQ(refusedMessages, 1u);
    const auto& shown = ModalRecorder::Get().shown;
    EXPECT_EQ(shown[0].message, L"Tool Number must be between '1' and '10000'");
    EXPECT_EQ(shown[0].caption, L"Error");
    EXPECT_EQ(shown[0].parent, &dialog);
    ASSERT_EQ(shown.size(), 1u);

    EXPECT_EQ(drills[1].toolNumber, 7);
    EXPECT_EQ(drills[1].tipAngle, 0);
    // The fields were typed in inches and the record holds millimetres: 0.05 in is 1.27 mm and 8
    // in is 203.2 mm.
    EXPECT_NEAR(drills[1].breakThru, 0.05 * 25.4, 1e-9);
    EXPECT_NEAR(drills[1].plungeRate, 8 * 25.4, 1e-9);
    EXPECT_EQ(drills[1].rpm, 3000);
    // The diameter must be exactly the old value, not one that went through the rounded text of
    // the locked field.
    EXPECT_EQ(drills[1].diameter, 6.35);
    // The spot row was left unchanged, but for the inch rounding of its fields.
    EXPECT_NEAR(drills[0].spotDepth, 3, 0.001);
    EXPECT_EQ(drills[0].diameter, 2.54);
}

// The real drill dialog over `drills`, its second row selected and `type`
// entering a value there before OK is pressed; a refused OK leaves the dialog
// open, and it is then cancelled.
struct TypedIntoDrill {
    // The result of ShowModal: wxID_OK when the value was taken, or wxID_CANCEL after a refusal.
    int answer = 0;
    bool stayed = false;
};

TypedIntoDrill TypeIntoSecondDrill(std::vector<drill_group>& drills,
                                   const std::function<void(dlgSelectDrills&)>& type)
{
    dlgSelectDrills dialog(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                           wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog.metric = true;
    dialog.drills = &drills;
    // Callers use this helper in loops and then look at the messages, so those of the previous
    // round must be gone.
    ModalRecorder::Get().shown.clear();
    TypedIntoDrill typed;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        auto* d = dynamic_cast<dlgSelectDrills*>(shown);
        ASSERT_NE(d, nullptr);
        d->drillList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The second row has to be loaded before the caller types, or the value would go to the
        // spot drill.
        SendListEvent(d->drillList, wxEVT_LIST_ITEM_SELECTED, 1);
        type(*d);
        PressButton(d, wxID_OK);
        // After an accepted OK the dialog is no longer modal, so this tells the two outcomes
        // apart. A refused dialog must then be cancelled, or ShowModal would never return.
        typed.stayed = d->IsModal();
        if (typed.stayed)
            PressButton(d, wxID_CANCEL);
    };
    typed.answer = dialog.ShowModal();
    return typed;
}

// Each hostile text typed into "Extra Breakthru" of the real dialog: OK either
// stores a finite depth within the field's range, or names the field and its
// range and keeps the dialog open with the drill as it was.
TEST_F(HoleDialogsGui, DrillDialogRefusesAHostileBreakthruNamingTheFieldAndItsRange)
{
    for (const HostileNumber& h : HostileNumbers()) {
        SCOPED_TRACE(h.label);
        // Every text starts from fresh drills, so a value stored in one round cannot pass for an
        // untouched one in the next.
        std::vector<drill_group> drills = Drills();
        const TypedIntoDrill typed = TypeIntoSecondDrill(drills, [&](dlgSelectDrills& d) {
            ASSERT_EQ(d.depthLabel->GetLabel(), "Extra Breakthru");
            d.depthText->ChangeValue(wxString::FromUTF8(h.text));
        });
        const auto& shown = ModalRecorder::Get().shown;
        if (typed.stayed) {
            EXPECT_EQ(typed.answer, wxID_CANCEL);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown[0].message, L"Extra Breakthru must be between '-10000.000' and '10000.000'");
            // The value from Drills() is still there: the refused text was not stored by OK, nor
            // by the Cancel that followed.
            EXPECT_EQ(drills[1].breakThru, 1.27);
        } else {
            EXPECT_EQ(typed.answer, wxID_OK);
            EXPECT_TRUE(shown.empty());
            // Checked separately from the range, so that a NaN or an infinity is reported as such.
            EXPECT_TRUE(std::isfinite(drills[1].breakThru));
            EXPECT_GE(drills[1].breakThru, -10000);
            EXPECT_LE(drills[1].breakThru, 10000);
        }
        // Range alone does not decide. "1e308" and the 400 nines are too large, but "4.9e-324" and
        // "1e-320" lie within the range and are refused all the same, as are the empty text, the
        // bare unit, the hexadecimal form and the comma as decimal sign.
        const std::set<std::string> refused = {"4.9e-324", "1e-320", "1e308", "1e999", "-1e999", "nan",
                                               "inf", "", "mm", "0x1p4", "1,5", "12345678901234567",
                                               std::string(400, '9')};
        // The comparison works both ways: a listed text that is accepted fails, and so does an
        // unlisted text that is refused.
        EXPECT_EQ(typed.stayed, refused.count(h.text) > 0);
    }
}

// The tool number and speed typed into the real dialog at and beyond the ends
// a job's drilling operation reopens with: kept at the ends, refused beyond
// them naming the field and its range, the drill then as it was.
TEST_F(HoleDialogsGui, DrillDialogHoldsToolNumberAndSpeedToWhatAJobReopens)
{
    // Refused rows expect the value the second drill had from the start, 3000 for the speed and 2
    // for the tool number, so a limit value stored by mistake would show.
    const struct {
        bool rpm;
        const char* text;
        int stored;              // the drill's value after OK or Cancel
        const wchar_t* refusal;  // null when OK is taken
    } cases[] = {
        {true, "1", 3000, L"RPM must be between '2' and '100000'"},
        {true, "2", 2, nullptr},
        {true, "99", 99, nullptr},
        {true, "100000", 100000, nullptr},
        {true, "100001", 3000, L"RPM must be between '2' and '100000'"},
        {false, "10000", 10000, nullptr},
        {false, "10001", 2, L"Tool Number must be between '1' and '10000'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rpm ? "RPM " : "Tool Number ") + c.text);
        std::vector<drill_group> drills = Drills();
        const TypedIntoDrill typed = TypeIntoSecondDrill(drills, [&](dlgSelectDrills& d) {
            (c.rpm ? d.rpmText : d.toolNumberText)->ChangeValue(c.text);
        });
        // A refusal is followed by the helper's own Cancel, which is why wxID_CANCEL stands for it
        // here.
        EXPECT_EQ(typed.answer, c.refusal ? wxID_CANCEL : wxID_OK);
        EXPECT_EQ(typed.stayed, c.refusal != nullptr);
        const auto& shown = ModalRecorder::Get().shown;
        if (c.refusal) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown[0].message, c.refusal);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(c.rpm ? drills[1].rpm : drills[1].toolNumber, c.stored);
    }
}

// A value the drill dialog refuses, typed into the dialog the drill command
// opens and confirmed with OK: one box, drawn for real on the display with
// the dialog as its parent, says what is refused in the field's own words and the
// user's unit under the caption "Error"; no second box follows that only says
// the check failed. The dialog keeps every field as it was typed, and once it
// is cancelled the job and the saved drill settings are as they were.
TEST_F(HoleDialogsGui, DrillRefusalIsOneBoxOverTheOpenDialogAndChangesNothing)
{
    // The wording depends on which check speaks. Speed and tool number are refused with their
    // range, whereas a metric plunge rate of 0.05 and a diameter of 0 get the sentences of
    // CheckDrillBuffer. In inches the plunge rate is refused with its range in inches.
    const struct {
        bool metric;
        long row;  // 0: the spot drill, 1: the 30 mm drill
        // A pointer to member lets each row name the text field it types into before any dialog
        // exists.
        wxTextCtrl* dlgSelectDrills::*field;
        const char* text;
        const wchar_t* said;
    } cases[] = {
        {true, 1, &dlgSelectDrills::plungeText, "20000", L"Plunge Rate must be between '0.100' and '10000.000'"},
        {true, 1, &dlgSelectDrills::plungeText, "0.05", L"Plunge rate must be greater than 0.1"},
        // Below the floor an inch user is told the floor in inches, never "0.1".
        {false, 1, &dlgSelectDrills::plungeText, "0.0039", L"Plunge Rate must be between '0.0040' and '1000.0000'"},
        {false, 1, &dlgSelectDrills::depthText, "393.7001",
         L"Extra Breakthru must be between '-393.7000' and '393.7000'"},
        {true, 0, &dlgSelectDrills::diameterText, "0", L"Diameter must be greater than zero"},
        {true, 1, &dlgSelectDrills::toolNumberText, "0", L"Tool Number must be between '1' and '10000'"},
        {false, 1, &dlgSelectDrills::rpmText, "1", L"RPM must be between '2' and '100000'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.metric ? " mm" : " in"));
        // Each round starts without saved settings, so finding any afterwards means that the
        // cancelled command wrote them.
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        // The drill command takes the dialog's unit from this preference, so it has to be set
        // before the command runs.
        prefs.SetBool("DisplayMM", c.metric);
        const DocumentSnapshot before = TakeSnapshot(doc());
        ModalRecorder::Get().Reset();
        // The message box really opens on the display in this test, which is what makes the
        // wasOnScreen check below meaningful.
        ModalRecorder::Get().showForReal = true;
        dlgSelectDrills* open = nullptr;
        bool stayed = false;
        std::vector<wxString> typed, after;
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            open = dynamic_cast<dlgSelectDrills*>(shown);
            ASSERT_NE(open, nullptr);
            open->drillList->SetItemState(c.row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            SendListEvent(open->drillList, wxEVT_LIST_ITEM_SELECTED, c.row);
            (open->*c.field)->ChangeValue(c.text);
            const wxTextCtrl* fields[] = {open->diameterText, open->toolNumberText, open->depthText,
                                          open->plungeText, open->rpmText};
            // All five fields are read before and after the refused OK, so a dialog that reformats
            // or reloads any of them is caught, not only one that alters the field being tested.
            for (const wxTextCtrl* field : fields)
                typed.push_back(field->GetValue());
            PressButton(open, wxID_OK);
            stayed = open->IsModal();
            for (const wxTextCtrl* field : fields)
                after.push_back(field->GetValue());
            // Closes the dialog so that the command can end; the checks below then look at the job
            // after both the refusal and the cancel.
            PressButton(open, wxID_CANCEL);
        };
        // The hole list is answered by the test here and accepted as offered, so the drill dialog
        // is the only real one in this run.
        ScriptedHoleList list;
        ASSERT_TRUE(RunCommandJson("drill"));

        EXPECT_TRUE(stayed);
        EXPECT_EQ(after, typed);
        const auto& shown = ModalRecorder::Get().shown;
        // Exactly one box is required, and the checks after it read element 0. If the count is
        // wrong, the last message is printed as a hint.
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? std::string() : ToUtf8(shown.back().message));
        EXPECT_EQ(shown[0].message, c.said);
        EXPECT_EQ(shown[0].caption, L"Error");
        // Only the address is compared, so it does not matter that the dialog has already closed.
        EXPECT_EQ(shown[0].parent, open);
        EXPECT_TRUE(shown[0].wasOnScreen);
        EXPECT_EQ(TakeSnapshot(doc()), before);
        EXPECT_FALSE(CBrenvik::GetPrefs().SetModified().HasMember("drills"));
    }
    // Puts back the unit that the last row of the table changed to inches.
    prefs.SetBool("DisplayMM", true);
}

TEST_F(HoleDialogsGui, DrillDialogStoresALeftRowWithoutChecksAndCancelKeepsThoseEdits)
{
    std::vector<drill_group> drills = Drills();
    dlgSelectDrills dialog(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                           wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    dialog.metric = true;
    dialog.drills = &drills;
    wxString unit;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        auto* d = dynamic_cast<dlgSelectDrills*>(shown);
        unit = d->diameterUnit->GetLabel();
        // A diameter of 0 typed into the spot drill is not stored when the row is left.
        d->diameterText->ChangeValue("0");
        d->depthText->ChangeValue("2.5");
        // Leaving a row stores its fields without showing messages. The depth of 2.5 is valid and
        // goes into the record, while the diameter of 0 is dropped and 2.54 stays. No row is
        // current afterwards.
        SendListEvent(d->drillList, wxEVT_LIST_ITEM_DESELECTED, 0);
        EXPECT_EQ(d->currentRow, -1);
        // Cancel does not undo what was stored when a row was left. A caller that wants a
        // cancelled dialog to change nothing has to pass in a copy of its drills.
        PressButton(d, wxID_CANCEL);
    };
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(unit, "(mm)");
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
    EXPECT_EQ(drills[0].diameter, 2.54);
    EXPECT_EQ(drills[0].spotDepth, 2.5);

    std::vector<drill_group> none;
    dlgSelectDrills empty(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                          wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
    int shownCount = 0;
    ModalRecorder::Get().drive = [&](wxDialog*) { ++shownCount; };
    // With no vector set, and also with an empty one, ShowModal answers Cancel at once. The
    // counter in the driver shows that the dialog never became modal in either case.
    EXPECT_EQ(empty.ShowModal(), wxID_CANCEL);
    empty.drills = &none;
    EXPECT_EQ(empty.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(shownCount, 0);
}

}  // namespace
