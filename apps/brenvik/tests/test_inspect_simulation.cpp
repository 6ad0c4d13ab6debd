// The cut simulation of an inspection: the toggle, what is cut, cancel and a
// failing worker.

#include <gtest/gtest.h>

#include "inspect_test_support.h"
#include "commands/InspectPipeline.h"
#include "view/Scene2.h"

namespace {

// Gives the tests a cut whose depth is known and two scans that find it again in a list of faces.
// They compare heights and never positions of single triangles, so the mesh may be split
// differently without breaking them.
class InspectSimulation : public InspectTest {
protected:
    // A plunge 5 mm into the middle of the 40 x 30 x 10 mm stock.
    std::shared_ptr<TestOp3D> AddPlunge(int setup, const std::wstring& name)
    {
        // The box is measured in the frame of the setup's own program zero, the frame the moves
        // are written in. That way the same helper plunges from the right side for the bottom
        // setup of a flip job too.
        const BoundingBox box = Setup(setup).GetStock()->GetBoundingBox(Setup(setup).GetProgramZero().GetFrame());
        const Pointf centre(static_cast<float>((box.min.x + box.max.x) / 2),
                            static_cast<float>((box.min.y + box.max.y) / 2), static_cast<float>(box.max.z));
        MoveList moves;
        // The rapid stops on the top face at the centre, so the plunge alone removes material.
        // With the top at z = 10 it ends at z = 5.
        moves.push_back(std::make_shared<CRapidMove>(centre));
        moves.push_back(std::make_shared<CPlungeMove>(box.max.z - 5));
        auto op = MovesOp(moves, name);
        Setup(setup).AddOp(op);
        return op;
    }
    // Gives 1e9 for an empty list, so a comparison with a real height fails instead of passing by
    // chance.
    static double LowestZ(const std::vector<CFace2>& faces)
    {
        double z = 1e9;
        for (const CFace2& f : faces)
            for (const Pointf& v : f.v)
                z = std::min(z, static_cast<double>(v.z));
        return z;
    }
    // The lowest point of the stock's top: the bottom of the deepest cut.
    static double DeepestTop(const std::vector<CFace2>& faces, double stockBottom)
    {
        // Vertices within 0.001 mm of the underside are skipped, or the underside would win each
        // time. With the bottom at 0, the top at 10 and a plunge to 5, the vertices at 0 drop out
        // and the result is 5. A cut that reached the underside would be skipped as well.
        double z = 1e9;
        for (const CFace2& f : faces)
            for (const Pointf& v : f.v)
                if (v.z > stockBottom + 1e-3)
                    z = std::min(z, static_cast<double>(v.z));
        return z;
    }
};

// One call is the toggle: it returns true when it leaves a simulation in the scene and false when
// it has taken one away.
TEST_F(InspectSimulation, PressTwiceShowsThenRemovesTheDarkGreyStock)
{
    AddPlunge(0, L"plunge");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    scene2::object_table& table = scene2::object_table::Get();

    EXPECT_TRUE(Inspect().SimulateToolpath());
    // The id is copied here because the inspection forgets it on the second press, and the table
    // is still asked about it afterwards.
    const std::uint32_t id = Inspect().GetSimulationId();
    ASSERT_NE(id, scene2::kNoObject);
    scene2::object_info info;
    ASSERT_TRUE(table.GetInfo(id, info));
    EXPECT_TRUE(info.mesh);
    EXPECT_GT(info.triangles, 0u);
    EXPECT_TRUE(SameColor(info.color, GLColor(0.25f, 0.25f, 0.25f, 1)));
    EXPECT_TRUE(info.transformed);
    EXPECT_TRUE(table.IsVisible(id));
    EXPECT_TRUE(Inspect().HasExclusiveView());
    const auto sims = Displays(L"Simulating Toolpath");
    ASSERT_EQ(sims.size(), 1u);
    EXPECT_EQ(sims[0]->rangeMessage, L"Simulating Toolpath");
    EXPECT_EQ(sims[0]->rangeMax, 1000);

    // Clearing the box hides the simulated stock; the model stays hidden.
    Inspect().SetShowGeometry(false);
    EXPECT_FALSE(table.IsVisible(id));
    EXPECT_TRUE(Inspect().HasExclusiveView());

    EXPECT_FALSE(Inspect().SimulateToolpath());
    EXPECT_EQ(Inspect().GetSimulationId(), scene2::kNoObject);
    // A lookup that fails shows the object has left the table; a merely hidden one would still be
    // found, as above.
    EXPECT_FALSE(table.GetInfo(id, info));
    // Removed with the box cleared: the model stays hidden too.
    EXPECT_TRUE(Inspect().HasExclusiveView());
}

TEST_F(InspectSimulation, ChangingTheSetupRemovesTheSimulationAndShowsTheModel)
{
    LoadBox(true);
    AddPlunge(0, L"top");
    AddPlunge(1, L"bottom");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    ASSERT_TRUE(Inspect().SimulateToolpath());
    Inspect().SetShowGeometry(false);
    // Unlike a second press with the box cleared, a change of setup must bring the model back, so
    // the exclusive view has to end here.
    Inspect().SelectSetup(1);
    EXPECT_EQ(Inspect().GetSimulationId(), scene2::kNoObject);
    EXPECT_FALSE(Inspect().HasExclusiveView());
    // The bottom setup simulates on its own.
    EXPECT_TRUE(Inspect().SimulateToolpath());
    Inspect().Finish();
    EXPECT_EQ(Inspect().GetSimulationId(), scene2::kNoObject);
}

TEST_F(InspectSimulation, CancelLeavesNoMeshAndTheNextPressStartsAnew)
{
    auto gated = std::make_shared<GatedOp>();
    gated->moves = {std::make_shared<CPlungeMove>(5.0)};
    gated->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                          bv::progress&) { return true; };
    Setup(0).AddOp(gated);
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    // Counted after the toolpaths are shown, so that anything above this number was left behind by
    // the simulation.
    const std::uint32_t objectsBefore = scene2::object_table::Get().Count();

