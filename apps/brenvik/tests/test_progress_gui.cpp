// The progress displays with the toolkit's real progress dialog on the display,
// and the commands' answer to its Cancel.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/evtloop.h>
#include <wx/eventfilter.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Brenvik.h"
#include "Command.h"
#include "CompositeProgressBar.h"
#include "MeshFixtures.h"
#include "PopupProgressBar.h"
#include "StepFixtures.h"
#include "ProgressWindow.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/PolledBarEnd.h"
#include "bv/testing/PolledBarEndHook.h"
#include "last_frame_press.h"
#include "press_sweep.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "MainFrame.h"
#include "commands/CMDInspectToolpath.h"
#include "commands/FilePrompt.h"
#include "commands/OpenedModel.h"
#include "commands/testing/OpenedViewHook.h"
#include "main_frame_support.h"
#include "progress_window_clicks.h"
#include "view/Renderers.h"
#include "view/Scene2.h"
#include "watched_progress_window.h"
#include "dialog_driver.h"
#include "finishing_watch.h"
#include "stl_fixtures.h"
#include "temp_dir.h"
#include "test_ops.h"
#include "ui_actions.h"

namespace {

wxGenericProgressDialog* OpenProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window))
            if (!window->IsBeingDeleted())
                return dialog;
    return nullptr;
}

