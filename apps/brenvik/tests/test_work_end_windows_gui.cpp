// The real progress windows of work on the document already open: the
// toolpaths' calculation, the cut simulation and the hole measuring behind
// drilling and capping. A Cancel clicked after the work has ended, before its
// result is taken, throws the result away; past that last answer the window
// offers no Cancel and says it is finishing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/progdlg.h>

#include "ProgressWindow.h"
#include "bv/Exception.h"
#include "bv/str.h"
#include "bv/testing/PolledBarEndHook.h"
#include "dialog_driver.h"
#include "finishing_watch.h"
#include "hole_command_support.h"
#include "inspect_test_support.h"
#include "progress_window_clicks.h"
#include "view/Scene2.h"
#include "watched_progress_window.h"

namespace {

// Its output fails once armed; the inspection posts it before.
class FailingPostOp : public TestOp3D {
public:
    bool Post(COutput& output, std::shared_ptr<bv::progress> progress) override
    {
        if (!why.empty())
            throw bv::Exception(why);
        return TestOp3D::Post(output, progress);
    }
    std::string why;
};

// A plate whose cutter-location geometry cannot be built.
class FailingPlate : public CPolygonModel2 {
public:
    explicit FailingPlate(std::string why) : why(std::move(why)) {}
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double, double, double, std::shared_ptr<bv::progress>) override
    {
        throw bv::Exception(why);
    }
    std::string why;
};

class WorkEndWindowsGui : public InspectTest {
protected:
    // A command's work on the open document, behind the window of that title.
    struct Case {
        const char* what;
        std::string title;
        // Makes the document the work needs and starts what must run first.
        std::function<void()> prepare;
        std::function<void()> run;
        // The work's result was taken.
        std::function<bool()> taken;
    };

    void SetUp() override
    {
        InspectTest::SetUp();
        // The toolkit's own windows rather than the inspection tests' stand-ins.
        services.makeProgress = nullptr;
        holeList = std::make_unique<ScriptedHoleList>([](std::vector<hole>&) { return false; });
    }
    void TearDown() override
    {
        bv::BeforeTheLastAnswer() = nullptr;
        SetProgressWindowFactory(nullptr);
        holeList.reset();
        InspectTest::TearDown();
        PumpUntilIdleAndDeleted();
        // The whole stock machined is the job's setting, which later tests
        // must not inherit.
        doc().SetJob(std::make_shared<CJob>());
    }

    // An operation still to calculate on the box; the whole stock is
    // machined, so no margin is asked.
    std::shared_ptr<TestOp3D> AddLine()
    {
        job().SetMachineWholeStock(true);
        auto op = MovesOp(LineMoves(Pointf(2, 15, 9), Pointf(38, 15, 9)), L"line", 2.0);
        Setup(0).AddOp(op);
        return op;
    }
    void LoadPlate()
    {
        LoadHoleTestPlate(doc());
        holeList->offered.clear();
    }

    std::vector<Case> Cases()
    {
        std::vector<Case> cases;
        cases.push_back({"toolpaths calculated", "Calculate Setup",
                         [this] {
                             LoadBox();
                             calculated = AddLine();
                         },
                         [] { RunCommandJson("InspectToolpath"); },
                         [this] { return !calculated->NeedsCalculation(); }});
        cases.push_back({"the cut simulated", "Simulating Toolpath",
                         [this] {
                             LoadBox();
                             AddLine();
                             ASSERT_TRUE(RunCommandJson("InspectToolpath"));
                         },
                         [] { Inspect().SimulateToolpath(); },
                         [] { return Inspect().GetSimulationId() != scene2::kNoObject; }});
        for (const char* command : {"drill", "capholes"})
            cases.push_back({command, "Analyzing Geometry", [this] { LoadPlate(); },
                             [command] { RunCommandJson(command); },
                             [this] { return !holeList->offered.empty(); }});
        return cases;
    }

    // Whatever the case left running ends, and its windows are gone.
    void EndCase(const Case& c)
    {
        if (Inspect().IsRunning())
            Inspect().Finish();
        PumpUntilIdleAndDeleted();
        EXPECT_EQ(ShownProgressDialog(c.title), nullptr);
    }

