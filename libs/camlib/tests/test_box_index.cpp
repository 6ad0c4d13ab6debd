#include <gtest/gtest.h>

#include <random>

#include "BoxIndex.h"

using cam::pocketing::BoxIndex;

namespace {

std::vector<std::size_t> BruteForce(const std::vector<BoundingBox>& boxes, const BoundingBox& query)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].IntersectsXY(query))
            out.push_back(i);
    return out;
}

BoundingBox Box(double x0, double y0, double x1, double y1) { return BoundingBox(Point(x0, y0, 0), Point(x1, y1, 0)); }

}  // namespace

TEST(BoxIndex, FindsExactlyWhatAFullScanFinds)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(0, 100), size(0, 4), big(0, 60);
    std::vector<BoundingBox> boxes;
    for (int i = 0; i < 400; ++i) {
        const double x = at(rng), y = at(rng), w = i % 40 == 0 ? big(rng) : size(rng), h = size(rng);
        boxes.push_back(Box(x, y, x + w, y + h));
    }
    // Touching edges, a point, an invalid box and a far-away one.
    boxes.push_back(Box(10, 10, 20, 20));
    boxes.push_back(Box(20, 20, 30, 30));
    boxes.push_back(Box(50, 50, 50, 50));
    boxes.push_back(BoundingBox());
    boxes.push_back(Box(1e6, 1e6, 1e6 + 1, 1e6 + 1));

    BoxIndex index(boxes);
    std::vector<BoundingBox> queries = boxes;
    queries.push_back(Box(-1e9, -1e9, 1e9, 1e9));
    queries.push_back(Box(200, -50, 300, -40));
    for (const BoundingBox& q : queries)
        EXPECT_EQ(index.Overlapping(q), BruteForce(boxes, q));

    // Grown boxes are found from their new extent, also beyond the first extent.
    for (std::size_t i = 0; i < boxes.size(); i += 37) {
        boxes[i].Extend(Point(at(rng) * 3 - 100, at(rng) * 3 - 100, 0));
        index.Grow(i, boxes[i]);
    }
    for (const BoundingBox& q : queries)
        EXPECT_EQ(index.Overlapping(q), BruteForce(boxes, q));
}

// Where the boxes lie apart from one another (a stray outline far away) or
// differ in size by far (a plate around its holes), each box is filed among
// boxes of its own size near it: no cell holds a crowd, and the answers stay
// those of a full scan.
TEST(BoxIndex, AStrayOrALargeBoxLeavesTheCellsOfTheOthersAlone)
{
    std::vector<BoundingBox> holes;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            holes.push_back(Box(i * 1.04, j * 1.04, i * 1.04 + 0.8, j * 1.04 + 0.8));
    const struct {
        const char* what;
        std::vector<BoundingBox> more;
    } cases[] = {
        {"holes alone", {}},
        {"a stray box 100 m away", {Box(1e5, 1e5, 1e5 + 1, 1e5 + 1)}},
        {"a stray box 1e12 away", {Box(1e12, -1e12, 1e12 + 1, -1e12 + 1)}},
        {"a plate around them", {Box(-1, -1, 64, 64)}},
        {"boxes of every size", {Box(0, 0, 1e3, 1e3), Box(0, 0, 1e6, 1e6), Box(5, 5, 5, 5), Box(-1e9, 0, 1e9, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BoundingBox> boxes = holes;
        boxes.insert(boxes.end(), c.more.begin(), c.more.end());
        const BoxIndex index(boxes);
        EXPECT_LE(index.MostInOneCell(), 8u);
        for (std::size_t i = 0; i < boxes.size(); i += 7)
            EXPECT_EQ(index.Overlapping(boxes[i]), BruteForce(boxes, boxes[i]));
        for (const BoundingBox& b : c.more)
            EXPECT_EQ(index.Overlapping(b), BruteForce(boxes, b));
    }
}