TEST(ProgressGui, TheDialogShowsPositionsAndItsCancelStopsTheWork)
{
    auto popup = CPopupProgressBar::Create(L"Calculating");
    popup->SetRange(0, 1000, L"Top Setup");
    popup->Show();
    wxGenericProgressDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Calculating");
    EXPECT_EQ(dialog->GetMessage(), "Top Setup");
    EXPECT_EQ(dialog->GetRange(), 1000);
    EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
    EXPECT_TRUE(popup->Update(250));
    EXPECT_EQ(dialog->GetValue(), 250);
    popup->SetMessage(L"Bottom Setup");
    EXPECT_TRUE(popup->Update(300));
    EXPECT_EQ(dialog->GetMessage(), "Bottom Setup");

    // A computation on a worker reports through its progress object; the GUI
    // thread polls it and turns the dialog's answer into a cancel.
    auto work = bv::progress::Create();
    work->SetSteps(1000);
    std::atomic<bool> stoppedByCancel{false};
    std::thread worker([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < limit) {
            if (work->IsCancelled()) {
                stoppedByCancel = true;
                return;
            }
            if (work->GetDone() < 900)
                work->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int polls = 0;
    bool answered = true;
    PumpUntil([&] {
        answered = popup->Update(static_cast<unsigned>(work->GetFraction() * 1000));
        if (!answered) {
            work->Cancel();
            return true;
        }
        // The user presses Cancel once the work is under way.
        if (++polls == 5)
            PressButton(dialog, wxID_CANCEL);
        return false;
    });
    worker.join();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(stoppedByCancel);
    EXPECT_FALSE(popup->Update(400));
    EXPECT_TRUE(popup->IsShown());  // the dialog stays until the display lets it go
    // It takes the text that says the work is stopping, and the Cancel holds.
    popup->SetMessage(L"Stopping\u2026");
    EXPECT_FALSE(popup->Update(450));
    EXPECT_EQ(dialog->GetMessage(), L"Stopping\u2026");
    EXPECT_EQ(dialog->GetValue(), 450);
    EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    EXPECT_FALSE(popup->Update(500));

    popup.reset();
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

TEST(ProgressGui, ACompositeFillsItsDialogPartByPart)
{
    auto composite = bv::gui::CompositeBar::Create(L"Export Relief", 2);
    composite->Show();
    wxGenericProgressDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetRange(), 400);
    auto part = composite->GetChildBar(1, L"Writing File");
    part->SetRange(0, 10, L"");
    EXPECT_TRUE(part->Update(5));
    EXPECT_EQ(dialog->GetValue(), 300);
    EXPECT_EQ(dialog->GetMessage(), "Writing File");
    EXPECT_TRUE(composite->IsActive());
    part->Done();  // the maximum hides the dialog
    EXPECT_FALSE(composite->IsActive());
    part.reset();
    composite.reset();
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}


// The toolkit's own window, watched: once the armed window has shown its bar
// at the last step of its scale or beyond, its Cancel button is pressed as a
// click would.
class CancelAtTheFullBar : public ProgressWindow {
public:
    CancelAtTheFullBar(std::unique_ptr<ProgressWindow> real, int maximum, bool armed, bool& pressed)
        : real(std::move(real)), maximum(maximum), armed(armed), pressed(pressed)
    {
    }
    bool Update(int position, const std::wstring& message) override
    {
        // Pressed as the bar is about to show its end, so this update is the
        // first to hear it.
        if (armed && !pressed && position + 1 >= maximum)
            // The window on the screen: an earlier phase's may wait hidden for deletion.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown()) {
                    PressButton(dialog, wxID_CANCEL);
                    pressed = true;
                }
        return real->Update(position, message);
    }
    bool IsShown() const override { return real->IsShown(); }
    void Repaint() override { real->Repaint(); }
    bool Finishing(const std::wstring& message) override { return real->Finishing(message); }
    bool HandOver() override { return real->HandOver(); }

private:
    std::unique_ptr<ProgressWindow> real;
    int maximum;
    bool armed;
    bool& pressed;
};

class LateCancelGui : public AppTest {
protected:
    // A command that replaces the document, and the phase whose window is
    // cancelled.
    struct Case {
        const char* what;
        const char* command;
        std::string args;
        const char* phase;
    };

    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        prefs.SetBool("DisplayMM", true);
        window = new wxFrame(nullptr, wxID_ANY, "Brenvik", wxDefaultPosition, wxSize(800, 600));
        window->Show();
        wxTheApp->SetTopWindow(window);
        CBrenvik::GetInstance().ClearQueue();
    }
    void TearDown() override
    {
        bv::BeforeTheLastAnswer() = nullptr;
        SetProgressWindowFactory(nullptr);
        CCMDInspectToolpath::SetServices(nullptr);
        wxTheApp->SetTopWindow(nullptr);
        window->Destroy();
        PumpUntilIdleAndDeleted();
        CBrenvik::GetInstance().ClearQueue();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        AppTest::TearDown();
    }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }

    // The document the commands would replace: a box in its stock, saved as a
    // job file for the job case, with an operation still to calculate, whose
    // toolpath a cancelled calculation must not leave behind. Returns the
    // commands, each with the last phase before its result is applied.
    std::vector<Case> MakeEarlierDocument()
    {
        auto earlier = std::make_shared<CPolygonModel2>();
        earlier->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
        doc().SetGeometry(earlier);
        doc().SetJob(std::make_shared<CJob>());
        doc().GetJob()->SetStock(MakeRectStock(Point(-5, -5, 0), Point(45, 35, 10)));
        const std::string job = dir / "earlier.bvf";
        EXPECT_TRUE(SaveJobFile(doc(), ToWide(job)));
        const std::string dxf = dir / "drawing.dxf";
        std::filesystem::copy_file(std::string(DRAWING_FIXTURES_DIR) + "/mixed_part.dxf", dxf,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string stl = dir.Write("box.stl", BinaryStl(BoxRecords(3, 2, 1)));
        const std::string step = dir / "box.step";
        EXPECT_TRUE(WriteStep(step, {MakeBox(0, 0, 0, 40, 30, 10)}));
        op = std::make_shared<TestOp3D>();
        op->tool = MakeTestTool(1, 2.0);
        doc().GetJob()->GetSetup(0)->AddOp(op);
        // The whole stock is machined, so no margin is asked.
        doc().GetJob()->SetMachineWholeStock(true);
        // Calculated toolpaths are inspected in a dialog, which must not open.
        services.openDialog = [this] {
            inspected = true;
            return false;
        };
        CCMDInspectToolpath::SetServices(&services);
        const std::string stlArgs = R"({"filename": ")" + stl + R"(", "units": "mm", "no_orient": true})";
        return {
            {"a drawing made into a part", "Extrude2D", R"({"filename": ")" + dxf + "\"}", "Making the part..."},
            {"an STL model", "open_stl_file", stlArgs, "Building the model"},
            {"a job", "open_bvf_file", R"({"filename": ")" + job + "\"}", "Opening Job"},
            {"a STEP model", "open_step_file", R"({"filename": ")" + step + "\"}", "Loading STEP file"},
            {"toolpaths calculated", "InspectToolpath", "{}", "Calculate Setup"},
        };
    }

    // The earlier document's job made a flip job of two setups, each with one
    // operation still to calculate: the top's and the bottom's. Null where
    // the job did not take two setups.
    std::pair<std::shared_ptr<TestOp3D>, std::shared_ptr<TestOp3D>> MakeFlipJobOfTwoOperations()
    {
        MakeEarlierDocument();
        CJob& job = *doc().GetJob();
        job.MakeFlipJob();
        EXPECT_EQ(job.GetSetupCount(), 2);
        if (job.GetSetupCount() != 2)
            return {};
        for (const auto& setup : job.GetSetups())
            for (const auto& listed : setup->GetOps())
                setup->RemoveOp(listed);
        auto top = std::make_shared<TestOp3D>();
        auto bottom = std::make_shared<TestOp3D>();
        for (const auto& made : {top, bottom})
            made->tool = MakeTestTool(1, 2.0);
        job.GetSetup(0)->AddOp(top);
        job.GetSetup(1)->AddOp(bottom);
        return {top, bottom};
    }

    // Runs the case's command, which must leave the earlier document as it was.
    void ExpectTheEarlierDocumentAfter(const Case& c)
    {
        const std::shared_ptr<CGeometry> before = doc().GetGeometry();
        const std::shared_ptr<CJob> jobBefore = doc().GetJob();
        doc().MarkUnchanged();
        doc().ClearUndo();
        CBrenvik::GetInstance().ClearQueue();
        // The thickness of the part, when asked.
        platform().dimensionAnswers = {4.0};
        EXPECT_FALSE(RunCommandJson(c.command, c.args));
        EXPECT_EQ(doc().GetGeometry(), before) << "the earlier part stays";
        EXPECT_EQ(doc().GetJob(), jobBefore) << "the earlier job stays";
        EXPECT_EQ(doc().GetUndoCount(), 0u);
        EXPECT_FALSE(FindCommand(c.command)->IsRunning());
        EXPECT_TRUE(CBrenvik::GetInstance().GetQueue().empty()) << "nothing follows a cancelled open";
        EXPECT_TRUE(op->NeedsCalculation()) << "a cancelled calculation counts as not done";
        EXPECT_FALSE(inspected);
    }

    // Sweeps presses by `door` over the windows of the `which`th case, the
    // earlier document made anew by `remake` before each run (an open that
    // went in changed the earlier job in place): a press on a live Cancel
    // leaves the earlier document, and a cancelled calculation its operation
    // uncalculated.
    void SweepCase(const std::function<std::vector<Case>()>& remake, std::size_t which, LastFramePress door)
    {
        const std::vector<Case> cases = remake();
        ASSERT_LT(which, cases.size());
        const Case c = cases[which];
        std::shared_ptr<CGeometry> geometry;
        std::shared_ptr<CJob> job;
        SweptCommand command;
        command.what = c.what;
        command.prepare = [&] {
            remake();
            geometry = doc().GetGeometry();
            job = doc().GetJob();
            doc().MarkUnchanged();
            doc().ClearUndo();
            inspected = false;
            CBrenvik::GetInstance().ClearQueue();
            platform().dimensionAnswers = {4.0};
        };
        command.run = [&] {
            RunCommandJson(c.command, c.args);
            CBrenvik::GetInstance().ClearQueue();
        };
        command.committed = [&] {
            const bool opened = doc().GetGeometry() != geometry || doc().GetJob() != job;
            if (!inspected && !opened)
                EXPECT_TRUE(op->NeedsCalculation()) << "a cancelled calculation left its toolpath";
            return opened || inspected;
        };
        EXPECT_GT(SweepPresses(command, door), 0) << "the door met no live Cancel";
    }

    wxFrame* window = nullptr;
    TempDir dir;
    std::shared_ptr<TestOp3D> op;
    InspectServices services;
    bool inspected = false;
};