    std::unique_ptr<ScriptedHoleList> holeList;
    std::shared_ptr<TestOp3D> calculated;
};

TEST_F(WorkEndWindowsGui, ACancelClickedAfterTheWorkEndedThrowsTheResultAway)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        c.prepare();
        platform().shown.clear();
        int clicks = 0;
        bool heard = false;
        bv::BeforeTheLastAnswer() = [&] {
            if (wxGenericProgressDialog* dialog = ShownProgressDialog(c.title); dialog && clicks++ == 0)
                heard = ClickCancel(dialog);
        };
        c.run();
        bv::BeforeTheLastAnswer() = nullptr;
        EXPECT_EQ(clicks, 1) << "the window was shown after its work had ended";
        EXPECT_TRUE(heard) << "its Cancel took the click";
        EXPECT_FALSE(c.taken()) << "a result taken after a Cancel";
        EXPECT_TRUE(platform().shown.empty()) << "a cancel is no failure";
        EndCase(c);
    }
}

TEST_F(WorkEndWindowsGui, NoCancelIsOfferedOnceTheResultIsTaken)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        c.prepare();
        FinishingSeen seen;
        SetProgressWindowFactory(WatchedProgressWindows([&](const std::wstring& title, int) {
            return title == ToWide(c.title) ? WatchFinishing(seen) : WatchedProgressWindow::Watch{};
        }));
        c.run();
        SetProgressWindowFactory(nullptr);
        EXPECT_TRUE(c.taken());
        EXPECT_EQ(seen.finishing, 1);
        ExpectFinishedUnderTheWindow(seen);
        EndCase(c);
    }
}

// A worker that fails reaches the user as a message naming what went wrong,
// and nothing of its work is taken; the window goes.
TEST_F(WorkEndWindowsGui, AFailureOfTheWorkIsShownAndTakesNothing)
{
    const std::string why = "the model's box is not finite";
    const auto failing = [why](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                               bv::progress&) -> bool { throw bv::Exception(why); };
    struct Failure {
        const char* what;
        std::string title;
        std::function<void()> prepare;
        std::function<void()> run;
        std::function<bool()> taken;
    };
    std::shared_ptr<TestOp3D> op;
    const auto failingPlate = [&] {
        auto plate = std::make_shared<FailingPlate>(why);
        plate->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(HoleTestPlate())));
        doc().SetGeometry(plate);
        holeList->offered.clear();
    };
    const Failure failures[] = {
        {"toolpaths calculated", "Calculate Setup",
         [&] {
             LoadBox();
             op = AddLine();
             op->generator = failing;
         },
         [] { RunCommandJson("InspectToolpath"); }, [&] { return !op->NeedsCalculation(); }},
        {"the cut simulated", "Simulating Toolpath",
         [&] {
             LoadBox();
             job().SetMachineWholeStock(true);
             auto posting = std::make_shared<FailingPostOp>();
             posting->moves = LineMoves(Pointf(2, 15, 9), Pointf(38, 15, 9));
             posting->tool = MakeTestTool(1, 2.0);
             Setup(0).AddOp(posting);
             ASSERT_TRUE(RunCommandJson("InspectToolpath"));
             posting->why = why;
         },
         [] { Inspect().SimulateToolpath(); },
         [] { return Inspect().GetSimulationId() != scene2::kNoObject; }},
        {"capholes", "Analyzing Geometry", failingPlate, [] { RunCommandJson("capholes"); },
         [&] { return !holeList->offered.empty(); }},
        {"drill", "Analyzing Geometry", failingPlate, [] { RunCommandJson("drill"); },
         [&] { return !holeList->offered.empty(); }},
    };
    for (const Failure& c : failures) {
        SCOPED_TRACE(c.what);
        c.prepare();
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        c.run();
        std::wstring said;
        for (const auto& box : ModalRecorder::Get().shown)
            said += box.message;
        for (const auto& box : platform().shown)
            said += box.message;
        EXPECT_NE(said.find(ToWide(why)), std::wstring::npos) << ToUtf8(said);
        EXPECT_EQ(said.find(L"unstable"), std::wstring::npos) << "a worker's failure leaves the program sound";
        EXPECT_FALSE(c.taken());
        EndCase(Case{c.what, c.title, {}, {}, {}});
    }
}

}  // namespace
