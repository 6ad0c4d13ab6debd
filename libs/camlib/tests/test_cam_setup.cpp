/*
 * Checks how a cam_setup keeps its list of operations and when a change to the setup makes their
 * toolpaths out of date. Most tests start from three operations, mark them all calculated, change
 * one setting and ask which need calculation again. The rest cover list order and identity,
 * regions and the JSON form.
 */
#include <gtest/gtest.h>

#include "bv/json.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// The members are built before the constructor body runs, so the operations exist when they are
// added, in the order a, b, c. The fixture shares ownership, so an operation removed from the
// setup stays alive for later checks.
struct ThreeOps {
    cam_setup setup{L"Top Setup"};
    std::shared_ptr<TestOp3D> a = std::make_shared<TestOp3D>();
    std::shared_ptr<TestOp3D> b = std::make_shared<TestOp3D>();
    std::shared_ptr<TestOp2D> c = std::make_shared<TestOp2D>();

    ThreeOps()
    {
        setup.AddOp(a);
        setup.AddOp(b);
        setup.AddOp(c);
    }
    // Raw pointers compare by identity, so a copy put in an operation's place would not pass as
    // the original.
    std::vector<CMachineOp*> Order() const
    {
        std::vector<CMachineOp*> order;
        for (const auto& op : setup.GetOps())
            order.push_back(op.get());
        return order;
    }
    void MarkAllCalculated()
    {
        for (const auto& op : setup.GetOps())
            op->MarkCalculated();
    }
    // Not the opposite of NoneNeedsCalculation: with a mix of both kinds, each returns false. A
    // setting that reached only some operations therefore fails either check.
    bool AllNeedCalculation() const
    {
        for (const auto& op : setup.GetOps())
            if (!op->NeedsCalculation())
                return false;
        return true;
    }
    bool NoneNeedsCalculation() const
    {
        for (const auto& op : setup.GetOps())
            if (op->NeedsCalculation())
                return false;
        return true;
    }
};

}  // namespace