// A Cancel pressed at the end of the work, before its result is applied,
// throws the result away: the progress window's real Cancel button is pressed
// right after the window of the command's last phase has shown its bar at the
// end of its scale, and the earlier document stays.
TEST_F(LateCancelGui, ACancelAtTheEndOfTheWorkLeavesTheEarlierDocument)
{
    for (const Case& c : MakeEarlierDocument()) {
        SCOPED_TRACE(c.what);
        bool pressed = false;
        SetProgressWindowFactory([&](const std::wstring& title, const std::wstring& message, int maximum,
                                     ProgressWindowStyle style) -> std::unique_ptr<ProgressWindow> {
            return std::make_unique<CancelAtTheFullBar>(OpenToolkitProgressWindow(title, message, maximum, style),
                                                        maximum, title == ToWide(c.phase), pressed);
        });
        ExpectTheEarlierDocumentAfter(c);
        SetProgressWindowFactory(nullptr);
        EXPECT_TRUE(pressed) << "the last phase's window showed the end of its bar";
    }
}

// A click on Cancel after the work has ended and before its result replaces
// the document: the window is still shown, its Cancel is live, and the result
// is thrown away; so too at the end of each earlier phase.
TEST_F(LateCancelGui, ACancelClickedAfterTheWorkEndedThrowsTheResultAway)
{
    std::vector<Case> cases = MakeEarlierDocument();
    const std::string stl = dir / "box.stl";
    cases.push_back({"an STL model, as it was read", "open_stl_file",
                     R"({"filename": ")" + stl + R"(", "units": "mm", "no_orient": true})", "Reading the STL file"});
    cases.push_back({"a drawing, as it was read", "Extrude2D",
                     R"({"filename": ")" + std::string(dir / "drawing.dxf") + "\"}", "Loading File..."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        bool taken = false;
        bv::BeforeTheLastAnswer() = [&] {
            if (wxGenericProgressDialog* dialog = ShownProgressDialog(c.phase); dialog && clicks++ == 0)
                taken = ClickCancel(dialog);
        };
        ExpectTheEarlierDocumentAfter(c);
        bv::BeforeTheLastAnswer() = nullptr;
        EXPECT_EQ(clicks, 1) << "the phase's window was shown after its work had ended";
        EXPECT_TRUE(taken) << "its Cancel took the click";
        PumpUntilIdleAndDeleted();
        EXPECT_EQ(ShownProgressDialog(c.phase), nullptr);
    }
}

