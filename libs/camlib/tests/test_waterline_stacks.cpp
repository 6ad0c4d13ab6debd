/*
 * Exercises the waterline linking and ordering functions on small hand-made geometry whose
 * distances and areas can be checked by eye. Helpers build straight profiles and square stacks,
 * and the linking helper runs the depth pass while collecting what it prints. Linking edits the
 * levels in place, so the tests look at the next pointers and at what remains in each level, using
 * shared pointers they kept. The ordering tests compare pointer identity before and after. The
 * last test follows one chain from linking through the linker to finished moves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "camlib/LinkMethods.h"
#include "camlib/PathLinker.h"
#include "camlib/WaterlineStacks.h"

using waterline::Level;
using waterline::Profile;
using waterline::Stack;

namespace {

const double kR = 3.0;

std::shared_ptr<Profile> Line(double x0, double y0, double x1, double y1, double z)
{
    auto p = std::make_shared<Profile>();
    // The bound is inclusive, giving eleven points: from x 0 to 10 they fall at 0, 1, 2 and so on
    // to 10. The double factor comes before the division, so no step is lost to integer division.
    for (int i = 0; i <= 10; ++i)
        p->path.Add(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10, z);
    return p;
}

Level MakeLevel(double z, std::vector<std::shared_ptr<Profile>> profiles)
{
    Level l;
    l.z = z;
    l.profiles = std::move(profiles);
    return l;
}

// The check inside is an EXPECT, not an ASSERT, so a failed link still reaches the line that ends
// the capture; gtest allows only one stdout capture at a time.
std::string Link(std::vector<Level>& levels, bool depthFirst)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(waterline::LinkByDepth(levels, depthFirst, kR, 0.01, bv::progress::Create()));
    return testing::internal::GetCapturedStdout();
}

// A closed square repeats its first corner as a fifth point; an open one stops at four points and
// so has three sides.
std::shared_ptr<Stack> Square(double x, double y, double side, double z, bool closed = true)
{
    auto s = std::make_shared<Stack>();
    s->path.Add(x, y, z);
    s->path.Add(x + side, y, z);
    s->path.Add(x + side, y + side, z);
    s->path.Add(x, y + side, z);
    if (closed)
        s->path.Add(x, y, z);
    s->z = z;
    return s;
}

} // namespace

TEST(WaterlineStacks, WithoutDepthFirstEveryProfileStaysInItsLevel)
{
    // The lines are 1 apart, well within kR, so only the false flag keeps them from being chained.
    std::vector<Level> levels = {MakeLevel(10, {Line(0, 0, 10, 0, 10)}), MakeLevel(7, {Line(0, 1, 10, 1, 7)})};
    const std::string out = Link(levels, false);
    EXPECT_NE(out.find("Waterline Depth Link: "), std::string::npos) << out;
    EXPECT_NE(out.find(" seconds\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Depth Link Layer"), std::string::npos) << out;
    EXPECT_EQ(levels[0].profiles.size(), 1u);
    EXPECT_EQ(levels[1].profiles.size(), 1u);
    EXPECT_FALSE(levels[0].profiles[0]->next);

    // Depth first is on here, but there is no lower level to take from, and neighbours in the same
    // level must not be chained to each other.
    std::vector<Level> single = {MakeLevel(10, {Line(0, 0, 10, 0, 10), Line(0, 1, 10, 1, 10)})};
    const std::string one = Link(single, true);
    EXPECT_EQ(one.find("Depth Link Layer"), std::string::npos) << one;
    EXPECT_EQ(single[0].profiles.size(), 2u);
    EXPECT_FALSE(single[0].profiles[0]->next);
}

TEST(WaterlineStacks, DeeperProfilesWithinTheRadiusAreChained)
{
    // Exactly r away is not within r.
    {
        std::vector<Level> levels = {MakeLevel(10, {Line(0, 0, 10, 0, 10)}), MakeLevel(7, {Line(0, kR, 10, kR, 7)})};
        const std::string out = Link(levels, true);
        // The layer message shows that the pass did run, so the null next below comes from the
        // distance and not from a skipped pass.
        EXPECT_NE(out.find("Depth Link Layer: "), std::string::npos) << out;
        EXPECT_FALSE(levels[0].profiles[0]->next);
        EXPECT_EQ(levels[1].profiles.size(), 1u);
    }
    // Two upper profiles near the same lower one: the earlier takes it, the
    // other takes the next one still free.
    {
        auto u1 = Line(0, 0, 10, 0, 10), u2 = Line(0, 1, 10, 1, 10);
        // l1 lies 0.5 from both upper lines, while l2 lies 2 from u1 and 1 from u2, so all four
        // pairs are within kR and the order of choice decides.
        auto l1 = Line(0, 0.5, 10, 0.5, 7), l2 = Line(0, 2, 10, 2, 7);
        std::vector<Level> levels = {MakeLevel(10, {u1, u2}), MakeLevel(7, {l1, l2})};
        Link(levels, true);
        EXPECT_EQ(u1->next, l1);
        EXPECT_EQ(u2->next, l2);
        EXPECT_TRUE(levels[1].profiles.empty());
    }
    // Over three levels the chain grows upward into one head.
    {
        // c is only 1 from a, also within kR, yet it must hang under b rather than directly under
        // a.
        auto a = Line(0, 0, 10, 0, 10), b = Line(0, 0.5, 10, 0.5, 7), c = Line(0, 1, 10, 1, 4);
        std::vector<Level> levels = {MakeLevel(10, {a}), MakeLevel(7, {b}), MakeLevel(4, {c})};
        Link(levels, true);
        EXPECT_EQ(a->next, b);
        EXPECT_EQ(b->next, c);
        EXPECT_EQ(levels[0].profiles.size(), 1u);
        EXPECT_TRUE(levels[1].profiles.empty());
        EXPECT_TRUE(levels[2].profiles.empty());
    }
}

// Each row: stacks in input order and the expected order by index.
TEST(WaterlineStacks, StacksOfALevelAreOrdered)
{
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Stack>> stacks;
        // Holds input indices by output position: {2, 0, 1} means the third input comes out first.
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {"higher first", {Square(0, 0, 5, 4), Square(20, 0, 5, 7)}, {1, 0}},
        {"open before closed", {Square(0, 0, 5, 4), Square(20, 0, 5, 4, false)}, {1, 0}},
        {"inner loop before the loop around it", {Square(0, 0, 5, 4), Square(-10, -10, 30, 4), Square(1, 1, 2, 4)},
         {2, 0, 1}},
        {"island inside a pocket wall, smaller first anyway", {Square(-10, -10, 30, 4), Square(0, 0, 5, 4)}, {1, 0}},
        {"smaller area first", {Square(0, 0, 6, 4), Square(20, 0, 5, 4)}, {1, 0}},
        {"equal areas: lower minimum x", {Square(20, 0, 5, 4), Square(0, 30, 5, 4)}, {1, 0}},
        {"equal areas and x: lower minimum y", {Square(0, 30, 5, 4), Square(0, 0, 5, 4)}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sorting a copy keeps the row's input order intact for the lookup below; both vectors
        // share the same stacks, so comparing pointers is enough.
        std::vector<std::shared_ptr<Stack>> stacks = c.stacks;
        waterline::OrderStacks(stacks, bv::progress::Create());
        ASSERT_EQ(stacks.size(), c.order.size());
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(stacks[i], c.stacks[static_cast<size_t>(c.order[i])]) << i;
    }
}

TEST(WaterlineStacks, ContainmentPutsTheInnerLoopFirst)
{
    // Without containment the larger-area-later rule already orders nested
    // loops; containment must still win over the area where the inner loop's
    // box is larger than it looks: an L-shaped wall around a small square.
    auto outer = std::make_shared<Stack>();
    // Only the first pair spells out its type; the list's element type is deduced from it and the
    // other braces convert to it.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {30.0, 0.0}, {30.0, 30.0}, {0.0, 30.0}, {0.0, 0.0}})
        outer->path.Add(x, y, 4);
    outer->z = 4;
    auto inner = Square(10, 10, 5, 4);
    std::vector<std::shared_ptr<Stack>> stacks = {outer, inner};
    waterline::OrderStacks(stacks, bv::progress::Create());
    EXPECT_EQ(stacks[0], inner);
    // Asking both ways round catches a comparison that would answer true for either order.
    EXPECT_TRUE(waterline::CompareStacks(inner, outer, true));
    EXPECT_FALSE(waterline::CompareStacks(outer, inner, true));
}

TEST(WaterlineStacks, AChainIsHandedToTheLinkerTopFirst)
{
    auto a = Line(0, 0, 10, 0, 10), b = Line(0, 0.5, 10, 0.5, 7), c = Line(0, 1, 10, 1, 4);
    std::vector<Level> levels = {MakeLevel(10, {a}), MakeLevel(7, {b}), MakeLevel(4, {c})};
    Link(levels, true);
    PathLinker linker;
    linker.AddLinkMethod(MakeNoLinker());
    waterline::AddProfileChain(a, linker, 0.01);
    // This has to be an ASSERT, since the lines below index three entries.
    ASSERT_EQ(linker.GetPending().size(), 3u);
    EXPECT_EQ(linker.GetPending()[0].start.z, 10.0);
    EXPECT_EQ(linker.GetPending()[1].start.z, 7.0);
    EXPECT_EQ(linker.GetPending()[2].start.z, 4.0);
    // Straight lines simplify to their two ends.
    EXPECT_EQ(a->path.Size(), 2);

    // One stack at the top level holds the whole chain; a linker that never
    // joins gives each path its own approach.
    linker.Clear();
    MoveList moves;
    // After linking, only the top level still holds a profile, so this also covers levels that
    // have been emptied.
    ASSERT_TRUE(waterline::BuildStacks(levels, linker, 0.01, bv::progress::Create(), moves));
    EXPECT_FALSE(moves.empty());
}
