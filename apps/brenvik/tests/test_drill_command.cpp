// "drill" by name on a generated plate, with the progress dialog, the hole
// list and the drill dialog answered by the test.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>

#include "ProgressWindow.h"
#include "brenvik/ReliefModel.h"
#include "bv/str.h"
#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/bvOpDrilling.h"
#include "commands/DrillSelectionSession.h"
#include "commands/HoleDetection.h"
#include "hole_command_support.h"

namespace {

// Six holes in five places: the counterbore is a 12 mm hole over a 6 mm one at the same spot. The
// diameters 6.0 and 6.004 are there to be grouped with that narrow hole, and the square pocket to
// be passed over.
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

// Answers the drill dialog for as long as it lives. The constructor installs a runner that
// captures this object, and the destructor takes it out again, so the object must stay in place
// and cover the whole command run. When two are alive, the one made last gets the calls.
class ScriptedDrillSelection {
public:
    using Answer = std::function<bool(std::vector<drill_group>&)>;
    // By default the groups are accepted as offered.
    explicit ScriptedDrillSelection(Answer answer = [](std::vector<drill_group>&) { return true; })
        : answer(std::move(answer))
    {
        SetDrillSelectionRunner([this](std::vector<drill_group>& groups, bool metric) {
            // Copied before the answer runs, so offered holds what the command proposed and not
            // what the test changed in it.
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

// The plate, whose cutter-location geometry is built as usual unless the test
// makes the building fail; it notes the thread that built it.
class WatchedModel : public CPolygonModel2 {
public:
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double toolSize, double pointSize, double lineTolerance,
                                                    std::shared_ptr<bv::progress> progress) override
    {
        // Noted before a possible throw, so the thread is known for a failed build too.
        builtOn = std::this_thread::get_id();
        // Runs on the thread that builds the geometry. An exception from here therefore has to be
        // carried from the worker back to the command, which is what the failure test relies on.
        if (fail)
            fail();
        return CPolygonModel2::MakeCLGeometry(toolSize, pointSize, lineTolerance, std::move(progress));
    }
    std::function<void()> fail;
    // A default id stands for no thread at all, which tells a build that did not happen from one
    // on the wrong thread.
    std::thread::id builtOn;
};

// Loads the test plate into the document with a setup and stock, and records the progress windows
// the command opens. The remembered drill settings are removed before and after each test, since
// they live in the shared preferences and would change what the next test is offered.
class DrillCommand : public HoleCommandTest {
protected:
    void SetUp() override
    {
        HoleCommandTest::SetUp();
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        plate = std::make_shared<WatchedModel>();
        plate->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(DrillTestPlate())));
        doc().SetGeometry(plate);
        job().EnsureSetupAndStock();
        SetProgressWindowFactory([this](const std::wstring& title, const std::wstring&, int,
                                        ProgressWindowStyle style) {
            // The log is shared between the window and the fixture, so a test can still read it
            // after the command has destroyed the window.
            auto log = std::make_shared<ProgressLog>();
            log->title = title;
            log->style = style;
            progressWindows.push_back(log);
            // The current cancelAt is handed over as the window is made, so a test has to set it
            // before it runs the command.
            return std::make_unique<RecordedProgressWindow>(log, cancelAt);
        });
    }
    void TearDown() override
    {
        // The factory captures the fixture and must be gone before the fixture is.
        SetProgressWindowFactory(nullptr);
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        HoleCommandTest::TearDown();
    }

    // The whole settings as text, so that comparing two of them shows a change anywhere and not
    // just in the drills.
    static std::string StoredSettings()
    {
        std::string text;
        CBrenvik::GetPrefs().SetModified().Write(text);
        return text;
    }

    // Keeps the order of the job's operations, which the tests use as the order of drilling.
    static std::vector<std::shared_ptr<bvOpDrilling>> Drills()
    {
        std::vector<std::shared_ptr<bvOpDrilling>> ops;
        for (const auto& op : AllOps())
            if (auto drill = std::dynamic_pointer_cast<bvOpDrilling>(op))
                ops.push_back(drill);
        return ops;
    }

    std::shared_ptr<WatchedModel> plate;
    std::vector<std::shared_ptr<ProgressLog>> progressWindows;
    // The number of the progress update that answers with a cancel; with 0 the work runs to its
    // end.
    int cancelAt = 0;
};

TEST_F(DrillCommand, MakesASpotDrillingThenOneDrillingPerDiameterLargestFirst)
{
    prefs.SetBool("DisplayMM", false);
    ScriptedHoleList list;
    // Sets the break-through for the 8 mm group alone, so that the test can follow this one value
    // into the operation, the preferences and the next offer.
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
    // The unit preference reaches both dialogs, but the diameters stay in millimetres: the list
    // below has 12.000 although inches are displayed.
    EXPECT_FALSE(list.displayMM);
    EXPECT_FALSE(selection.metric);
    ASSERT_EQ(selection.offered.size(), 1u);
    std::vector<std::string> offered;
    for (const drill_group& g : selection.offered[0])
        offered.push_back(g.spot ? "spot" : fmt::format("{:.3f}", g.diameter));
    EXPECT_EQ(offered, (std::vector<std::string>{"spot", "12.000", "10.000", "8.000", "6.000"}));

    const auto ops = Drills();
    // One spot drilling and the four diameters 12, 10, 8 and 6. With the spot drilling at index 0,
    // the 8 mm drill is ops[3], and likewise the fourth group offered.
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
    // The key is the diameter in millimetres with four decimals. Spot drills have "-spot" added,
    // so a drill of the same diameter keeps its own entry.
    ASSERT_TRUE(saved.Get("8.0000 mm").Get("breakThru").GetDouble(breakThru));
    EXPECT_EQ(breakThru, 0.5);
    EXPECT_TRUE(saved.HasMember("2.5400 mm-spot"));
    // Declines the second offer. The command still returns true, because closing a dialog is no
    // failure, and the five drillings from before remain the only ones.
    ScriptedDrillSelection again([](std::vector<drill_group>&) { return false; });
    ASSERT_TRUE(RunCommandJson("drill"));
    ASSERT_EQ(again.offered.size(), 1u);
    EXPECT_EQ(again.offered[0][3].breakThru, 0.5);
    EXPECT_EQ(Drills().size(), 5u);
}

// Three ways to end with nothing: all holes switched off, the hole list cancelled, and the drill
// dialog cancelled. The blocks end the scripted dialogs of one way before the next installs its
// own.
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
        // Even without an enabled hole the dialog comes up with its spot group, and accepting it
        // makes no operation.
        EXPECT_TRUE(selection.offered[0][0].spot);
        EXPECT_TRUE(Drills().empty());
    }
    // Taken after the accepted run, so the comparison below covers the two cancelled ones.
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
    // The "drills" entry itself may exist after the accepted run; what must be missing is the 8 mm
    // drill. Get is reached just when HasMember has said yes.
    EXPECT_FALSE(CBrenvik::GetPrefs().SetModified().HasMember("drills") &&
                 CBrenvik::GetPrefs().SetModified().Get("drills").HasMember("8.0000 mm"));
}