// A press of Cancel on the last frame a window draws with its Cancel live,
// made after the work's last answer was read and before the window took the
// Cancel away (as a press a few milliseconds after the last frame is): the
// window hears it and the earlier document stays, whether the button was
// clicked or is still held down as the window looks. No window offered its
// full bar with a live Cancel meanwhile.
TEST_F(LateCancelGui, APressOnTheLastLiveFrameIsHeard)
{
    for (const LastFramePress how : kEveryPress)
        for (const Case& c : MakeEarlierDocument()) {
            SCOPED_TRACE(std::string(c.what) + ", " + PressName(how));
            ExpectAPressOnTheLastLiveFrameHeard(c.phase, how, [&] { ExpectTheEarlierDocumentAfter(c); });
            PumpUntilIdleAndDeleted();
            EXPECT_EQ(ShownProgressDialog(c.phase), nullptr);
        }
}

// One command's sweep by one door, each its own test: a sweep of every
// command by every door runs for minutes.
struct SweepPoint {
    std::size_t which;
    const char* name;
    LastFramePress door;
};

std::vector<SweepPoint> SweepPoints(std::initializer_list<const char*> names)
{
    std::vector<SweepPoint> points;
    std::size_t which = 0;
    for (const char* name : names) {
        for (const LastFramePress door : kSweepDoors)
            points.push_back({which, name, door});
        ++which;
    }
    return points;
}

void PrintTo(const SweepPoint& point, std::ostream* out) { *out << point.name << ", " << PressName(point.door); }

std::string SweepPointName(const testing::TestParamInfo<SweepPoint>& info)
{
    return std::string(info.param.name) + "_" + DoorName(info.param.door);
}

class LateCancelSweepGui : public LateCancelGui, public testing::WithParamInterface<SweepPoint> {};

// Presses of Cancel, by each door, from each command's working threads,
// mid-way and over each window's last frames: every press the screen showed
// on a live Cancel keeps the earlier document and its uncalculated
// toolpaths.
TEST_P(LateCancelSweepGui, PressesSweptOverEachWindowsLastFramesAreHonouredWhenShownLive)
{
    SweepCase([this] { return MakeEarlierDocument(); }, GetParam().which, GetParam().door);
    MakeEarlierDocument();
}

// In the order MakeEarlierDocument lists them.
INSTANTIATE_TEST_SUITE_P(EachCommand, LateCancelSweepGui,
                         testing::ValuesIn(SweepPoints({"drawing", "stl", "job", "step", "calculate"})),
                         SweepPointName);

// A job of two setups is calculated under one window per setup, the top
// setup's handing over to the bottom's. A user's try at the top window's
// Cancel, by any door, made while the screen showed it live (as the window is
// told to hand over) stops the calculation: the bottom setup is not
// calculated and nothing is inspected. Made as the window leaves the screen,
// on a Cancel already shown greyed, it changes nothing: both setups are
// calculated whole.
TEST_F(LateCancelGui, APressAsTheTopSetupsWindowHandsOverIsHeardWhileShownLive)
{
    const auto flip = MakeFlipJobOfTwoOperations();
    const std::shared_ptr<TestOp3D> top = flip.first, bottom = flip.second;
    ASSERT_TRUE(top && bottom);
    for (const PressMoment moment : {PressMoment::AsCancelGoes, PressMoment::AsWindowGoes})
        for (const LastFramePress how : kEveryPress) {
            SCOPED_TRACE(std::string(moment == PressMoment::AsCancelGoes ? "as the Cancel goes, "
                                                                         : "as the window goes, ") +
                         PressName(how));
            top->Invalidate();
            bottom->Invalidate();
            bottom->generateCount = 0;
            inspected = false;
            CBrenvik::GetInstance().ClearQueue();
            LastFrames seen;
            SetProgressWindowFactory(PressOnTheLastFrame(seen, "Calculate Setup", how, 0, moment));
            EXPECT_FALSE(RunCommandJson("InspectToolpath"));
            SetProgressWindowFactory(nullptr);
            EXPECT_EQ(seen.presses, 1) << "the top setup's window was not handed over";
            if (moment == PressMoment::AsCancelGoes) {
                ExpectThePressHeard(seen);
                ExpectNoFullBarWithACancel(seen);
            }
            if (seen.pressedOnLive) {
                EXPECT_FALSE(inspected) << "a press on a live Cancel went unheard";
                EXPECT_EQ(bottom->generateCount, 0) << "the bottom setup was calculated after the press";
                EXPECT_TRUE(bottom->NeedsCalculation());
            } else {
                EXPECT_TRUE(inspected);
                EXPECT_FALSE(top->NeedsCalculation());
                EXPECT_FALSE(bottom->NeedsCalculation());
            }
            EXPECT_FALSE(FindCommand("InspectToolpath")->IsRunning());
            PumpUntilIdleAndDeleted();
            EXPECT_EQ(ShownProgressDialog("Calculate Setup"), nullptr);
        }
}

