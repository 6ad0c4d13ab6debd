// "capholes" and "removecaps" by name with the hole list answered by the test,
// and the hole list's and drill dialog's logic as tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "brenvik/ReliefModel.h"
#include "camlib/bvOpParallelFinish.h"
#include "commands/DrillSelectionLogic.h"
#include "commands/HoleListLogic.h"
#include "hole_command_support.h"
#include "view/Scene2.h"

namespace {

// ---- hole list logic ----

TEST(HoleListLogic, MenuOffersEnablingOrDisablingByWhatAllHolesAre)
{
    // The menu depends on two counts only. With every hole enabled there is nothing to enable, so
    // just the disabling entries appear; with none enabled, just the enabling ones; a mixture gets
    // both. The order is part of the expectation: whole list, then diameter, then single hole,
    // with enabling ahead of disabling inside each pair.
    const struct {
        int enabled, total;
        std::vector<int> ids;
    } cases[] = {
        {7, 7, {kHoleMenuDisableAll, kHoleMenuDisableDiameter, kHoleMenuDisable}},
        {0, 7, {kHoleMenuEnableAll, kHoleMenuEnableDiameter, kHoleMenuEnable}},
        {5, 7,
         {kHoleMenuEnableAll, kHoleMenuDisableAll, kHoleMenuEnableDiameter, kHoleMenuDisableDiameter,
          kHoleMenuEnable, kHoleMenuDisable}},
    };
    for (const auto& c : cases) {
        std::vector<int> ids;
        for (const HoleMenuEntry& entry : HoleMenuEntries(c.enabled, c.total))
            ids.push_back(entry.id);
        EXPECT_EQ(ids, c.ids) << c.enabled << " of " << c.total;
    }
    // Index 1 is the diameter entry because a one-sided menu is ordered all, diameter, single
    // hole.
    EXPECT_STREQ(HoleMenuEntries(0, 1)[1].label, "Enable This Diameter");
}

TEST(HoleListLogic, DiameterMatchIsStrictlyWithinTheTolerance)
{
    // Measured against 6.0 with a tolerance of 0.005, the diameters 6.004 and 5.996 are 0.004 away
    // and match on either side, while 6.006 is 0.006 away and does not. Hence the call returns
    // indices 0, 1 and 3 and leaves hole 2 disabled.
    std::vector<hole> holes(4);
    const double diameters[] = {6.0, 6.004, 6.006, 5.996};
    for (std::size_t i = 0; i < holes.size(); ++i) {
        holes[i].diameter = diameters[i];
        holes[i].enabled = false;
    }
    EXPECT_EQ(SetDiameterEnabled(holes, 6.0, 0.005, true), (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(holes[2].enabled);
    EXPECT_FALSE(SameDiameter(6.0, 6.0051, 0.005));
    EXPECT_EQ(CountEnabledHoles(holes), 3);
    // A non-negative index addresses one hole, and -1 addresses the whole list. The returned
    // indices tell the caller which rows were affected. All four holes are enabled by the time of
    // the -1 call: three through the diameter call and hole 2 here.
    EXPECT_EQ(SetHolesEnabled(holes, 2, true), std::vector<int>{2});
    EXPECT_EQ(SetHolesEnabled(holes, -1, false).size(), 4u);
    EXPECT_EQ(CountEnabledHoles(holes), 0);
}

TEST(HoleListLogic, RowTextsInEitherUnit)
{
    // The hole keeps its default enabled state, which is why the first row text already expects an
    // "X". Stored lengths are millimetres: 25.4 becomes 1.000 and -50.8 becomes -2.000 in inches.
    hole h;
    h.p = Point2d(25.4, -50.8);
    h.diameter = 25.4;
    h.zmin = -2.54;
    h.type = kHoleThrough;
    // The second argument is the height the depth is measured from, so the depth is top minus
    // zmin. With a top of 0 that is 0 - (-2.54) = 2.54 mm, or 0.100 in; with the top of 10 used
    // further down it is 12.540 mm.
    HoleRowTexts inches = HoleRowTextsFor(h, 0, false);
    EXPECT_EQ(inches.enabled, "X");
    EXPECT_EQ(inches.diameter, "1.000");
    EXPECT_EQ(inches.location, "1.000  , -2.000");
    EXPECT_EQ(inches.depth, "0.100");
    EXPECT_STREQ(inches.type, "Thru");
    h.enabled = false;
    HoleRowTexts mm = HoleRowTextsFor(h, 10, true);
    EXPECT_EQ(mm.enabled, "");
    EXPECT_EQ(mm.depth, "12.540");
    // Type 0 is shown as "ERROR", while a value past the known types, here 4, gives an empty text
    // instead of failing.
    const std::pair<int, const char*> types[] = {{0, "ERROR"}, {1, "Blind"}, {2, "Thru"}, {3, "Countersink"}, {4, ""}};
    for (const auto& [type, text] : types) {
        h.type = type;
        EXPECT_STREQ(HoleRowTextsFor(h, 0, true).type, text);
    }
}

TEST(HoleListLogic, CountTextFallsBackToEnglishForForeignPlaceholders)
{
    // The English text is both the pattern that a translation's placeholders are held to and the
    // text used when they differ. The German one passes because it too has exactly two %ld.
    const std::wstring english = L"%ld of %ld Holes Selected";
    EXPECT_EQ(FillCountText(english, english, 5, 7), L"5 of 7 Holes Selected");
    EXPECT_EQ(FillCountText(L"%ld von %ld Bohrungen", english, 0, 0), L"0 von 0 Bohrungen");
    for (const wchar_t* bad : {L"%s von %ld", L"%ld", L"%ld %ld %ld", L"%d von %d", L"100%% %ld/%ld %n"})
        EXPECT_EQ(FillCountText(bad, english, 5, 7), L"5 of 7 Holes Selected") << bad;
}

// ---- drill selection logic ----

DrillEditBuffer ValidBuffer()
{
    // This buffer passes both CheckDrillBuffer and CheckDrillLengths, in either unit. Table rows
    // change only the fields they are about, so a message can come from nothing else. Should a
    // limit be tightened past one of these values, rows unrelated to that limit would fail too.
    DrillEditBuffer b;
    b.diameter = 6.35;
    b.toolNumber = 3;
    b.tipAngle = 118;
    b.plungeRate = 100;
    b.rpm = 5000;
    b.depthValue = 1;
    b.enabled = true;
    return b;
}

TEST(DrillSelectionLogic, CheckShowsTheLastFailingTest)
{
    // Two rows break two fields at once to fix the order of the tests: a bad tool number gives way
    // to a bad diameter, and also to a bad speed, because a later failure replaces an earlier
    // message. The ends 0 and 180 of the tip angle and the rate 0.1 itself pass; 0 is the angle of
    // the "flat" entry.
    const struct {
        std::function<void(DrillEditBuffer&)> change;
        const char* message;
    } cases[] = {
        {[](DrillEditBuffer&) {}, nullptr},
        {[](DrillEditBuffer& b) { b.toolNumber = 0; }, "Tool number must be greater than zero"},
        {[](DrillEditBuffer& b) { b.tipAngle = -1; }, "Tip angle must be greater than zero"},
        {[](DrillEditBuffer& b) { b.tipAngle = 0; }, nullptr},
        {[](DrillEditBuffer& b) { b.tipAngle = 180; }, nullptr},
        {[](DrillEditBuffer& b) { b.tipAngle = 180.5; }, "Tip angle must be less than 180"},
        {[](DrillEditBuffer& b) { b.diameter = 0; }, "Diameter must be greater than zero"},
        {[](DrillEditBuffer& b) { b.toolNumber = 0, b.diameter = 0; }, "Diameter must be greater than zero"},
        {[](DrillEditBuffer& b) { b.plungeRate = 0.09; }, "Plunge rate must be greater than 0.1"},
        {[](DrillEditBuffer& b) { b.plungeRate = 0.1; }, nullptr},
        {[](DrillEditBuffer& b) { b.rpm = 1; }, "RPM must be greater than 1"},
        {[](DrillEditBuffer& b) { b.toolNumber = 0, b.rpm = 0; }, "RPM must be greater than 1"},
    };
    for (const auto& c : cases) {
        DrillEditBuffer b = ValidBuffer();
        c.change(b);
        const char* message = CheckDrillBuffer(b);
        // Null means that the buffer passed. It is turned into an empty text on both sides, since
        // a std::string cannot be built from a null pointer.
        EXPECT_EQ(std::string(message ? message : ""), std::string(c.message ? c.message : ""));
    }
}

// Lengths beyond their ranges, or no number at all, are named with the range in
// the interface unit; the first such field is the one named.
TEST(DrillSelectionLogic, LengthsOutOfRangeNameTheFieldAndItsRange)
{
    // NaN compares false with every number, so a check that only asks whether a value is below the
    // minimum or above the maximum would let it through. Infinity has to fail at the matching end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The buffer holds millimetres whatever the interface unit is. The 0.1 mm floor is about
    // 0.00394 in, so 0.0039 in (0.09906 mm) is refused and 0.004 in (0.1016 mm) passes. A rate of
    // 25400 mm is 1000 in, the very end of the inch range but past the metric 10000. Where two
    // fields are wrong, depth is named before plunge rate, and plunge rate is named although the
    // speed is wrong as well.
    const struct {
        // std::function is needed because some rows capture nan and inf by reference, and a
        // capturing lambda does not convert to a plain function pointer.
        std::function<void(DrillEditBuffer&)> change;
        bool metric;
        const wchar_t* message;
    } cases[] = {
        {[](DrillEditBuffer&) {}, true, nullptr},
        // A depth of either sign: a negative one stops short of the hole's end.
        {[](DrillEditBuffer& b) { b.depthValue = 1000; }, true, nullptr},
        {[](DrillEditBuffer& b) { b.depthValue = -2; }, true, nullptr},
        {[](DrillEditBuffer& b) { b.depthValue = -10000; }, true, nullptr},
        {[&](DrillEditBuffer& b) { b.depthValue = -inf; }, true, L"Depth must be between '-10000.000' and '10000.000'"},
        {[&](DrillEditBuffer& b) { b.depthValue = nan; }, false, L"Depth must be between '-393.7000' and '393.7000'"},
        {[](DrillEditBuffer& b) { b.depthValue = 10000.001; }, true,
         L"Depth must be between '-10000.000' and '10000.000'"},
        {[&](DrillEditBuffer& b) { b.diameter = inf; }, true, L"Diameter must be between '0.000' and '1000.000'"},
        {[](DrillEditBuffer& b) { b.diameter = 5000; }, true, L"Diameter must be between '0.000' and '1000.000'"},
        {[](DrillEditBuffer& b) { b.diameter = 0; }, true, nullptr},  // CheckDrillBuffer's words
        {[&](DrillEditBuffer& b) { b.plungeRate = nan; }, true, L"Plunge Rate must be between '0.100' and '10000.000'"},
        {[](DrillEditBuffer& b) { b.plungeRate = 99999; }, true, L"Plunge Rate must be between '0.100' and '10000.000'"},
        {[](DrillEditBuffer& b) { b.plungeRate = 0.05; }, true, nullptr},  // CheckDrillBuffer's words
        // Their "0.1" is millimetres: an inch user is told the floor in inches,
        // the least figure the field shows above it.
        {[](DrillEditBuffer& b) { b.plungeRate = 0.05; }, false, L"Plunge Rate must be between '0.0040' and '1000.0000'"},
        {[](DrillEditBuffer& b) { b.plungeRate = 0.0039 * 25.4; }, false,
         L"Plunge Rate must be between '0.0040' and '1000.0000'"},
        {[](DrillEditBuffer& b) { b.plungeRate = 0.004 * 25.4; }, false, nullptr},
        // Each unit its own ends: 1000 in a minute is an inch user's, not a millimetre user's.
        {[](DrillEditBuffer& b) { b.plungeRate = 25400; }, false, nullptr},
        {[](DrillEditBuffer& b) { b.plungeRate = 25400; }, true, L"Plunge Rate must be between '0.100' and '10000.000'"},
        {[](DrillEditBuffer& b) { b.depthValue = 393.701 * 25.4; }, false,
         L"Depth must be between '-393.7000' and '393.7000'"},
        {[&](DrillEditBuffer& b) { b.depthValue = nan, b.plungeRate = nan; }, true,
         L"Depth must be between '-10000.000' and '10000.000'"},
        // Any speed above 1, up to the fastest of any operation.
        {[](DrillEditBuffer& b) { b.rpm = 2; }, true, nullptr},
        {[](DrillEditBuffer& b) { b.rpm = 99; }, false, nullptr},
        {[](DrillEditBuffer& b) { b.rpm = 100000; }, false, nullptr},
        {[](DrillEditBuffer& b) { b.rpm = 100001; }, true, L"RPM must be between '2' and '100000'"},
        {[](DrillEditBuffer& b) { b.rpm = 1; }, true, nullptr},  // CheckDrillBuffer's words
        {[](DrillEditBuffer& b) { b.toolNumber = 10000; }, true, nullptr},
        {[](DrillEditBuffer& b) { b.toolNumber = 10001; }, true, L"Tool Number must be between '1' and '10000'"},
        {[](DrillEditBuffer& b) { b.toolNumber = 0; }, true, nullptr},  // CheckDrillBuffer's words
        {[&](DrillEditBuffer& b) { b.plungeRate = inf, b.rpm = 0; }, true,
         L"Plunge Rate must be between '0.100' and '10000.000'"},
    };
    for (const auto& c : cases) {
        DrillEditBuffer b = ValidBuffer();
        c.change(b);
        // The last argument is the caller's label for the depth field, and it becomes the start of
        // the message. The dialog's depth label differs between a spot drill and an ordinary one,
        // so the check cannot fix the word itself.
        const auto message = CheckDrillLengths(b, c.metric, L"Depth");
        EXPECT_EQ(message.value_or(L""), std::wstring(c.message ? c.message : L""));
    }
}

TEST(DrillSelectionLogic, StoreKeepsTheRecordsValuesWhereTheBufferIsOutOfRange)
{
    // A group marked as spot uses spotDepth as its depth value; an ordinary drill uses breakThru.
    // Tool number and speed are left at their defaults here, which are the 1 and 5000 expected
    // after the store.
    drill_group spot;
    spot.spot = true;
    spot.diameter = 2.54;
    spot.spotDepth = 3;
    spot.plungeRate = 50;
    DrillEditBuffer b = LoadDrillBuffer(spot);
    EXPECT_EQ(b.depthValue, 3);
    b.diameter = 0;
    b.toolNumber = 0;
    b.rpm = 100001;
    b.plungeRate = 0.05;
    b.depthValue = -1;
    b.tipAngle = 0;
    b.enabled = false;
    // Each field is judged by itself, so one bad value does not hold back the others. Diameter 0,
    // tool 0, speed 100001 and rate 0.05 are dropped, while depth -1, tip angle 0 and the cleared
    // enabled flag are stored in the same call.
    StoreDrillBuffer(b, spot);
    EXPECT_EQ(spot.diameter, 2.54);
    EXPECT_EQ(spot.toolNumber, 1);
    EXPECT_EQ(spot.rpm, 5000);
    EXPECT_EQ(spot.plungeRate, 50);
    EXPECT_EQ(spot.spotDepth, -1);  // any depth the dialog takes, negative included
    EXPECT_EQ(spot.tipAngle, 0);
    EXPECT_FALSE(spot.enabled);

    // Leaving a row stores only what OK would pass: a diameter or a rate
    // beyond its range, or no number, keeps the record's own.
    for (const double diameter : {5000.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        // Reloading gives each round a buffer equal to the record, so only the three fields set
        // below can be refused.
        b = LoadDrillBuffer(spot);
        b.diameter = diameter;
        // 5000 is too large for a diameter but lies within the plunge rate's range and would be
        // stored, so that round uses 99999 for the rate.
        b.plungeRate = diameter == 5000.0 ? 99999 : diameter;
        b.depthValue = 10000.5;
        StoreDrillBuffer(b, spot);
        EXPECT_EQ(spot.diameter, 2.54);
        EXPECT_EQ(spot.plungeRate, 50);
        EXPECT_EQ(spot.spotDepth, -1);
    }

    // A rate the check accepts is stored, also just above the floor.
    drill_group drill;
    // This group is not a spot drill, so the buffer's depth goes to breakThru and spotDepth stays
    // 0.
    b = LoadDrillBuffer(drill);
    b.plungeRate = 0.5;
    b.depthValue = 0.75;
    ASSERT_EQ(CheckDrillBuffer(b), nullptr);
    StoreDrillBuffer(b, drill);
    EXPECT_EQ(drill.plungeRate, 0.5);
    EXPECT_EQ(drill.breakThru, 0.75);
    EXPECT_EQ(drill.spotDepth, 0);
}

TEST(DrillSelectionLogic, TipAngleEntriesAndRowTexts)
{
    // The entries are flat, 90, 118 and 135, in that order. 89.6 still counts as 90, but 100
    // selects 118 although 90 is closer, and so does NaN: 118 is the fallback for an angle that is
    // not in the list, not the result of a nearest match.
    const std::pair<double, int> shown[] = {{0, 0}, {90, 1}, {118, 2}, {135, 3}, {100, 2}, {89.6, 1}, {NAN, 2}};
    for (const auto& [angle, entry] : shown)
        EXPECT_EQ(TipAngleEntryFor(angle), entry) << angle;
    EXPECT_EQ(TipAngleOfEntry("flat"), 0);
    EXPECT_EQ(TipAngleOfEntry("135"), 135);
    drill_group drill;
    drill.diameter = 6.35;
    EXPECT_EQ(DrillRowText(drill, true), "6.350");
    EXPECT_EQ(DrillRowText(drill, false), "0.250");
    // The spot flag takes precedence over the diameter, which is still 6.35 at this point.
    drill.spot = true;
    EXPECT_EQ(DrillRowText(drill, false), "Spot Drill");
}

// ---- the commands ----

class HoleCommands : public HoleCommandTest {};

TEST_F(HoleCommands, CapHolesListsTheMeasuredHolesAndCapsTheTickedOnes)
{
    auto op = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(op);
    // The operation starts out calculated, so a later NeedsCalculation can only come from the
    // command.
    op->MarkCalculated();
    const auto original = model().GetObjects();
    // The triangles are copied by value. The object list above holds the same objects as the
    // model, so comparing through it would not reveal triangles changed in place.
    std::vector<CFace2> originalFaces = original[0]->Triangles();
    const std::uint32_t objectsBefore = scene2::object_table::Get().Count();
    std::uint32_t markersWhileOpen = 0;

    // The callback plays the user: it may edit the offered holes, and its return value stands for
    // OK (true) or Cancel (false).
    ScriptedHoleList list([](std::vector<hole>& holes) {
        holes[0].enabled = false;  // the blind hole stays open
        return true;
    });
    // The markers exist only while the list is open, so they have to be counted from inside this
    // hook; the count is back at its starting value once the command returns.
    list.whileOpen = [&](HoleListRequest&) { markersWhileOpen = scene2::object_table::Get().Count() - objectsBefore; };
    ASSERT_TRUE(RunCommandJson("capholes"));

    ASSERT_EQ(list.offered.size(), 1u);
    const std::vector<hole>& offered = list.offered[0];
    ASSERT_EQ(offered.size(), 3u);  // the boss is no hole
    EXPECT_EQ(list.topZ, 15);       // the boss top
    EXPECT_TRUE(list.displayMM);
    EXPECT_EQ(offered[0].type, kHoleBlind);
    EXPECT_NEAR(offered[0].zmin, 6, 1e-4);
    EXPECT_EQ(offered[1].type, kHoleThrough);
    EXPECT_EQ(offered[2].type, kHoleThrough);
    EXPECT_EQ(markersWhileOpen, 2u);  // the lines and one grey mesh
    EXPECT_EQ(scene2::object_table::Get().Count(), objectsBefore);

    // Two ticked holes give a single cap object, placed after the plate, which remains the same
    // object at index 0.
    ASSERT_EQ(model().GetObjectCount(), 2);
    EXPECT_EQ(model().GetObject(0), original[0]);
    const std::vector<CFace2>& after = model().GetObject(0)->Triangles();
    // The sizes must agree before the byte comparison, which reads that many triangles from both
    // arrays.
    ASSERT_EQ(after.size(), originalFaces.size());
    EXPECT_EQ(std::memcmp(after.data(), originalFaces.data(), after.size() * sizeof(CFace2)), 0);
    EXPECT_EQ(model().GetObject(1)->GetKind(), kPolygonCap);
    EXPECT_TRUE(op->NeedsCalculation());

    // The capped holes are no longer offered.
    ScriptedHoleList again([](std::vector<hole>&) { return false; });
    // The caps now in the model close both through holes, so measuring again finds only the blind
    // hole that was left unticked.
    ASSERT_TRUE(RunCommandJson("capholes"));
    ASSERT_EQ(again.offered.size(), 1u);
    ASSERT_EQ(again.offered[0].size(), 1u);
    EXPECT_EQ(again.offered[0][0].type, kHoleBlind);
}

TEST_F(HoleCommands, CancelOrNothingTickedAddsNoCap)
{
    auto op = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(op);
    // Marked as calculated so that the OK further down, given with nothing ticked, can be seen to
    // invalidate the operation even though it adds no cap.
    op->MarkCalculated();
    const DocumentSnapshot before = TakeSnapshot(doc());
    const changecount changeBefore = model().GetChangeCount();
    {
        // Cancelling is a normal end of the command, which therefore still returns true. The inner
        // scope removes this scripted list before the next one is set up.
        ScriptedHoleList cancel([](std::vector<hole>&) { return false; });
        ASSERT_TRUE(RunCommandJson("capholes"));
    }
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_EQ(model().GetObjectCount(), 1);
    EXPECT_EQ(model().GetChangeCount(), changeBefore);

    ScriptedHoleList none([](std::vector<hole>& holes) {
        for (hole& h : holes)
            h.enabled = false;
        return true;
    });
    ASSERT_TRUE(RunCommandJson("capholes"));
    EXPECT_EQ(model().GetObjectCount(), 1);
    EXPECT_TRUE(op->NeedsCalculation());
}

TEST_F(HoleCommands, CapHolesMeasuresBehindACancellableProgressAndACancelChangesNothing)
{
    // The logs are shared because each progress window belongs to the command and is gone when the
    // test looks at what it recorded.
    std::vector<std::shared_ptr<ProgressLog>> windows;
    int cancelAt = 0;
    // The factory refers to the local variables, so each run picks up the value of cancelAt set
    // just before it. The first run leaves it at 0, which cancels nothing.
    SetProgressWindowFactory([&](const std::wstring& title, const std::wstring&, int, ProgressWindowStyle style) {
        auto log = std::make_shared<ProgressLog>();
        log->title = title;
        log->style = style;
        windows.push_back(log);
        return std::make_unique<RecordedProgressWindow>(log, cancelAt);
    });
    const DocumentSnapshot before = TakeSnapshot(doc());
    const changecount changeBefore = model().GetChangeCount();
    {
        ScriptedHoleList list([](std::vector<hole>&) { return false; });
        ASSERT_TRUE(RunCommandJson("capholes"));
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->title, L"Analyzing Geometry");
        EXPECT_TRUE(windows[0]->style.canAbort);
        EXPECT_EQ(list.offered.size(), 1u);
    }
    // A cancel, even one that comes after the small plate is measured, ends
    // the command unfinished before the list is offered.
    for (const int cancelOn : {1, 2}) {
        SCOPED_TRACE(cancelOn);
        cancelAt = cancelOn;
        windows.clear();
        ScriptedHoleList list;
        // A cancel during measuring makes the command return false, unlike a cancel in the hole
        // list, which returns true.
        EXPECT_FALSE(RunCommandJson("capholes"));
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_FALSE(windows[0]->open);
        EXPECT_TRUE(list.offered.empty());
    }
    // The factory must be removed before this function ends, because it refers to local variables
    // of the test.
    SetProgressWindowFactory(nullptr);
    EXPECT_EQ(TakeSnapshot(doc()), before);
    EXPECT_EQ(model().GetObjectCount(), 1);
    EXPECT_EQ(model().GetChangeCount(), changeBefore);
}

TEST_F(HoleCommands, NothingToListOrNothingToWorkOn)
{
    // One list covers the whole test, so the check at the end proves that none of the runs got as
    // far as offering holes.
    ScriptedHoleList list;
    LoadBox();
    // A model without holes is reported to the user and still counts as a completed command. The
    // empty model set afterwards makes both commands return false without a message.
    EXPECT_TRUE(RunCommandJson("capholes"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No holes were detected");
    EXPECT_EQ(platform().shown[0].title, L"Error");

    platform().shown.clear();
    doc().SetGeometry(std::make_shared<bvReliefModel>());
    EXPECT_FALSE(RunCommandJson("capholes"));
    EXPECT_FALSE(RunCommandJson("removecaps"));
    EXPECT_TRUE(platform().shown.empty());

    // A job without stock says so and changes nothing.
    LoadPlate();
    const std::shared_ptr<CJob> realJob = doc().GetJob();
    // The destructor puts the real job back even when a failed ASSERT leaves the test early;
    // otherwise later tests would run on the job without stock.
    struct Restore {
        std::shared_ptr<CJob> job;
        ~Restore() { CBrenvik::GetInstance().GetDoc()->SetJob(job); }
    } restore{realJob};
    doc().SetJob(std::make_shared<StocklessJob>());
    ASSERT_EQ(job().GetStock(), nullptr);
    EXPECT_FALSE(RunCommandJson("capholes"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(model().GetObjectCount(), 1);
    EXPECT_TRUE(list.offered.empty());
}

TEST_F(HoleCommands, RemoveCapsGivesBackTheObjectListAndTellsTheView)
{
    const auto original = model().GetObjects();
    {
        // A scripted list without a callback accepts the holes as offered, so this run adds the
        // cap that is to be removed.
        ScriptedHoleList list;
        ASSERT_TRUE(RunCommandJson("capholes"));
    }
    ASSERT_EQ(CountKind(kPolygonCap), 1);
    // A second cap object right after the first.
    model().AddObject(std::make_shared<bvPolygonObject>(kPolygonCap, std::vector<CFace2>(1)));
    auto op = std::make_shared<bvOpParallelFinish>();
    job().AddMachineOp(op);
    op->MarkCalculated();
    const changecount changeBefore = model().GetChangeCount();

    ASSERT_TRUE(RunCommandJson("removecaps"));
    // The lists are compared by the objects they hold, so the plate must be the very same object
    // and not a rebuilt equal one.
    EXPECT_EQ(model().GetObjects(), original);
    EXPECT_NE(model().GetChangeCount(), changeBefore);
    EXPECT_TRUE(op->NeedsCalculation());

    op->MarkCalculated();
    // With no caps left the command still succeeds and still asks for a new calculation.
    EXPECT_TRUE(RunCommandJson("removecaps"));
    EXPECT_TRUE(op->NeedsCalculation());
}

}  // namespace