TEST_F(DrillCommand, RefusesEditsReliefsJobsWithoutSetupsAndModelsWithoutHoles)
{
    // Shared by all the refusals; its empty record at the end shows that none of them got as far
    // as the hole list.
    ScriptedHoleList list;
    EXPECT_FALSE(RunCommandJson("drill", UuidArgs("abc")));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Drill edit not supported");
    EXPECT_EQ(platform().shown[0].title, L"");

    platform().shown.clear();
    const std::shared_ptr<CJob> realJob = doc().GetJob();
    // Puts the real job back even when an ASSERT leaves the test early, so that the teardown does
    // not meet the job without setups.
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
    // Finding no holes is an answer and not a refusal, so the command returns true along with its
    // message.
    EXPECT_TRUE(RunCommandJson("drill"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No holes were detected");

    platform().shown.clear();
    // A relief is turned down with false and without a message.
    doc().SetGeometry(std::make_shared<bvReliefModel>());
    EXPECT_FALSE(RunCommandJson("drill"));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_TRUE(list.offered.empty());
}

TEST_F(DrillCommand, MeasuresOnAWorkerBehindACancellableProgressAndListsWhatTheGuiThreadWouldMeasure)
{
    // The expected holes are measured on a model of their own. Using the fixture's plate would set
    // its builtOn to this thread and spoil the check below.
    auto plain = std::make_shared<CPolygonModel2>();
    plain->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(DrillTestPlate())));
    std::vector<hole> expected = FindModelHoles(*plain, 0.127);
    Point lowest, highest;
    plain->GetExtents(lowest, highest);
    // The sizes here and the probe sizes below must be those the command uses, since the results
    // are compared for exact equality.
    const auto geometry = plain->MakeCLGeometry(3.175, 0.0508, 0.0508, bv::progress::Create());
    ASSERT_TRUE(geometry);
    MeasureHoles(*geometry, lowest.z, expected, HoleProbeSizes{0.9, 1.1, 254.0});

    ScriptedHoleList list([](std::vector<hole>&) { return false; });
    std::size_t openWhileListed = 0;
    // Called while the hole list is up, to count the progress windows still open behind it. There
    // must be none, as a modal progress window would stand in the list's way.
    list.whileOpen = [&](HoleListRequest&) {
        for (const auto& window : progressWindows)
            openWhileListed += window->open ? 1 : 0;
    };
    ASSERT_TRUE(RunCommandJson("drill"));

    ASSERT_EQ(progressWindows.size(), 1u);
    EXPECT_EQ(progressWindows[0]->title, L"Analyzing Geometry");
    EXPECT_TRUE(progressWindows[0]->style.canAbort);
    EXPECT_TRUE(progressWindows[0]->style.modal);
    EXPECT_EQ(openWhileListed, 0u);
    // First that the geometry was built at all, then that it was not built on the thread running
    // the command.
    EXPECT_NE(plate->builtOn, std::thread::id());
    EXPECT_NE(plate->builtOn, std::this_thread::get_id());

    ASSERT_EQ(list.offered.size(), 1u);
    const std::vector<hole>& listed = list.offered[0];
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].p.x, expected[i].p.x);
        EXPECT_EQ(listed[i].p.y, expected[i].p.y);
        EXPECT_EQ(listed[i].diameter, expected[i].diameter);
        EXPECT_EQ(listed[i].type, expected[i].type);
        EXPECT_EQ(listed[i].zmin, expected[i].zmin);
        EXPECT_EQ(listed[i].zmax, expected[i].zmax);
    }
}