    // Armed after InspectToolpath has run, so the gate holds up the simulation and not the earlier
    // command.
    gated->armed = true;
    cancelAtUpdate = {2};
    EXPECT_FALSE(Inspect().SimulateToolpath());
    // Proves that the worker had got as far as the operation, so the cancel met a running
    // simulation and not one that had yet to start.
    EXPECT_TRUE(gated->reachedGate);
    EXPECT_EQ(Inspect().GetSimulationId(), scene2::kNoObject);
    EXPECT_EQ(scene2::object_table::Get().Count(), objectsBefore);
    EXPECT_FALSE(Inspect().HasExclusiveView());

    // The gated operation is now left out of the cutting, so the second press runs to its end and
    // shows that the cancel left nothing in its way.
    gated->SetEnabled(false);  // nothing to wait for now
    EXPECT_TRUE(Inspect().SimulateToolpath());
}

TEST_F(InspectSimulation, AWorkerOutOfMemoryIsReportedAndLeavesNoMesh)
{
    auto op = std::make_shared<ExhaustingOp>();
    Setup(0).AddOp(op);
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    // Set after the toolpaths are displayed, so the failure falls in the simulation's worker and
    // InspectToolpath itself succeeds.
    op->failing = true;
    platform().shown.clear();
    EXPECT_FALSE(Inspect().SimulateToolpath());
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_NE(platform().shown[0].message.find(L"memory"), std::wstring::npos);
    EXPECT_EQ(Inspect().GetSimulationId(), scene2::kNoObject);
    EXPECT_FALSE(Inspect().HasExclusiveView());
}

TEST_F(InspectSimulation, OnlyEnabledSelectedOperationsCutAndEveryRunStartsUncut)
{
    auto plunge = AddPlunge(0, L"plunge");
    auto other = AddPlunge(0, L"other");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const BoundingBox box = Setup(0).GetStock()->GetBoundingBox(Setup(0).GetProgramZero().GetFrame());
    // Calls the cutting step directly, without the inspection or the scene, with a new progress
    // and a new face list for each run. The check inside is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    const auto simulate = [&] {
        std::vector<CFace2> faces;
        auto progress = bv::progress::Create();
        EXPECT_TRUE(SimulateSetupFaces(job(), Setup(0), 1, *progress, faces));
        return faces;
    };

    const std::vector<CFace2> cut = simulate();
    // Both plunges go to the same spot and depth, so the deepest cut is 5 mm below the top and the
    // underside stays where it was.
    EXPECT_NEAR(DeepestTop(cut, box.min.z), box.max.z - 5, 0.1);
    EXPECT_NEAR(LowestZ(cut), box.min.z, 1e-3);
    for (const CFace2& f : cut) {
        // The stored normal is the bare cross product, not scaled to length 1, so its length is
        // checked too. For (0,0,0), (1,0,0), (0,1,0) it gives (0,0,1): it points up for a
        // counterclockwise triangle and is as long as twice the area.
        const Pointf n = (f.v[2] - f.v[1]).Cross(f.v[0] - f.v[1]);
        EXPECT_FLOAT_EQ(f.normal.x, n.x);
        EXPECT_FLOAT_EQ(f.normal.y, n.y);
        EXPECT_FLOAT_EQ(f.normal.z, n.z);
    }
    // State 0 is enabled but not selected, state 1 selected but not enabled. Neither may cut, and
    // a top back at full height also shows that the first run's cut was not carried over.
    for (auto state : {0, 1}) {
        plunge->SetEnabled(state == 0);
        plunge->SetSelected(state == 1);
        other->SetEnabled(state == 0);
        other->SetSelected(state == 1);
        const std::vector<CFace2> uncut = simulate();
        EXPECT_NEAR(DeepestTop(uncut, box.min.z), box.max.z, 0.1) << state;
    }
    // The other plunge is still disabled, so one operation cuts alone. Since both share a spot,
    // the face count must equal that of the first run.
    plunge->SetEnabled(true);
    plunge->SetSelected(true);
    EXPECT_EQ(simulate().size(), cut.size());
}

}  // namespace