// Presses swept over both windows of a flip job's calculation from the
// working threads, by each door: one on a live Cancel keeps the toolpaths
// from view, and no operation is left holding a whole toolpath it counts as
// out of date.
class FlipJobSweepGui : public LateCancelGui, public testing::WithParamInterface<LastFramePress> {};

TEST_P(FlipJobSweepGui, PressesSweptOverBothSetupsWindowsAreHonouredWhenShownLive)
{
    const auto flip = MakeFlipJobOfTwoOperations();
    const std::shared_ptr<TestOp3D> top = flip.first, bottom = flip.second;
    ASSERT_TRUE(top && bottom);
    SweptCommand command;
    command.what = "a flip job's calculation";
    command.prepare = [&] {
        for (const auto& made : {top, bottom}) {
            made->ClearToolpath();
            made->Invalidate();
        }
        inspected = false;
        CBrenvik::GetInstance().ClearQueue();
    };
    command.run = [&] { RunCommandJson("InspectToolpath"); };
    command.committed = [&] {
        for (const auto& made : {top, bottom})
            EXPECT_FALSE(made->NeedsCalculation() && !made->moves.empty()) << "a stale toolpath was left whole";
        return inspected;
    };
    EXPECT_GT(SweepPresses(command, GetParam()), 0) << "the door met no live Cancel";
}

INSTANTIATE_TEST_SUITE_P(EachDoor, FlipJobSweepGui, testing::ValuesIn(kSweepDoors), DoorTestName);

// The same opens into the program's main window, whose view draws the new
// model: what it draws is made before the document takes the model, with the
// progress window still shown and its Cancel live. A Cancel clicked as either
// step of that begins (the vertex data on a worker, then the buffer objects
// filled a part at a time on the GUI thread) throws the result away; the STL
// opens with its orient step, which must not follow.
class ViewPrepareCancelGui : public LateCancelGui {
protected:
    void SetUp() override
    {
        LateCancelGui::SetUp();
        frame = ShowMainFrame(1000, 700);
    }
    void TearDown() override
    {
        WhenTheViewIsPrepared() = nullptr;
        DestroyMainFrame();
        LateCancelGui::TearDown();
    }
    // The earlier document, in the main window as an open leaves it.
    std::vector<Case> ShowEarlierDocument()
    {
        std::vector<Case> cases = MakeEarlierDocument();
        frame->AfterDocumentChange();
        return cases;
    }
    // The display objects the view draws the document's part with, once drawn.
    std::vector<std::uint32_t> DrawnModel()
    {
        frame->RefreshView();
        PumpUntilIdle();
        return bvView::GetModelIds();
    }
    // The orient step an open queues is left out while one lives: its window
    // would wait for an answer.
    struct OrientLeftOut {
        OrientLeftOut() { EXPECT_TRUE(GetController().DisableCommand("orientgeometry")); }
        ~OrientLeftOut() { GetController().EnableAllCommands(); }
    };
    // The opens among the earlier document's cases, into the main window;
    // the STL's with its orient step, which a cancelled open must not reach.
    std::vector<Case> OpenCases(bool stlOrients)
    {
        std::vector<Case> cases;
        for (Case c : ShowEarlierDocument()) {
            if (c.command == std::string("InspectToolpath"))
                continue;
            if (stlOrients && c.command == std::string("open_stl_file"))
                c.args = R"({"filename": ")" + std::string(dir / "box.stl") + R"(", "units": "mm"})";
            cases.push_back(c);
        }
        return cases;
    }
    // Each open run to its end under the windows `windows` makes for it, with
    // the orient step left out (its window would wait for an answer): the
    // opened part is in place, and `check` looks at what the windows met.
    void OpenEachWhole(const std::function<ProgressWindowFactory(const Case&)>& windows,
                       const std::function<void(const Case&)>& check)
    {
        const OrientLeftOut leftOut;
        for (const Case& c : OpenCases(false)) {
            SCOPED_TRACE(c.what);
            const std::shared_ptr<CGeometry> before = doc().GetGeometry();
            doc().MarkUnchanged();
            CBrenvik::GetInstance().ClearQueue();
            platform().dimensionAnswers = {4.0};
            SetProgressWindowFactory(windows(c));
            EXPECT_TRUE(RunCommandJson(c.command, c.args));
            SetProgressWindowFactory(nullptr);
            CBrenvik::GetInstance().ClearQueue();
            EXPECT_NE(doc().GetGeometry(), before) << "the opened part is in place";
            check(c);
            PumpUntilIdleAndDeleted();
            EXPECT_EQ(ShownProgressDialog(c.phase), nullptr);
        }
    }