TEST_F(DrillCommand, ACancelWhileMeasuringEndsUnfinishedWithNothingChanged)
{
    // The first update comes as the work starts; by the second the small plate
    // is usually measured already, and a cancel then still counts.
    for (const int cancelOn : {1, 2}) {
        SCOPED_TRACE(cancelOn);
        cancelAt = cancelOn;
        // The fixture lives through both passes, so its records are emptied for each.
        progressWindows.clear();
        platform().shown.clear();
        const DocumentSnapshot before = TakeSnapshot(doc());
        const std::string settingsBefore = StoredSettings();
        ScriptedHoleList list;
        ScriptedDrillSelection selection;

        // A cancel while measuring gives false, unlike a cancel in one of the dialogs, because the
        // command's work was left unfinished.
        EXPECT_FALSE(RunCommandJson("drill"));

        ASSERT_EQ(progressWindows.size(), 1u);
        EXPECT_FALSE(progressWindows[0]->open);
        EXPECT_TRUE(list.offered.empty());
        EXPECT_TRUE(selection.offered.empty());
        EXPECT_TRUE(platform().shown.empty());
        EXPECT_EQ(TakeSnapshot(doc()), before);
        EXPECT_EQ(StoredSettings(), settingsBefore);
    }
}

TEST_F(DrillCommand, AFailureWhileMeasuringIsShownAsAnErrorWithNothingChanged)
{
    const struct {
        const char* name;
        std::function<void()> fail;
        // The start of the expected message. The text for running out of memory goes on with a
        // figure that differs from run to run.
        std::wstring shown;
    } cases[] = {
        {"library exception", [] { throw bv::Exception("the model's box is not finite"); },
         L"the model's box is not finite"},
        {"out of memory", [] { throw std::bad_alloc(); },
         L"Analyzing the geometry stopped: the program was about to run out of memory (it held "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays set until the next row replaces it; SetUp makes a new plate for the next test.
        plate->fail = c.fail;
        platform().shown.clear();
        const DocumentSnapshot before = TakeSnapshot(doc());
        const std::string settingsBefore = StoredSettings();
        ScriptedHoleList list;
        ScriptedDrillSelection selection;

        EXPECT_FALSE(RunCommandJson("drill"));

        ASSERT_EQ(platform().shown.size(), 1u);
        // Searching backwards from position 0 can match at the very start alone, so this asks
        // whether the message begins with the text.
        EXPECT_EQ(platform().shown[0].message.rfind(c.shown, 0), 0u) << ToUtf8(platform().shown[0].message);
        EXPECT_EQ(platform().shown[0].title, L"Error");
        EXPECT_TRUE(list.offered.empty());
        EXPECT_TRUE(selection.offered.empty());
        EXPECT_EQ(TakeSnapshot(doc()), before);
        EXPECT_EQ(StoredSettings(), settingsBefore);
    }
}

}  // namespace
