// "InspectToolpath" run by name: its guards, the calculation with its margin
// question, progress and cancel, the machining times and the toolpath display.

#include <gtest/gtest.h>

#include <wx/defs.h>

#include "inspect_test_support.h"
#include "log_capture.h"
#include "view/Scene2.h"

namespace {

// Runs "InspectToolpath" on small jobs of straight moves and checks what it leaves behind:
// messages, questions, progress displays, times and drawn objects. The fixture's services take the
// place of the dialog and the progress display, and the tests read what was recorded there. A
// successful run leaves the inspection running and a second start is then refused, so a test that
// runs the command again calls Finish first.
class InspectCommand : public InspectTest {
protected:
    // One operation per setup: a 100 mm feed move at 1000 mm/min.
    std::shared_ptr<TestOp3D> AddLineOp(int setup, const std::wstring& name, double toolMM = 6.0)
    {
        auto op = MovesOp(LineMoves(Pointf(0, 0, 0), Pointf(100, 0, 0)), name, toolMM);
        // 100 mm at 1000 mm/min is 0.1 minutes, the figure the time checks below are worked out
        // from.
        op->SetFeedrate(1000.0);
        Setup(setup).AddOp(op);
        return op;
    }
};

// A job that reports no setups, as a broken job file could leave it.
class JobWithoutSetups : public CJob {
public:
    // The three getters are overridden together so that they agree: no count, an empty list and a
    // null setup, whichever of them the command asks.
    int GetSetupCount() const override { return 0; }
    std::vector<std::shared_ptr<cam_setup>> GetSetups() const override { return {}; }
    std::shared_ptr<cam_setup> GetSetup(int) const override { return nullptr; }
};

TEST_F(InspectCommand, GuardsStopInOrderWithTheirMessage)
{
    struct Case {
        const char* name;
        // Runs after LoadBox, so each case starts from a good box and spoils just one thing.
        std::function<void()> prepare;
        std::wstring message, title;
    };
    const std::vector<Case> cases = {
        {"no model", [] { doc().SetGeometry(std::make_shared<CPolygonModel2>()); }, L"No file loaded", L"Warning"},
        {"no setups", [] { doc().SetJob(std::make_shared<JobWithoutSetups>()); }, L"Job has no setups", L"Error"},
        // Only the top setup is looked at: operations of the bottom one do not count.
        {"no operations in the first setup",
         [this] {
             LoadBox(true);
             AddLineOp(1, L"bottom only");
         },
         L"Job has no machine operations", L"Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBox();
        c.prepare();
        // Drops anything shown while the case was prepared, so that the single message counted
        // below is the command's own.
        platform().shown.clear();
        EXPECT_FALSE(RunCommandJson("InspectToolpath"));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_EQ(platform().shown[0].message, c.message);
        EXPECT_EQ(platform().shown[0].title, c.title);
        EXPECT_FALSE(Inspect().IsRunning());
        EXPECT_EQ(dialogsOpened, 0);
        EXPECT_TRUE(displays.empty());
        // A refused start must not hold on to the job either.
        EXPECT_FALSE(Inspect().GetJob());
        // Puts an ordinary job back, so that the next LoadBox does not work on the one without
        // setups.
        doc().SetJob(std::make_shared<CJob>());
    }
}

TEST_F(InspectCommand, AFlipJobWithOperationsOnlyOnTopOpensAndListsBothSetups)
{
    LoadBox(true);
    AddLineOp(0, L"top");
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    EXPECT_TRUE(Inspect().IsRunning());
    EXPECT_EQ(dialogsOpened, 1);
    ASSERT_EQ(Inspect().GetMachiningTimes().size(), 2u);
    // The setup without operations keeps an empty row, so a row's index in the table stays the
    // setup's index.
    EXPECT_TRUE(Inspect().GetMachiningTimes()[1].empty());
    // While the inspection runs, a second start is refused without a word.
    platform().shown.clear();
    EXPECT_FALSE(RunCommandJson("InspectToolpath"));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_EQ(dialogsOpened, 1);
}

TEST_F(InspectCommand, CurrentToolpathsOpenAtOnceWithoutQuestionDisplayOrLog)
{
    auto op = AddLineOp(0, L"line", 20.0);  // larger than the margin: would be asked about
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    // An inspection still running would refuse the second start, and the test would then see no
    // display for the wrong reason.
    Inspect().Finish();
    ModalRecorder::Get().Reset();
    displays.clear();
    op->feedrate = Dimension::FromMM(500.0);  // rates do not invalidate, but the times follow them

    LogCapture log;
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
    EXPECT_TRUE(displays.empty());
    // This line is logged when a calculation runs, so its absence, with generateCount still at 1,
    // shows that the toolpaths were taken as they stood.
    EXPECT_EQ(log.Text().find("CCMDInspectToolpath::Run"), std::string::npos);
    EXPECT_EQ(op->generateCount, 1);
    ASSERT_EQ(Inspect().GetMachiningTimes().size(), 1u);
    // 100 mm at the new 500 mm/min is 0.2 minutes; 0.1 would mean the time was kept from the first
    // run.
    EXPECT_NEAR(Inspect().GetMachiningTimes()[0][0], 0.2, 1e-9);
}

TEST_F(InspectCommand, MarginQuestionOnlyWhenTheLargestToolExceedsTheMargin)
{
    struct Case {
        const char* name;
        bool wholeStock;
        double margin, bottomToolMM;
        // Picks the unit of the question: 6.35 mm is asked about as 6.350 mm, or as 6.35 / 25.4 =
        // 0.250 in.
        bool displayMM;
        int answer;
        const wchar_t* asked;  // null: no question
        double marginAfter;
    };
    // The bottom setup's disabled operation carries the largest tool: every
    // operation of every setup counts.
    const Case cases[] = {
        {"mm, yes", false, 3.0, 6.35, true, wxID_YES, L" 6.350 mm?", 6.35},
        {"inch, no", false, 3.0, 6.35, false, wxID_NO, L" 0.250 in?", 3.0},
        {"equal margin", false, 6.35, 6.35, true, wxID_YES, nullptr, 6.35},
        {"whole stock", true, 3.0, 6.35, true, wxID_YES, nullptr, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBox(true);
        prefs.SetBool("DisplayMM", c.displayMM);
        job().SetMachineWholeStock(c.wholeStock);
        job().SetMachiningMargin(c.margin);
        // The 3 mm tool is no larger than either margin in the table, 3.0 or 6.35, so a question
        // can only come from the bottom operation.
        auto top = AddLineOp(0, L"top", 3.0);
        auto bottom = AddLineOp(1, L"bottom", c.bottomToolMM);
        bottom->SetEnabled(false);
        ModalRecorder::Get().Reset();
        // Queued before the run because the question is answered while the command is still inside
        // it. It is set anew for each case, so an answer that was not needed does not pass to the
        // next one.
        ModalRecorder::Get().answers = {c.answer};

        EXPECT_TRUE(RunCommandJson("InspectToolpath"));
        const auto& shown = ModalRecorder::Get().shown;
        if (c.asked) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, L"Warning");
            EXPECT_EQ(shown[0].message,
                      std::wstring(L"It is recommended that the \"Distance Around Geometry\" is set to the diameter "
                                   L"of your biggest tool.  Would you like to change it to") +
                          c.asked);
            EXPECT_TRUE(shown[0].style & wxYES_NO);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        // Yes moves the margin from 3.0 to the tool's 6.35; No, or no question at all, leaves it
        // as the case set it.
        EXPECT_NEAR(job().GetMachiningMargin(), c.marginAfter, 1e-9);
        // Yes or No, the calculation ran.
        EXPECT_FALSE(top->NeedsCalculation());
        // Ends this case's inspection, since the next case could not start while it runs.
        Inspect().Finish();
        job().SetMachineWholeStock(false);
    }
}

TEST_F(InspectCommand, CalculationShowsItsDisplayAndLogsItsTime)
{
    AddLineOp(0, L"line");
    LogCapture log;
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    // One setup gives one display; the flip job in the cancel test below uses the same count to
    // tell whether the second setup was begun.
    const auto calc = Displays(L"Calculate Setup");
    ASSERT_EQ(calc.size(), 1u);
    EXPECT_EQ(calc[0]->rangeMax, 1000);
    EXPECT_TRUE(calc[0]->shown);
    const std::string text = log.Text();
    // The newline right after Run tells the opening line from the closing one, which goes on with
    // " completed in: ".
    EXPECT_NE(text.find("CCMDInspectToolpath::Run\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CCMDInspectToolpath::Run completed in: "), std::string::npos) << text;
}

TEST_F(InspectCommand, AFailedCalculationShowsItsTextAndEnds)
{
    auto op = AddLineOp(0, L"broken");
    op->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&, bv::progress&) {
        // False without a cancel is a failure, and the user has to be told; the cancel tests below
        // return false too and expect silence.
        return false;
    };
    EXPECT_FALSE(RunCommandJson("InspectToolpath"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    // The message has to carry the operation's name, so that the user can tell which one failed.
    EXPECT_NE(platform().shown[0].message.find(L"broken"), std::wstring::npos);
    EXPECT_FALSE(Inspect().IsRunning());
    EXPECT_EQ(dialogsOpened, 0);
}

// The second operation waits inside its generator until the display's cancel
// reaches it; the first has finished by then.
TEST_F(InspectCommand, CancelEndsWithoutMessageAndTheNextRunRecalculatesOnlyTheUnfinished)
{
    auto first = AddLineOp(0, L"first");
    auto second = AddLineOp(0, L"second");
    auto third = AddLineOp(0, L"third");
    // Set in the generator and read by the display while the generator is still waiting, so the
    // two run at the same time and the flag has to be atomic.
    std::atomic<bool> waited{false};
    second->generator = [&waited](TestOp3D& self, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                                  bv::progress& progress) {
        // Moves are there before the cancel comes, yet the operation must still count as
        // uncalculated afterwards: half a result is not a result.
        self.moves = LineMoves(Pointf(0, 0, 0), Pointf(10, 0, 0));
        waited = true;
        GatedOp::WaitForCancel(progress);
        return !progress.IsCancelled();
    };
    // The display cancels at its first look after the worker reached the gate.
    services.makeProgress = [this, &waited](std::wstring title) {
        auto record = std::make_shared<DisplayRecord>();
        record->title = title;
        displays.push_back(record);
        struct GateBar : ScriptedProgressBar {
            std::atomic<bool>& waited;
            GateBar(std::shared_ptr<DisplayRecord> r, std::atomic<bool>& w) : ScriptedProgressBar(r, 0), waited(w) {}
            // The base is called first, so it gets the position even on the update that cancels.
            // False is the cancel, and it comes once the generator has set the flag.
            bool Update(unsigned position) override { return ScriptedProgressBar::Update(position) && !waited; }
        };
        return std::make_shared<GateBar>(record, waited);
    };
    EXPECT_FALSE(RunCommandJson("InspectToolpath"));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_FALSE(Inspect().IsRunning());
    EXPECT_EQ(dialogsOpened, 0);
    // Finished before the cancel, so its toolpath is kept; the second was interrupted and the
    // third not begun.
    EXPECT_FALSE(first->NeedsCalculation());
    EXPECT_TRUE(second->NeedsCalculation());
    EXPECT_TRUE(third->NeedsCalculation());
    EXPECT_EQ(third->generateCount, 0);

    // Without its generator the second operation has no gate to wait at, so the next run can go
    // through.
    second->generator = nullptr;
    waited = false;
    // Replaces the display that cancels at the gate with one that lets the run finish.
    services.makeProgress = [this](std::wstring title) {
        auto record = std::make_shared<DisplayRecord>();
        record->title = title;
        displays.push_back(record);
        return std::make_shared<ScriptedProgressBar>(record, 0);
    };
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    EXPECT_EQ(first->generateCount, 1);
    // Once for the cancelled run and once for this one. The first stays at 1 because its result
    // was kept, and the third is at 1 because only this run reached it.
    EXPECT_EQ(second->generateCount, 2);
    EXPECT_EQ(third->generateCount, 1);
}

TEST_F(InspectCommand, ACancelInTheTopSetupDoesNotGoOnToTheBottom)
{
    LoadBox(true);
    auto top = std::make_shared<TestOp3D>();
    top->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                        bv::progress& progress) {
        GatedOp::WaitForCancel(progress);
        // The same false as a failed calculation, but with the progress cancelled, so no message
        // is expected.
        return false;
    };
    Setup(0).AddOp(top);
    auto bottom = AddLineOp(1, L"bottom");
    // The generator above returns only after a cancel, so the display has to be scripted to give
    // one.
    cancelAtUpdate = {2};
    EXPECT_FALSE(RunCommandJson("InspectToolpath"));
    // A second display would mean that the bottom setup was begun after the cancel.
    EXPECT_EQ(Displays(L"Calculate Setup").size(), 1u);
    EXPECT_EQ(bottom->generateCount, 0);
    EXPECT_TRUE(platform().shown.empty());
}

TEST_F(InspectCommand, TimesPerSetupAndOperationInMinutes)
{
    LoadBox(true);
    auto line = AddLineOp(0, L"line");
    auto disabled = AddLineOp(0, L"disabled");
    disabled->SetEnabled(false);
    auto slow = AddLineOp(1, L"slow");
    slow->SetFeedrate(250.0);
    // A rapid move alone takes no time.
    auto rapid = MovesOp({std::make_shared<CRapidMove>(Pointf(50, 50, 0))}, L"rapid");
    Setup(1).AddOp(rapid);

    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    // Top: 100 mm at 1000 mm/min is 0.1, and the disabled operation keeps its column with 0.
    // Bottom: 100 mm at 250 mm/min is 0.4, and the rapid adds nothing.
    const MachiningTimeTable expected = {{0.1, 0.0}, {0.4, 0.0}};
    const MachiningTimeTable& times = Inspect().GetMachiningTimes();
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(times[s].size(), expected[s].size());
        for (std::size_t o = 0; o < expected[s].size(); ++o)
            EXPECT_NEAR(times[s][o], expected[s][o], 1e-9) << s << "," << o;
    }
    // An operation taken out of the display times 0 at the next estimate.
    line->SetSelected(false);
    // Choosing the setup that is already chosen is enough to have the times estimated again.
    Inspect().SelectSetup(0);
    EXPECT_EQ(Inspect().GetMachiningTimes()[0][0], 0.0);
}

TEST_F(InspectCommand, DisplayDrawsEnabledSelectedOperationsFromTheSafeHeight)
{
    LoadBox(true);
    job().SetRetractHeight(-1.0);  // unset: the default clearance applies
    auto a = AddLineOp(0, L"a");
    auto b = AddLineOp(0, L"b");
    auto off = AddLineOp(0, L"off");
    off->SetEnabled(false);
    AddLineOp(1, L"bottom");
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));

    scene2::object_table& table = scene2::object_table::Get();
    // Two of the top setup's three operations are drawn, each with one feed and one rapid object;
    // the disabled one has neither.
    ASSERT_EQ(Inspect().GetFeedIds().size(), 2u);
    ASSERT_EQ(Inspect().GetRapidIds().size(), 2u);
    for (std::uint32_t id : Inspect().GetFeedIds()) {
        scene2::object_info info;
        ASSERT_TRUE(table.GetInfo(id, info));
        EXPECT_TRUE(SameColor(info.color, GLColor(0, 1, 0, 1)));
        EXPECT_TRUE(info.transformed);
    }
    scene2::object_info rapid;
    ASSERT_TRUE(table.GetInfo(Inspect().GetRapidIds()[0], rapid));
    EXPECT_TRUE(SameColor(rapid.color, GLColor(1, 0, 0, 1)));
    EXPECT_TRUE(rapid.transformed);
    // The first rapid starts at the safe height, which is above the stock top.
    const double safeZ = job().GetSafeZ(Setup(0).GetProgramZero());
    // The stock is measured in the frame of the same program zero as the safe height, otherwise
    // the two heights could not be compared.
    const BoundingBox stockBox = job().GetStock()->GetBoundingBox(Setup(0).GetProgramZero().GetFrame());
    // The bounds match a height in program-zero coordinates, so they are those from before the
    // object's transform is applied.
    EXPECT_NEAR(rapid.bounds.max.z, safeZ, 1e-4);
    // With the retract height unset, the safe height is the stock top plus 2.54 mm.
    EXPECT_NEAR(safeZ, stockBox.max.z + 2.54, 1e-9);

    // Rapids off: feed objects only; the bottom setup draws its own.
    Inspect().SetShowRapids(false);
    EXPECT_EQ(Inspect().GetFeedIds().size(), 2u);
    EXPECT_TRUE(Inspect().GetRapidIds().empty());
    Inspect().SelectSetup(1);
    EXPECT_EQ(Inspect().GetFeedIds().size(), 1u);

    // A copy, because Finish empties the command's own list and the ids are still needed to look
    // the objects up afterwards.
    const std::vector<std::uint32_t> drawn = Inspect().GetFeedIds();
    a->SetSelected(false);
    Inspect().Finish();
    EXPECT_FALSE(Inspect().IsRunning());
    // Finish selects the operation again, so hiding one during an inspection leaves no mark on the
    // job.
    EXPECT_TRUE(a->IsSelected());
    for (std::uint32_t id : drawn) {
        scene2::object_info info;
        // Looks in the scene table itself; an empty id list alone would not show that the objects
        // are gone.
        EXPECT_FALSE(table.GetInfo(id, info));
    }
    EXPECT_FALSE(Inspect().GetJob());
}

TEST_F(InspectCommand, AnExceptionBeforeTheDialogEndsTheCommand)
{
    AddLineOp(0, L"line");
    // Throws after the toolpaths are calculated, at the moment the window should open. The
    // exception must end in a plain false, with nothing left running or drawn.
    services.openDialog = []() -> bool { throw std::runtime_error("no dialog"); };
    EXPECT_FALSE(RunCommandJson("InspectToolpath"));
    EXPECT_FALSE(Inspect().IsRunning());
    EXPECT_TRUE(Inspect().GetFeedIds().empty());
}

}  // namespace