    CMainFrame* frame = nullptr;
};

TEST_F(ViewPrepareCancelGui, ACancelWhileTheViewIsPreparedThrowsTheResultAway)
{
    ASSERT_NE(frame, nullptr);
    const std::vector<Case> cases = OpenCases(true);
    ASSERT_EQ(cases.size(), 4u);
    for (const Case& c : cases)
        for (const std::string step : {"worker", "buffers"}) {
            SCOPED_TRACE(std::string(c.what) + ", Cancel as the " + step + " step begins");
            const std::vector<std::uint32_t> drawn = DrawnModel();
            ASSERT_FALSE(drawn.empty());
            int clicks = 0;
            bool taken = false;
            WhenTheViewIsPrepared() = [&](const std::string& now) {
                if (now != step || clicks++ > 0)
                    return;
                if (wxGenericProgressDialog* dialog = ShownProgressDialog(c.phase))
                    taken = ClickCancel(dialog);
            };
            ExpectTheEarlierDocumentAfter(c);
            WhenTheViewIsPrepared() = nullptr;
            EXPECT_EQ(clicks, 1) << "the step began";
            EXPECT_TRUE(taken) << "the window was shown and its Cancel took the click";
            PumpUntilIdleAndDeleted();
            EXPECT_EQ(ShownProgressDialog(c.phase), nullptr);
            EXPECT_EQ(DrawnModel(), drawn) << "the view draws the earlier part as before";
        }
}

// The same press into the main window, where the window's last frames come
// as the view's buffer objects are filled ("Preparing the view"): heard, the
// earlier part stays drawn and no orient step follows. Not pressed, each
// window ends on the full bar drawn with its Cancel greyed, and never showed
// it full with the Cancel live.
TEST_F(ViewPrepareCancelGui, APressOnTheLastLiveFrameAfterTheViewIsPreparedIsHeard)
{
    ASSERT_NE(frame, nullptr);
    const std::vector<Case> cases = OpenCases(true);
    for (const LastFramePress how : kEveryPress)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + PressName(how));
            const std::vector<std::uint32_t> drawn = DrawnModel();
            std::vector<std::string> steps;
            WhenTheViewIsPrepared() = [&](const std::string& step) { steps.push_back(step); };
            ExpectAPressOnTheLastLiveFrameHeard(c.phase, how, [&] { ExpectTheEarlierDocumentAfter(c); });
            WhenTheViewIsPrepared() = nullptr;
            EXPECT_EQ(steps, (std::vector<std::string>{"worker", "buffers"})) << "the view was prepared";
            PumpUntilIdleAndDeleted();
            EXPECT_EQ(ShownProgressDialog(c.phase), nullptr);
            EXPECT_EQ(DrawnModel(), drawn) << "the view draws the earlier part as before";
        }
}

class ViewPrepareSweepGui : public ViewPrepareCancelGui, public testing::WithParamInterface<SweepPoint> {};

// Presses of Cancel, by each door, from each open's working threads and as
// its window shows the view's buffers filled, mid-way and over the last
// frames ("Preparing the view" among them): every press the screen showed on
// a live Cancel keeps the earlier document.
TEST_P(ViewPrepareSweepGui, PressesSweptOverEachWindowsLastFramesAreHonouredWhenShownLive)
{
    ASSERT_NE(frame, nullptr);
    const OrientLeftOut leftOut;
    SweepCase([this] { return OpenCases(false); }, GetParam().which, GetParam().door);
}

