// "drill" by name on a generated plate, with the hole list and the drill
// dialog answered by the test.

#include <gtest/gtest.h>

#include <string>

#include "brenvik/ReliefModel.h"
#include "camlib/bvOpDrilling.h"
#include "commands/DrillSelectionSession.h"
#include "hole_command_support.h"

namespace {

PlateLayout DrillTestPlate()
{
    PlateLayout layout;
    layout.features = {{PlateFeature::Blind, 15, 15, 10, 4},
                     {PlateFeature::Through, 40, 15, 8, 0},
                     {PlateFeature::Blind, 60, 45, 6.0, 3},
                     {PlateFeature::Blind, 80, 45, 6.004, 3},
                     {PlateFeature::Counterbore, 20, 45, 12, 2, 6.0},
                     {PlateFeature::SquarePocket, 80, 15, 10, 2}};
    return layout;
}

class ScriptedDrillSelection {
public:
    using Answer = std::function<bool(std::vector<drill_group>&)>;
    explicit ScriptedDrillSelection(Answer answer = [](std::vector<drill_group>&) { return true; })
        : answer(std::move(answer))
    {
        SetDrillSelectionRunner([this](std::vector<drill_group>& groups, bool metric) {
            offered.push_back(groups);
            this->metric = metric;
            return this->answer(groups);
        });
    }
    ~ScriptedDrillSelection() { SetDrillSelectionRunner({}); }

    Answer answer;
    std::vector<std::vector<drill_group>> offered;
    bool metric = false;
};

class DrillCommand : public HoleCommandTest {
protected:
    void SetUp() override
    {
        HoleCommandTest::SetUp();
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(DrillTestPlate())));
        doc().SetGeometry(model);
        job().EnsureSetupAndStock();
    }
    void TearDown() override
    {
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        HoleCommandTest::TearDown();
    }

    static std::vector<std::shared_ptr<bvOpDrilling>> Drills()
    {
        std::vector<std::shared_ptr<bvOpDrilling>> ops;
        for (const auto& op : AllOps())
            if (auto drill = std::dynamic_pointer_cast<bvOpDrilling>(op))
                ops.push_back(drill);
        return ops;
    }
};

TEST_F(DrillCommand, MakesASpotDrillingThenOneDrillingPerDiameterLargestFirst)
{
    prefs.SetBool("DisplayMM", false);
    ScriptedHoleList list;
    ScriptedDrillSelection selection([](std::vector<drill_group>& groups) {
        for (drill_group& g : groups)
            if (!g.spot && std::fabs(g.diameter - 8) < 1e-9)
                g.breakThru = 0.5;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("drill"));

    ASSERT_EQ(list.offered.size(), 1u);
    // The square pocket is no hole; the counterbore gives two.
    EXPECT_EQ(list.offered[0].size(), 6u);
    EXPECT_FALSE(list.displayMM);
    EXPECT_FALSE(selection.metric);
    ASSERT_EQ(selection.offered.size(), 1u);
    std::vector<std::string> offered;
    for (const drill_group& g : selection.offered[0])
        offered.push_back(g.spot ? "spot" : fmt::format("{:.3f}", g.diameter));
    EXPECT_EQ(offered, (std::vector<std::string>{"spot", "12.000", "10.000", "8.000", "6.000"}));

    const auto ops = Drills();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_TRUE(ops[0]->IsSpotDrill());
    EXPECT_EQ(ops[0]->GetDisplayName(), L"Spot Drill");
    // The counterbore's two holes are one spot point.
    EXPECT_EQ(ops[0]->GetLocations().size(), 5u);
    EXPECT_EQ(ops[1]->GetDisplayName(), L"12.000 Drill");
    EXPECT_EQ(ops[3]->GetDisplayName(), L"8.000 Drill");
    ASSERT_EQ(ops[3]->GetLocations().size(), 1u);
    EXPECT_NEAR(ops[3]->GetLocations()[0].z, -0.5, 1e-6);  // through, 0.5 below the bottom
    // 6.000 and 6.004 and the counterbore's narrow hole drill together.
    EXPECT_EQ(ops[4]->GetLocations().size(), 3u);

    // Remembered per diameter and offered again.
    const json_value& saved = CBrenvik::GetPrefs().SetModified().Get("drills");
    double breakThru = 0;
    ASSERT_TRUE(saved.Get("8.0000 mm").Get("breakThru").GetDouble(breakThru));
    EXPECT_EQ(breakThru, 0.5);
    EXPECT_TRUE(saved.HasMember("2.5400 mm-spot"));
    ScriptedDrillSelection again([](std::vector<drill_group>&) { return false; });
    ASSERT_TRUE(RunCommandJson("drill"));
    ASSERT_EQ(again.offered.size(), 1u);
    EXPECT_EQ(again.offered[0][3].breakThru, 0.5);
    EXPECT_EQ(Drills().size(), 5u);
}

TEST_F(DrillCommand, NothingIsMadeWhenTheUserDropsEverything)
{
    {
        ScriptedHoleList list([](std::vector<hole>& holes) {
            for (hole& h : holes)
                h.enabled = false;
            return true;
        });
        ScriptedDrillSelection selection;
        ASSERT_TRUE(RunCommandJson("drill"));
        ASSERT_EQ(selection.offered.size(), 1u);
        EXPECT_TRUE(selection.offered[0][0].spot);
        EXPECT_TRUE(Drills().empty());
    }
    const DocumentSnapshot before = TakeSnapshot(doc());
    {
        ScriptedHoleList cancel([](std::vector<hole>&) { return false; });
        ScriptedDrillSelection selection;
        ASSERT_TRUE(RunCommandJson("drill"));
        EXPECT_TRUE(selection.offered.empty());
    }
    {
        ScriptedHoleList list;
        ScriptedDrillSelection cancel([](std::vector<drill_group>&) { return false; });
        ASSERT_TRUE(RunCommandJson("drill"));
    }
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_FALSE(CBrenvik::GetPrefs().SetModified().HasMember("drills") &&
                 CBrenvik::GetPrefs().SetModified().Get("drills").HasMember("8.0000 mm"));
}

TEST_F(DrillCommand, RefusesEditsReliefsJobsWithoutSetupsAndModelsWithoutHoles)
{
    ScriptedHoleList list;
    EXPECT_FALSE(RunCommandJson("drill", UuidArgs("abc")));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Drill edit not supported");
    EXPECT_EQ(platform().shown[0].title, L"");

    platform().shown.clear();
    const std::shared_ptr<CJob> realJob = doc().GetJob();
    struct Restore {
        std::shared_ptr<CJob> job;
        ~Restore() { CBrenvik::GetInstance().GetDoc()->SetJob(job); }
    } restore{realJob};
    doc().SetJob(std::make_shared<StocklessJob>());
    EXPECT_FALSE(RunCommandJson("drill"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Job has no setups");
    doc().SetJob(realJob);

    platform().shown.clear();
    LoadBox();
    EXPECT_TRUE(RunCommandJson("drill"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No holes were detected");

    platform().shown.clear();
    doc().SetGeometry(std::make_shared<bvReliefModel>());
    EXPECT_FALSE(RunCommandJson("drill"));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_TRUE(list.offered.empty());
}

}  // namespace
