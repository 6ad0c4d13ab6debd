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
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(HoleTestPlate())));
        doc().SetGeometry(model);
        job().ClearMachineOps();
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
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
        EXPECT_FALSE(seen.cancelLive) << "Cancel offered while the result was taken";
        EXPECT_EQ(seen.message, L"Finishing\u2026");
        EXPECT_TRUE(seen.inputArrived);
        EXPECT_FALSE(seen.cancelTaken) << "a Cancel taken that nothing would hear";
        for (std::size_t w = 0; w < seen.positions.size(); ++w)
            EXPECT_TRUE(std::is_sorted(seen.positions[w].begin(), seen.positions[w].end()))
                << "window " << w << " moved its bar back";
        EndCase(c);
    }
}

}  // namespace