// In the order OpenCases lists them.
INSTANTIATE_TEST_SUITE_P(EachOpen, ViewPrepareSweepGui,
                         testing::ValuesIn(SweepPoints({"drawing", "stl", "job", "step"})), SweepPointName);

TEST_F(ViewPrepareCancelGui, EachWindowEndsOnTheFullBarWithItsCancelGreyed)
{
    ASSERT_NE(frame, nullptr);
    LastFrames seen;
    OpenEachWhole(
        [&](const Case& c) {
            seen = LastFrames();
            return PressOnTheLastFrame(seen, c.phase, LastFramePress::NoPress);
        },
        [&](const Case&) {
            ExpectTheEndDrawnGreyed(seen);
            ExpectNoFullBarWithACancel(seen);
        });
}

// Not cancelled, the view draws the opened part from what was made for it.
TEST_F(ViewPrepareCancelGui, TheOpenedPartIsDrawnWhole)
{
    ASSERT_NE(frame, nullptr);
    ShowEarlierDocument();
    doc().MarkUnchanged();
    std::vector<std::string> steps;
    WhenTheViewIsPrepared() = [&](const std::string& step) { steps.push_back(step); };
    const std::string stl = dir.Write("wide.stl", BinaryStl(BoxRecords(30, 20, 5)));
    EXPECT_TRUE(RunCommandJson("open_stl_file", R"({"filename": ")" + stl + R"(", "units": "mm", "no_orient": true})"));
    EXPECT_EQ(steps, (std::vector<std::string>{"worker", "buffers"}));
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc().GetGeometry());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetObjectCount(), 1);
    const std::vector<std::uint32_t> drawn = DrawnModel();
    ASSERT_FALSE(drawn.empty());
    scene2::object_info info;
    ASSERT_TRUE(scene2::object_table::Get().GetInfo(drawn.front(), info));
    EXPECT_TRUE(info.mesh);
    EXPECT_EQ(info.triangles, model->GetObject(0)->Triangles().size());
    EXPECT_EQ(info.bounds, model->GetBoundingBox(false));
    EXPECT_EQ(ShownProgressDialog("Building the model"), nullptr);
}


// From the last answer on, no Cancel is offered: just before the result goes
// in, the window's Cancel is disabled, the window says that the work is
// finishing, and neither a click on the button, nor Escape, nor the close
// box cancels; the result is put in place whole. Each window's bar only moved forward, over
// the work and the view's preparation alike.
TEST_F(ViewPrepareCancelGui, NoCancelIsOfferedOnceTheResultGoesIn)
{
    ASSERT_NE(frame, nullptr);
    FinishingSeen seen;
    OpenEachWhole(
        [&](const Case&) {
            seen = FinishingSeen();
            return WatchedProgressWindows([&](const std::wstring&, int) { return WatchFinishing(seen); });
        },
        [&](const Case&) {
            EXPECT_GE(seen.finishing, 1);
            ExpectFinishedUnderTheWindow(seen);
        });
}

}  // namespace

namespace {

// A job save whose file the test names, over an earlier file of other bytes,
// from a document with changes not yet saved.
class SaveCancelGui : public LateCancelGui {
protected:
    void SetUp() override
    {
        LateCancelGui::SetUp();
        MakeEarlierDocument();
        doc().MarkUnchanged();
        auto changed = std::make_shared<CPolygonModel2>();
        changed->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(20, 30, 10))));
        doc().SetGeometry(changed);
        path = dir.Write("saved.bvf", kEarlierBytes);
        SetFilePromptShownHook([this](wxFileDialog&) { return ToWide(path); });
    }
    void TearDown() override
    {
        SetFilePromptShownHook({});
        LateCancelGui::TearDown();
    }
    std::string Bytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary files left in the folder.
    std::vector<std::string> LeftBehind() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".tmp")
                names.push_back(entry.path().filename().string());
        return names;
    }

    // After a cancelled save: the old file byte for byte, nothing left beside
    // it, the document still unsaved, no failure shown and the window gone.
    void ExpectTheOldFileKept()
    {
        EXPECT_TRUE(Bytes() == kEarlierBytes) << "the old file was replaced";
        EXPECT_TRUE(LeftBehind().empty());
        EXPECT_TRUE(doc().HasUnsavedChanges());
        EXPECT_TRUE(platform().shown.empty()) << "a cancel is no failure";
        PumpUntilIdleAndDeleted();
        EXPECT_EQ(ShownProgressDialog("Saving Job"), nullptr);
    }

    static constexpr const char* kEarlierBytes = "the earlier file";
    std::string path;
};

