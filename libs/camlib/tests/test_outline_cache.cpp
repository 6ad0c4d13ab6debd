// The outline cache of polygon targets: a fresh target of the same parts in
// the same frame is served the kept loops, and any change to the parts'
// corners, in place or by a frame, is traced anew.
#include "camlib/OutlineCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "camlib/PolygonGeometry.h"

namespace {

std::vector<CFace2> Rectangle(double x0, double y0, double x1, double y1, double z)
{
    const Point up(0, 0, 1);
    return {CFace2(Point(x0, y0, z), Point(x1, y0, z), Point(x1, y1, z), up),
            CFace2(Point(x0, y0, z), Point(x1, y1, z), Point(x0, y1, z), up)};
}

// A target of a 10 x 5 part (or the given one) beside a support, with the cache.
std::shared_ptr<polygon_geometry> Target(const std::shared_ptr<outline_cache>& cache,
                                         std::shared_ptr<bvIndexedPolygonObject> part = nullptr)
{
    auto g = std::make_shared<polygon_geometry>();
    g->SetOutlineCache(cache);
    g->AddPart(part ? std::move(part) : BuildIndexedPolygonObject(Rectangle(0, 0, 10, 5, 1), false));
    g->AddPart(BuildIndexedPolygonObject(Rectangle(10, 0, 30, 5, 0), true));
    return g;
}

struct Extent {
    double minX, maxX, area;
};

Extent Measure(const std::vector<CPolyline2d>& loops)
{
    Extent e{1e300, -1e300, 0.0};
    for (const CPolyline2d& loop : loops) {
        e.area += loop.Area();
        for (const Point2d& p : loop.points) {
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
        }
    }
    return e;
}

bool SameLoops(const std::vector<CPolyline2d>& a, const std::vector<CPolyline2d>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].points.size() != b[i].points.size())
            return false;
        for (std::size_t k = 0; k < a[i].points.size(); ++k)
            if (a[i].points[k].x != b[i].points[k].x || a[i].points[k].y != b[i].points[k].y)
                return false;
    }
    return true;
}

} // namespace

TEST(OutlineCache, AFreshTargetOfTheSamePartsIsServedTheKeptLoops)
{
    auto cache = std::make_shared<outline_cache>();
    const std::vector<CPolyline2d> traced = Target(cache)->GetOutline(0);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(cache->GetEntryCount(), 1u);
    // Each calculation makes its target afresh from the model.
    const std::vector<CPolyline2d> again = Target(cache)->GetOutline(0);
    EXPECT_EQ(cache->GetEntryCount(), 1u) << "traced a second time";
    EXPECT_TRUE(SameLoops(again, traced));
    // A copy of the target shares the cache; a target without one traces the same loops.
    EXPECT_TRUE(SameLoops(Target(cache)->Clone()->GetOutline(0), traced));
    EXPECT_EQ(cache->GetEntryCount(), 1u);
    EXPECT_TRUE(SameLoops(Target(nullptr)->GetOutline(0), traced));
}

TEST(OutlineCache, AChangedModelOrFrameIsTracedAnew)
{
    auto cache = std::make_shared<outline_cache>();
    auto part = BuildIndexedPolygonObject(Rectangle(0, 0, 10, 5, 1), false);
    const Extent first = Measure(Target(cache, part)->GetOutline(0));
    EXPECT_NEAR(first.area, 50.0, 1.0);

    // The model's own part edited in place: nothing tells the cache.
    part->Translate(3, 0, 0);
    const Extent moved = Measure(Target(cache, part)->GetOutline(0));
    EXPECT_NEAR(moved.minX, first.minX + 3, 0.01);
    EXPECT_NEAR(moved.area, first.area, 1e-6);

    // Another part, and the first part again in a setup frame moved along X.
    const Extent wider = Measure(Target(cache, BuildIndexedPolygonObject(Rectangle(0, 0, 20, 5, 1), false))->GetOutline(0));
    EXPECT_NEAR(wider.area, 100.0, 2.0);
    auto framed = Target(cache);
    CoordFrame frame;
    frame.SetOrigin(Point(-7, 0, 0));
    framed->Transform(frame, false);
    const Extent shifted = Measure(framed->GetOutline(0));
    EXPECT_NEAR(shifted.minX, first.minX + 7, 0.01);
    // Only as many entries as a job has setups are kept.
    EXPECT_EQ(cache->GetEntryCount(), 2u);
}

TEST(OutlineCache, ATraceCutShortByACancelGivesNothingAndIsNotKept)
{
    auto cache = std::make_shared<outline_cache>();
    const auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    EXPECT_FALSE(Target(cache)->TraceOutline(0, *cancelled).has_value());

    const std::vector<CPolyline2d> traced = Target(cache)->GetOutline(0);
    EXPECT_FALSE(traced.empty());
    EXPECT_TRUE(SameLoops(traced, Target(nullptr)->GetOutline(0)));
}
