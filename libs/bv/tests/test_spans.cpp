// The scan-line spans of closed outlines.

#include <gtest/gtest.h>

#include <vector>

#include "bv/spans"

namespace {

CPolyline Outline(std::initializer_list<Point2d> points)
{
    CPolyline p;
    for (const Point2d& q : points)
        p.Add(q);
    return p;
}

std::vector<std::pair<double, double>> Spans(const std::vector<CPolyline>& outlines, double y)
{
    std::vector<std::pair<double, double>> out;
    for (const polygon_span& s : polygon_spans(outlines).GetSpans(y))
        out.emplace_back(s.start, s.end);
    return out;
}

using SpanList = std::vector<std::pair<double, double>>;

TEST(PolygonSpans, SquareAndItsEdges)
{
    const std::vector<CPolyline> square{Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}})};
    EXPECT_EQ(Spans(square, 5), (SpanList{{0, 10}}));
    EXPECT_TRUE(Spans(square, 0).empty());
    EXPECT_TRUE(Spans(square, 10).empty());
    EXPECT_TRUE(Spans(square, -1).empty());
}

TEST(PolygonSpans, AVertexThePolygonPassesThroughCountsOnce)
{
    // (3, 5) has one neighbour below and one above the line y = 5; the
    // spike at (8, 5) only touches it.
    const std::vector<CPolyline> shape{Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 5}})};
    EXPECT_EQ(Spans(shape, 5), (SpanList{{3, 10}}));
    const std::vector<CPolyline> touch{Outline({{0, 0}, {8, 5}, {10, 0}, {10, 10}, {0, 10}})};
    const SpanList below = Spans(touch, 4);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(Spans(touch, 5), (SpanList{{0, 10}}));
}

TEST(PolygonSpans, HolesAndSeveralOutlinesPairInOrder)
{
    const std::vector<CPolyline> ring{Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                      Outline({{3, 3}, {7, 3}, {7, 7}, {3, 7}})};
    EXPECT_EQ(Spans(ring, 5), (SpanList{{0, 3}, {7, 10}}));
    EXPECT_EQ(Spans(ring, 1), (SpanList{{0, 10}}));
}

TEST(PolygonSpans, AnOddCrossingCountGivesNoSpans)
{
    // y = 5 runs along the step's horizontal edge: only the left side counts
    // as a crossing, and one crossing cannot be paired.
    const std::vector<CPolyline> step{Outline({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})};
    EXPECT_TRUE(Spans(step, 5).empty());
    EXPECT_EQ(Spans(step, 4), (SpanList{{0, 10}}));
    EXPECT_EQ(Spans(step, 6), (SpanList{{0, 5}}));
    // Outlines of fewer than three points give nothing.
    const std::vector<CPolyline> thin{Outline({{0, 0}, {10, 10}})};
    EXPECT_TRUE(Spans(thin, 5).empty());
}

} // namespace
