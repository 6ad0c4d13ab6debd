/*
 * Exercises machining operations through two small test operations, one 3D and one 2D, and checks
 * identity, settings, invalidation, JSON, posting and region handling. Many tests call
 * MarkCalculated first, change one thing, and then ask NeedsCalculation whether the stored
 * toolpath still counts as current. Posting is observed through a recording output that keeps its
 * calls as strings, with a progress object shared between test and operation to carry a cancel.
 * Registry tests need their operation kinds registered before they create one by key. Areas of
 * regions and offsets are compared with values worked out by hand from rectangles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "bv/Polyline.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OpContour.h"
#include "camlib/OperationDefaults.h"
#include "recording_output.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// regex_match has to cover the whole string, so 63 or 65 digits, or an upper-case digit, fail
// without explicit anchors.
bool IsHex64(const std::string& text) { return std::regex_match(text, std::regex("[0-9a-f]{64}")); }

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The edge
// from the last point back to the first is not added, so the outline must repeat its first point
// at the end. The closed unit square gives terms 0, 1, 1, 0, hence 2 / 2 = 1.
double SignedArea(const CPolyline& p)
{
    double a = 0.0;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // outline.
    for (size_t i = 0; i + 1 < p.points.size(); ++i)
        a += p.points[i].x * p.points[i + 1].y - p.points[i + 1].x * p.points[i].y;
    return a / 2.0;
}

// Adds absolute areas, so a clockwise island counts as positive and outlines that overlap are
// counted twice.
double TotalArea(const std::vector<CPolyline>& list)
{
    double a = 0.0;
    for (const CPolyline& p : list)
        a += std::fabs(SignedArea(p));
    return a;
}

}  // namespace

TEST(MachineOp, ShortUUIDsAreReplacedByFreshOnes)
{
    TestOp3D op;
    EXPECT_TRUE(IsHex64(op.GetUUID()));
    // Five characters are refused and a fresh identity takes their place; the six characters set
    // at the end of the test are kept as given, which pins the limit between the two.
    op.SetUUID("abcde");
    EXPECT_TRUE(IsHex64(op.GetUUID()));
    const std::string first = op.GetUUID();
    op.NewUUID();
    EXPECT_NE(op.GetUUID(), first);
    op.SetUUID("abcdef");
    EXPECT_EQ(op.GetUUID(), "abcdef");
}

TEST(MachineOp, DescriptionFallsBackToTheDisplayNameWhichThenRoundTrips)
{
    TestOp3D op;
    EXPECT_EQ(op.GetDescription(), L"Test 3D Operation");
    json_value value = op.ToJSON();
    std::wstring written;
    ASSERT_TRUE(value.Get("description").GetString(written));
    EXPECT_EQ(written, L"Test 3D Operation");

    TestOp3D copy;
    ASSERT_TRUE(copy.FromJSON(value));
    // Stores the fallback text as an explicit description; the visible text must not change by
    // that.
    copy.SetDescription(copy.GetDescription());
    EXPECT_EQ(copy.GetDescription(), L"Test 3D Operation");
    EXPECT_EQ(copy.GetUUID(), op.GetUUID());

    // an empty description read leaves the one the operation has
    TestOp3D named;
    named.SetDescription(L"Mine");
    value["description"].SetString("");
    named.FromJSON(value);
    EXPECT_EQ(named.GetDescription(), L"Mine");
}

TEST(MachineOp, ToleranceIsNeverFinerThanOneThousandthOfAMillimetre)
{
    struct Case {
        Dimension given;
        double expectedMM;
    };
    // The limit applies after conversion to millimetres: 0.00002 inch is 0.000508 mm and is raised
    // to 0.001, while 0.001 inch is 0.0254 mm and stays. A negative tolerance is raised in the
    // same way.
    const Case cases[] = {
        {Dimension::FromMM(0.0005), 0.001},
        {Dimension::FromInch(0.00002), 0.001},
        {Dimension::FromInch(0.001), 0.0254},
        {Dimension::FromMM(0.001), 0.001},
        {Dimension::FromMM(-1.0), 0.001},
    };
    for (const Case& c : cases) {
        TestOp3D op;
        // Clears the flag first, so that the check below shows SetTolerance itself asking for a
        // new calculation, also where the value was raised to the limit.
        op.MarkCalculated();
        op.SetTolerance(c.given);
        EXPECT_NEAR(op.GetTolerance().GetMM(), c.expectedMM, 1e-12);
        EXPECT_TRUE(op.NeedsCalculation());
    }
}

TEST(MachineOp, GeometrySettersInvalidateAndRateSettersDoNot)
{
    TestOp3D op;
    // One check follows the whole run of setters, so a single one of them that invalidates the
    // toolpath makes it fail.
    op.MarkCalculated();
    op.SetFeedrate(1500.0);
    op.SetPlungeRate(200.0);
    op.SetRPM(12000);
    op.SetEnabled(false);
    op.SetSelected(false);
    op.SetDescription(L"renamed");
    EXPECT_FALSE(op.NeedsCalculation());
    EXPECT_DOUBLE_EQ(op.GetFeedrate().GetMM(), 1500.0);

    const auto tool = op.GetTool();
    // A null tool does not replace the current one, yet the call still invalidates the toolpath.
    op.SetTool(nullptr);
    EXPECT_TRUE(op.NeedsCalculation());
    EXPECT_EQ(op.GetTool(), tool);

    op.MarkCalculated();
    auto other = MakeTestTool(7, 3.0);
    // Setting a tool takes over the tool's own speed, so the 12000 set above gives way to 18000.
    other->SetRPM(18000);
    op.SetTool(other);
    EXPECT_TRUE(op.NeedsCalculation());
    EXPECT_EQ(op.GetRPM(), 18000);

    op.MarkCalculated();
    op.SetRegion(MachineRegion::Polylines({RectOutlinef(0, 0, 1, 1)}, {}));
    EXPECT_TRUE(op.NeedsCalculation());
    op.MarkCalculated();
    op.ClearToolpath();
    EXPECT_TRUE(op.NeedsCalculation());
}

TEST(MachineOp, TwoDimensionalBaseHasNoStepoverOrStepdown)
{
    TestOp2D op;
    op.MarkCalculated();
    // On the 2D operation both setters are accepted without effect: the getters keep returning
    // zero and the toolpath stays valid.
    op.SetStepover(2.0);
    op.SetStepdown(Dimension::FromMM(1.0));
    EXPECT_EQ(op.GetStepover().GetUnit(), Dimension::kInch);
    EXPECT_EQ(op.GetStepover().GetValue(), 0.0);
    EXPECT_EQ(op.GetStepdown().GetValue(), 0.0);
    EXPECT_FALSE(op.NeedsCalculation());
    op.AddContour(OpContour(RectOutlinef(0, 0, 1, 1)));
    EXPECT_TRUE(op.NeedsCalculation());
}

TEST(MachineOp, FamiliesAreTellApartByDownCasts)
{
    std::shared_ptr<CMachineOp> three = std::make_shared<TestOp3D>();
    std::shared_ptr<CMachineOp> two = std::make_shared<TestOp2D>();
    EXPECT_TRUE(three->IsThreeD());
    EXPECT_FALSE(two->IsThreeD());
    // The casts are tried with shared pointers and with raw ones; a cast to the wrong family gives
    // null.
    EXPECT_NE(AsMachineOp3D(three), nullptr);
    EXPECT_EQ(AsMachineOp2D(three), nullptr);
    EXPECT_EQ(AsMachineOp3D(two.get()), nullptr);
    EXPECT_NE(AsMachineOp2D(two.get()), nullptr);
}

TEST(MachineOp, CloneKeepsIdentityAndSettingsButNotTheToolpath)
{
    TestOp3D op;
    op.SetDescription(L"Roughing the top");
    // The original gets a move and is marked calculated, so an empty, uncalculated clone shows
    // that neither was carried over. The last check makes sure that cloning did not take the move
    // away from the original.
    op.moves.push_back(std::make_shared<CRetractMove>());
    op.MarkCalculated();
    op.SetFeedrate(777.0);
    auto clone = std::dynamic_pointer_cast<TestOp3D>(op.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetUUID(), op.GetUUID());
    EXPECT_EQ(clone->GetDescription(), L"Roughing the top");
    EXPECT_DOUBLE_EQ(clone->GetFeedrate().GetMM(), 777.0);
    EXPECT_TRUE(clone->moves.empty());
    EXPECT_TRUE(clone->NeedsCalculation());
    EXPECT_EQ(op.moves.size(), 1u);
}

TEST(MachineOp, JsonHasTheSharedKeysAndAMissingToolKeepsTheCurrentOne)
{
    TestOp3D op;
    // Set in inches but written in millimetres: 0.001 inch appears in the JSON as 0.0254.
    op.SetTolerance(Dimension::FromInch(0.001));
    op.SetRPM(9000);
    json_value value = op.ToJSON();
    std::string type;
    ASSERT_TRUE(value.Get("type").GetString(type));
    EXPECT_EQ(type, "testthreed");
    double tolerance = 0.0;
    ASSERT_TRUE(value.Get("tolerance").GetDouble(tolerance));
    EXPECT_NEAR(tolerance, 0.0254, 1e-12);
    EXPECT_TRUE(value.Get("tool").IsObject());

    // The stored speed wins over the speed the stored tool brings.
    TestOp3D read;
    ASSERT_TRUE(read.FromJSON(value));
    EXPECT_EQ(read.GetRPM(), 9000);
    EXPECT_DOUBLE_EQ(read.GetTool()->GetDiameter(), 6.0);

    value.RemoveMember("tool");
    TestOp3D noTool;
    // A tool of a diameter other than the stored 6.0 tells a kept tool from one that was read.
    noTool.SetTool(MakeTestTool(4, 10.0));
    noTool.FromJSON(value);
    ASSERT_NE(noTool.GetTool(), nullptr);
    EXPECT_DOUBLE_EQ(noTool.GetTool()->GetDiameter(), 10.0);

    value.RemoveMember("enabled");
    EXPECT_FALSE(TestOp3D().FromJSON(value));
}

TEST(MachineOp, PostWritesCommentAndMovesOnlyWhenEnabledAndSelected)
{
    TestOp3D op;
    op.moves.push_back(std::make_shared<CPlungeMove>(-1.0));
    op.moves.push_back(std::make_shared<CRetractMove>());

    RecordingOutput out;
    auto progress = bv::progress::Create();
    EXPECT_TRUE(op.Post(out, progress));
    EXPECT_EQ(out.calls, (std::vector<std::string>{"Comment Test Pass", "Plunge -1", "Retract"}));
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);

    // Bit 0 is enabled and bit 1 is selected, so 0, 1 and 2 give neither, enabled alone and
    // selected alone. The value 3 is left out because it is the case that writes. A skipped
    // operation still succeeds and fills its progress, so a job's total is not held back by it.
    for (int flags = 0; flags < 3; ++flags) {
        op.SetEnabled(flags & 1);
        op.SetSelected(flags & 2);
        RecordingOutput skipped;
        auto p = bv::progress::Create();
        EXPECT_TRUE(op.Post(skipped, p));
        EXPECT_TRUE(skipped.calls.empty());
        EXPECT_DOUBLE_EQ(p->GetFraction(), 1.0);
    }

    // The loop ends with the operation selected but disabled; unless both are set again, an empty
    // output below would say nothing about the cancel.
    op.SetEnabled(true);
    op.SetSelected(true);
    // a cancel that came before the writing began writes nothing
    auto early = bv::progress::Create();
    early->Cancel();
    RecordingOutput none;
    EXPECT_FALSE(op.Post(none, early));
    EXPECT_TRUE(none.calls.empty());

    // a cancel seen after the first move ends the writing there
    struct CancelMove : CMove {
        std::shared_ptr<bv::progress> progress;
        void Output(COutput&) const override { progress->Cancel(); }
    };
    auto p = bv::progress::Create();
    auto cancel = std::make_shared<CancelMove>();
    cancel->progress = p;
    // Placed in front so that the plunge and the retract still lie ahead when the cancel comes.
    // The comment is written before the moves and is therefore the one call recorded.
    op.moves.insert(op.moves.begin(), cancel);
    RecordingOutput cancelled;
    EXPECT_FALSE(op.Post(cancelled, p));
    EXPECT_EQ(cancelled.calls, (std::vector<std::string>{"Comment Test Pass"}));
}

// A joined raster pass is one move of up to a million points: a cancel made
// while it is written ends the writing within a few thousand of them, in the
// G-code as in the cut simulation.
TEST(MachineOp, CancelEndsTheWritingInsideALongMove)
{
    // Linear counts without passing the call on to the recorder, so the 200000 points do not fill
    // the call list. The cancel is made once, at the tenth point.
    struct CancellingOutput : RecordingOutput {
        std::shared_ptr<bv::progress> progress;
        int linears = 0;
        void Linear(const Point&) override
        {
            if (++linears == 10)
                progress->Cancel();
        }
    };
    // Far more points than the 5010 allowed below, so looking at the cancel between moves alone
    // would not pass.
    constexpr int kPoints = 200000;
    TestOp3D op;
    CPolyline pass;
    for (int k = 0; k < kPoints; ++k)
        pass.Add(Point(k * 0.01, 0.0, 0.0));
    op.moves.push_back(MakeMultiLinearMove(pass));
    op.moves.push_back(std::make_shared<CRetractMove>());

    CancellingOutput out;
    out.progress = bv::progress::Create();
    EXPECT_FALSE(op.Post(out, out.progress));
    EXPECT_LT(out.linears, 10 + 5000);
    EXPECT_EQ(std::count(out.calls.begin(), out.calls.end(), "Retract"), 0);
}

TEST(MachineOp, LoadingDefaultsTwiceGivesTwoIdentities)
{
    TestOp3D saved;
    saved.SetFeedrate(4321.0);
    json_value store = json_value::Object();
    EXPECT_TRUE(SaveOperationDefaults(saved, store));
    EXPECT_TRUE(store.Get("test3dDefaults").IsObject());

    TestOp3D a;
    TestOp3D b;
    // Settings come from the store but the identity does not: both operations get the saved
    // feedrate, and neither shares a UUID with the other or with the saved one.
    EXPECT_TRUE(LoadOperationDefaults(a, store));
    EXPECT_TRUE(LoadOperationDefaults(b, store));
    EXPECT_DOUBLE_EQ(a.GetFeedrate().GetMM(), 4321.0);
    EXPECT_NE(a.GetUUID(), b.GetUUID());
    EXPECT_NE(a.GetUUID(), saved.GetUUID());

    // nothing saved yet: the reader gets an undefined value and refuses it
    TestOp2D fresh;
    // Even a refused load gives the operation a new identity, so a caller must not hold on to the
    // UUID from before the call.
    const std::string before = fresh.GetUUID();
    EXPECT_FALSE(LoadOperationDefaults(fresh, store));
    EXPECT_NE(fresh.GetUUID(), before);
}

TEST(CombineRegions, OwnBoundariesNarrowAndAllIslandsCut)
{
    // The two boundaries share x 50 to 100 over the full height, an area of 5000. The setup island
    // at 10 to 20 lies outside that strip and drops out, which leaves the operation's own island
    // of 10 by 20.
    const MachineRegion::Polylines setup({RectOutlinef(0, 0, 100, 100)}, {RectOutlinef(10, 10, 20, 20)});
    const MachineRegion::Polylines own({RectOutlinef(50, 0, 150, 100)}, {RectOutlinef(60, 60, 70, 80)});
    std::vector<CPolyline> outers;
    std::vector<CPolyline> islands;
    auto progress = bv::progress::Create();
    CombineRegions(setup, own, outers, islands, progress);
    ASSERT_EQ(outers.size(), 1u);
    ASSERT_EQ(islands.size(), 1u);
    EXPECT_NEAR(TotalArea(outers), 50.0 * 100.0, 1e-6);
    EXPECT_NEAR(TotalArea(islands), 10.0 * 20.0, 1e-6);
    // Results are oriented: islands run clockwise and outers counter-clockwise.
    EXPECT_LT(SignedArea(islands[0]), 0.0);
    EXPECT_GT(SignedArea(outers[0]), 0.0);
    EXPECT_TRUE(progress->IsDone());
}

TEST(CombineRegions, WithoutOwnBoundariesTheSetupRegionLessBothIslandLists)
{
    const MachineRegion::Polylines setup({RectOutlinef(0, 0, 100, 100)}, {RectOutlinef(10, 10, 20, 20)});
    const MachineRegion::Polylines own({}, {RectOutlinef(60, 60, 70, 80)});
    std::vector<CPolyline> outers;
    std::vector<CPolyline> islands;
    CombineRegions(setup, own, outers, islands, bv::progress::Create());
    EXPECT_EQ(outers.size(), 1u);
    EXPECT_EQ(islands.size(), 2u);
    EXPECT_NEAR(TotalArea(outers) - TotalArea(islands), 10000.0 - 100.0 - 200.0, 1e-6);

    std::vector<CPolyline> none;
    std::vector<CPolyline> noIslands;
    // Without a setup boundary there is nothing to cut from, so the operation's island is not
    // returned either.
    CombineRegions(MachineRegion::Polylines(), own, none, noIslands, bv::progress::Create());
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(noIslands.empty());
}

// SetUp runs before each test of this fixture, so registering the same kinds again in one process
// has to work.
class MachineOpRegistry : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestOps(); }
};

TEST_F(MachineOpRegistry, KeysAreExactAndUnknownOnesGiveNothing)
{
    auto op = CreateMachineOp("testthreed");
    ASSERT_NE(op, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TestOp3D>(op), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TestOp2D>(CreateMachineOp("testtwod")), nullptr);
    // Lookup neither folds case nor trims: a capital letter or a trailing space is enough to miss.
    for (const char* key : {"Testthreed", "TESTTWOD", "", "testthreed ", "12", "unknown"})
        EXPECT_EQ(CreateMachineOp(key), nullptr) << key;
}

TEST_F(MachineOpRegistry, JsonObjectsPickTheirKindByType)
{
    json_value value = TestOp2D().ToJSON();
    auto op = CreateMachineOpFromJSON(value);
    EXPECT_NE(std::dynamic_pointer_cast<TestOp2D>(op), nullptr);

    json_value numeric = value;
    numeric["type"].SetInt(3);
    EXPECT_EQ(CreateMachineOpFromJSON(numeric), nullptr);
    json_value missing = value;
    missing.RemoveMember("type");
    EXPECT_EQ(CreateMachineOpFromJSON(missing), nullptr);
    json_value refused = value;
    // The type is known here, but the operation refuses to read itself without its speed; the
    // caller then gets null, not a half-filled operation.
    refused.RemoveMember("rpm");
    EXPECT_EQ(CreateMachineOpFromJSON(refused), nullptr);
}

TEST_F(MachineOpRegistry, BindWritesAndReadsAnOperation)
{
    std::shared_ptr<CMachineOp> op = std::make_shared<TestOp3D>();
    op->SetDescription(L"bound");
    json_value value;
    // The second argument sets the direction: 0 writes the operation into the value, 1 creates an
    // operation from it.
    EXPECT_TRUE(BindMachineOp(value, 0, op));
    std::string type;
    ASSERT_TRUE(value.Get("type").GetString(type));
    EXPECT_EQ(type, "testthreed");

    std::shared_ptr<CMachineOp> read;
    EXPECT_TRUE(BindMachineOp(value, 1, read));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetUUID(), op->GetUUID());
    EXPECT_EQ(read->GetDescription(), L"bound");

    std::shared_ptr<CMachineOp> empty;
    json_value nothing;
    EXPECT_FALSE(BindMachineOp(nothing, 0, empty));
    value["type"].SetString("unknown");
    // The pointer still holds the operation read above; a failed read must reset it and not leave
    // the old one in place.
    EXPECT_FALSE(BindMachineOp(value, 1, read));
    EXPECT_EQ(read, nullptr);
}

TEST(OpContour, FlippedOffsetsGoToTheOtherSideByTheSameDistance)
{
    OpContour contour(RectOutlinef(0, 0, 10, 10));
    // A height other than zero shows that offsetting carries z over to the new path.
    for (Pointf& p : contour.path.points)
        p.z = -2.0f;
    // Outwards by 1 the square becomes 12 by 12, or 144, less what four corners of radius 1 cut
    // off, 4 - pi, so about 143.14. Inwards it is 8 by 8, or 64.
    const double grown = 144.0 - (4.0 - M_PI);
    const double shrunk = 64.0;

    ASSERT_TRUE(contour.Offset(1.0));
    ASSERT_EQ(contour.offsetPaths.size(), 1u);
    const double plain = std::fabs(SignedArea(CPolyline(contour.offsetPaths[0])));
    for (const Pointf& p : contour.offsetPaths[0].points)
        EXPECT_EQ(p.z, -2.0f);

    contour.flip = true;
    // The second call must replace the earlier result; if it appended, there would be two paths.
    ASSERT_TRUE(contour.Offset(1.0));
    ASSERT_EQ(contour.offsetPaths.size(), 1u);
    const double flipped = std::fabs(SignedArea(CPolyline(contour.offsetPaths[0])));
    // Taking the smaller and the larger leaves open which side the unflipped offset is on; the
    // test asks just that the flip changes it. The tolerance leaves room for round corners made of
    // straight pieces.
    EXPECT_NEAR(std::min(plain, flipped), shrunk, 0.01);
    EXPECT_NEAR(std::max(plain, flipped), grown, 0.01);
}

TEST(OpContour, JsonRoundTripAndPartialReads)
{
    OpContour contour(RectOutlinef(0, 0, 3, 4));
    contour.uuid = std::string(64, 'a');
    contour.flip = true;
    json_value value = contour.ToJSON();
    EXPECT_FALSE(value.HasMember("offsetPaths"));

    OpContour read;
    ASSERT_TRUE(read.FromJSON(value));
    EXPECT_EQ(read.path.points.size(), contour.path.points.size());
    EXPECT_EQ(read.uuid, contour.uuid);
    EXPECT_TRUE(read.flip);

    // A missing key makes the read return false, but the members that are present are still taken
    // over.
    value.RemoveMember("flip");
    OpContour partial;
    EXPECT_FALSE(partial.FromJSON(value));
    EXPECT_EQ(partial.path.points.size(), contour.path.points.size());
    EXPECT_EQ(partial.uuid, contour.uuid);

    // A number is accepted for the flag, and one other than 0 or 1 counts as true.
    value["flip"].SetInt(2);
    EXPECT_TRUE(partial.FromJSON(value));
    EXPECT_TRUE(partial.flip);
}

// Stored defaults are held to the ranges a job file's values are: a new
// operation never starts from a value its dialog would refuse.
TEST(MachineOpDefaults, StoredValuesBeyondTheirRangesAreHeldToThem)
{
    RegisterMachineOps();
    const auto op = CreateMachineOp("parallelfinish");
    ASSERT_TRUE(op);
    json_value stored = op->ToJSON();
    stored["feedrate"].SetDouble(1e308);
    stored["plungerate"].SetDouble(-5);
    stored["rpm"].SetInt(7);
    stored["limitSurfaceAngle"].SetBool(true);
    stored["maxAngle"].SetDouble(90);
    json_value store = json_value::Object();
    // Stored under the operation's own defaults key, where loading looks for it.
    store[op->GetDefaultsKey()] = stored;
    const auto fresh = CreateMachineOp("parallelfinish");
    LoadOperationDefaults(*fresh, store);
    const json_value held = fresh->ToJSON();
    double feed = 0, plunge = 0, angle = 0;
    int rpm = 0;
    // The expected plunge rate of 0 equals the variable's starting value, so this assertion is
    // what proves that the value was really read.
    ASSERT_TRUE(held.Get("feedrate").GetDouble(feed, true) && held.Get("plungerate").GetDouble(plunge, true) &&
                held.Get("maxAngle").GetDouble(angle, true) && held.Get("rpm").GetInt(rpm, true));
    // The fastest feed both units' dialogs take: an inch dialog's 1000 in a
    // minute (25400 mm) is one a millimetre dialog refuses.
    EXPECT_EQ(feed, 10000);
    // Values are moved to the nearest end of their range: -5 rises to 0, 7 rpm rises to 100, and
    // an angle of 90 falls to 89.
    EXPECT_EQ(plunge, 0);
    EXPECT_EQ(rpm, 100);
    EXPECT_EQ(angle, 89);
}