TEST(CamSetup, MoveOpInsertsBeforeTheTargetPosition)
{
    struct Case {
        int from, to;
        bool moved;
        std::vector<int> order;  // 0 = A, 1 = B, 2 = C
    };
    // The target is a gap counted before the operation is taken out, from 0 to 3. Moving 0 to 2
    // puts A before C and gives B, A, C; moving 0 to 3 puts it last. Moving 0 to 1 or 1 to 1 would
    // leave the order as it is, so it reports false, as do positions out of range.
    const Case cases[] = {
        {2, 0, true, {2, 0, 1}}, {0, 3, true, {1, 2, 0}}, {0, 2, true, {1, 0, 2}},  {1, 0, true, {1, 0, 2}},
        {0, 1, false, {0, 1, 2}}, {1, 1, false, {0, 1, 2}}, {0, 4, false, {0, 1, 2}}, {-1, 0, false, {0, 1, 2}},
        {3, 0, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        ThreeOps t;
        const std::vector<CMachineOp*> original = t.Order();
        EXPECT_EQ(t.setup.MoveOp(c.from, c.to), c.moved) << c.from << "->" << c.to;
        std::vector<CMachineOp*> expected;
        for (int i : c.order)
            expected.push_back(original[static_cast<size_t>(i)]);
        EXPECT_EQ(t.Order(), expected) << c.from << "->" << c.to;
    }
}

TEST(CamSetup, AddOpKeepsOneEntryPerObjectAndPerIdentity)
{
    ThreeOps t;
    EXPECT_FALSE(t.setup.AddOp(t.a));
    EXPECT_EQ(t.setup.GetOpCount(), 3u);

    auto edited = std::make_shared<TestOp3D>();
    // A different object with the same identity as b. AddOp returns false as for a repeated
    // object, yet the entry at b's position takes on the new settings and the count stays 3.
    edited->SetUUID(t.b->GetUUID());
    edited->SetDescription(L"edited");
    edited->SetFeedrate(999.0);
    EXPECT_FALSE(t.setup.AddOp(edited));
    ASSERT_EQ(t.setup.GetOpCount(), 3u);
    const auto listed = t.setup.GetOp(1);
    EXPECT_EQ(listed->GetDescription(), L"edited");
    EXPECT_DOUBLE_EQ(listed->GetFeedrate().GetMM(), 999.0);
    EXPECT_EQ(listed->GetUUID(), t.b->GetUUID());

    // One past the last index gives null.
    EXPECT_EQ(t.setup.GetOp(3), nullptr);
    EXPECT_TRUE(t.setup.RemoveOp(t.a));
    EXPECT_FALSE(t.setup.RemoveOp(t.a));
    EXPECT_EQ(t.setup.GetOpCount(), 2u);
    t.setup.ClearOps();
    EXPECT_EQ(t.setup.GetOpCount(), 0u);
}

TEST(CamSetup, GeometricSettingsInvalidateOnlyWhenTheyChange)
{
    ThreeOps t;
    // Set once before marking, so that the same call below repeats a value. The margin of 0 and
    // the entire-stock flag repeat what a new setup already has.
    t.setup.SetMaxDepth(5.0);
    t.MarkAllCalculated();
    t.setup.SetMaxDepth(5.0);
    t.setup.SetMachineMargin(0.0);
    t.setup.SetMachineEntireStock(true);
    EXPECT_TRUE(t.NoneNeedsCalculation());
    t.setup.SetMaxDepth(6.0);
    EXPECT_TRUE(t.AllNeedCalculation());

    for (auto change : std::initializer_list<std::function<void(cam_setup&)>>{
             [](cam_setup& s) { s.SetMachineMargin(1.0); },
             [](cam_setup& s) { s.SetMachineEntireStock(false); },
             [](cam_setup& s) { s.SetProgramZero(s.GetProgramZero()); },  // even unchanged
             [](cam_setup& s) { s.SetRegions({RectOutline(0, 0, 1, 1)}, {}); },
             [](cam_setup& s) { s.SetTolerance(0.01); },
         }) {
        // The setup keeps the earlier changes, so the marks are renewed before each one; otherwise
        // the first change would satisfy all later checks.
        t.MarkAllCalculated();
        change(t.setup);
        EXPECT_TRUE(t.AllNeedCalculation());
    }
}

TEST(CamSetup, StockIsReplacedOnlyByADifferentOne)
{
    ThreeOps t;
    const auto original = t.setup.GetStock();
    t.MarkAllCalculated();
    // A new object with the same box as the setup's own stock: the call succeeds, but the old
    // object and the finished toolpaths are kept.
    EXPECT_TRUE(t.setup.SetStock(MakeRectStock(Point(0, 0, 0), Point(20, 20, 20))));
    EXPECT_EQ(t.setup.GetStock(), original);
    EXPECT_TRUE(t.NoneNeedsCalculation());

    EXPECT_TRUE(t.setup.SetStock(MakeRectStock(Point(0, 0, 0), Point(30, 20, 20))));
    EXPECT_NE(t.setup.GetStock(), original);
    EXPECT_TRUE(t.AllNeedCalculation());

    // Null is refused, and the setup still has a stock afterwards.
    EXPECT_FALSE(t.setup.SetStock(nullptr));
    EXPECT_NE(t.setup.GetStock(), nullptr);
}

TEST(CamSetup, ToleranceIsPushedToEveryOperation)
{
    ThreeOps t;
    // Below the smallest tolerance the operations end up with: 0.0001 arrives as 0.001.
    t.setup.SetTolerance(0.0001);
    for (const auto& op : t.setup.GetOps())
        EXPECT_DOUBLE_EQ(op->GetTolerance().GetMM(), 0.001);
}

TEST(CamSetup, RegionsGetFreshIdentitiesInOrder)
{
    cam_setup setup(L"Top Setup");
    setup.SetRegions({RectOutline(0, 0, 1, 1), RectOutline(2, 2, 3, 3)}, {RectOutline(5, 5, 6, 6)});
    ASSERT_EQ(setup.GetBoundaries().size(), 2u);
    ASSERT_EQ(setup.GetExclusions().size(), 1u);
    EXPECT_NE(setup.GetBoundaries()[0].GetUUID(), setup.GetBoundaries()[1].GetUUID());
    // The first outline starts at x = 0 and the second at 2, so this shows the order was kept.
    EXPECT_DOUBLE_EQ(setup.GetBoundaries()[1].GetPolyline().points[0].x, 2.0);
    // Regions are replaced as a whole, so empty lists clear both kinds.
    setup.SetRegions({}, {});
    EXPECT_TRUE(setup.GetBoundaries().empty());
    EXPECT_TRUE(setup.GetExclusions().empty());
}

TEST(CamSetup, JsonHoldsSettingsAndOperations)
{
    cam_setup setup(L"Bottom Setup");
    setup.SetMaxDepth(12.5);
    json_value empty = setup.ToJSON();
    // Without operations the member is still written, as an empty array.
    EXPECT_TRUE(empty.Get("toolpaths").IsArray());
    EXPECT_EQ(empty.Get("toolpaths").Size(), 0);
    double depth = 0.0;
    ASSERT_TRUE(empty.Get("maxDepth").GetDouble(depth));
    EXPECT_EQ(depth, 12.5);
    // Starts as the opposite of the expected value, so a read that left it alone would show.
    bool entire = false;
    ASSERT_TRUE(empty.Get("machineEntireStock").GetBool(entire));
    EXPECT_TRUE(entire);
    std::wstring name;
    ASSERT_TRUE(empty.Get("description").GetString(name));
    EXPECT_EQ(name, L"Bottom Setup");
    EXPECT_FALSE(empty.HasMember("stock"));

    auto op = std::make_shared<TestOp2D>();
    setup.AddOp(op);
    // Written anew, because the first value was taken before the operation was added.
    json_value one = setup.ToJSON();
    ASSERT_EQ(one.Get("toolpaths").Size(), 1);
    std::string uuid;
    ASSERT_TRUE(one.Get("toolpaths").Item(0).Get("uuid").GetString(uuid));
    EXPECT_EQ(uuid, op->GetUUID());
}
