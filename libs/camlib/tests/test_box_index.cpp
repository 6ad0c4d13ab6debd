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