// A Cancel clicked on the real window at its last answer, the moment before
// the new file would take the old one's place: the old file stays byte for
// byte, no temporary file is left, and the document still counts as unsaved.
TEST_F(SaveCancelGui, ACancelClickedAsTheFileIsAboutToBeReplacedKeepsTheOldFile)
{
    int clicks = 0;
    bool taken = false;
    bv::BeforeTheLastAnswer() = [&] {
        if (wxGenericProgressDialog* dialog = ShownProgressDialog("Saving Job"); dialog && clicks++ == 0)
            taken = ClickCancel(dialog);
    };
    EXPECT_TRUE(RunCommandJson("SaveJob")) << "a cancelled save is no failure";
    bv::BeforeTheLastAnswer() = nullptr;
    EXPECT_EQ(clicks, 1) << "the window was shown after the file had been written";
    EXPECT_TRUE(taken) << "its Cancel took the click";
    ExpectTheOldFileKept();
}

// Past the last answer the window offers no Cancel: it says it is finishing,
// with the old file still in place, and a click on its button, Escape or its
// close box then change nothing; the new file goes in whole.
TEST_F(SaveCancelGui, NoCancelIsOfferedOnceTheFileGoesIn)
{
    FinishingSeen seen;
    std::string bytesAtFinishing;
    SetProgressWindowFactory(WatchedProgressWindows(
        [&](const std::wstring&, int) { return WatchFinishing(seen, [&] { bytesAtFinishing = Bytes(); }); }));
    EXPECT_TRUE(RunCommandJson("SaveJob"));
    SetProgressWindowFactory(nullptr);
    ASSERT_EQ(seen.finishing, 1);
    EXPECT_TRUE(bytesAtFinishing == kEarlierBytes) << "the file was replaced while Cancel was offered";
    ExpectFinishedUnderTheWindow(seen);
    EXPECT_NE(Bytes(), kEarlierBytes);
    EXPECT_TRUE(LeftBehind().empty());
    EXPECT_FALSE(doc().HasUnsavedChanges());
    CBrenvikDoc reopened;
    EXPECT_TRUE(LoadJobFile(reopened, ToWide(path)));
    EXPECT_EQ(reopened.GetGeometry()->GetBoundingBox(false), doc().GetGeometry()->GetBoundingBox(false));
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(ShownProgressDialog("Saving Job"), nullptr);
}

// Presses of Cancel, by each door, from the save's working thread, mid-way
// and over its last frames, as the job replaces an earlier file: every press
// the screen showed on a live Cancel keeps the earlier file byte for byte;
// otherwise the new file is whole. No temporary file is left either way.
class SaveSweepGui : public SaveCancelGui, public testing::WithParamInterface<LastFramePress> {};

TEST_P(SaveSweepGui, PressesSweptOverTheLastFramesKeepTheOldFileWhenShownLive)
{
    SweptCommand command;
    command.what = "Save Project over an earlier file";
    command.prepare = [&] {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << kEarlierBytes;
        // A changed document, as the save finds it.
        doc().SetGeometry(doc().GetGeometry());
    };
    command.run = [&] { RunCommandJson("SaveJob"); };
    command.committed = [&] {
        EXPECT_TRUE(LeftBehind().empty());
        if (Bytes() == kEarlierBytes)
            return false;
        CBrenvikDoc reopened;
        EXPECT_TRUE(LoadJobFile(reopened, ToWide(path))) << "the file went in only in part";
        return true;
    };
    EXPECT_GT(SweepPresses(command, GetParam()), 0) << "the door met no live Cancel";
}

INSTANTIATE_TEST_SUITE_P(EachDoor, SaveSweepGui, testing::ValuesIn(kSweepDoors), DoorTestName);

// A press on the save window's last live frame, after the file was written
// and synced beside the old one and before it takes the old one's place: the
// old file stays byte for byte, no temporary file is left, and the document
// still counts as unsaved. Not pressed, the window ends on the full bar with
// its Cancel greyed, and the file goes in.
TEST_F(SaveCancelGui, APressOnTheLastLiveFrameKeepsTheOldFile)
{
    for (const LastFramePress how : kEveryPress) {
        SCOPED_TRACE(PressName(how));
        ExpectAPressOnTheLastLiveFrameHeard(
            "Saving Job", how, [] { EXPECT_TRUE(RunCommandJson("SaveJob")) << "a cancelled save is no failure"; });
        ExpectTheOldFileKept();
    }
    ExpectTheUnpressedEndGreyed("Saving Job", [] { EXPECT_TRUE(RunCommandJson("SaveJob")); });
    EXPECT_NE(Bytes(), kEarlierBytes);
    EXPECT_FALSE(doc().HasUnsavedChanges());
}

}  // namespace
