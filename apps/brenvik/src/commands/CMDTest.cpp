/*
 * Draws a fixed stack of red squares, and separately reports where a pick ray meets the command's
 * box. Run needs neither app nor document and hands all the squares to the display table in one
 * call. LogPick turns a screen point into a ray through the view's engine, then logs the ray, its
 * entry into the box found by RayHitsBox, and its crossing with the plane of the box's bottom.
 */
#include "commands/CMDTest.h"

#include <cmath>
#include <vector>

#include <spdlog/spdlog.h>

#include "bv/Polyline.h"
#include "commands/CommandView.h"
#include "view/GLEngine.h"
#include "view/Scene2.h"

namespace {

// Where the ray enters the box (slab method); false when it misses.
bool RayHitsBox(const Point& origin, const Point& dir, const BoundingBox& box, Point& hit)
{
    const Point lo = box.GetMin();
    const Point hi = box.GetMax();
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {dir.x, dir.y, dir.z};
    const double mins[3] = {lo.x, lo.y, lo.z};
    const double maxs[3] = {hi.x, hi.y, hi.z};
    // The part of the ray inside all slabs seen so far; each axis can only narrow it. From z 100
    // straight down onto a box from 0 to 10, the z slab gives 90 to 100, and the hit lies at z 10.
    double tNear = -INFINITY, tFar = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this slab would divide by zero: it misses when it starts outside the
        // slab, and otherwise the axis sets no limit.
        if (d[axis] == 0.0) {
            if (o[axis] < mins[axis] || o[axis] > maxs[axis])
                return false;
            continue;
        }
        double t1 = (mins[axis] - o[axis]) / d[axis];
        double t2 = (maxs[axis] - o[axis]) / d[axis];
        // A ray running towards smaller coordinates meets the upper face first.
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        // Either the slabs share no stretch of the ray, or the box lies wholly behind the origin.
        if (tNear > tFar || tFar < 0.0)
            return false;
    }
    // An origin inside the box has a negative entry, so the origin itself becomes the hit.
    const double t = tNear > 0.0 ? tNear : 0.0;
    hit = Point(origin.x + dir.x * t, origin.y + dir.y * t, origin.z + dir.z * t);
    return true;
}

}  // namespace

bool CCMDTest::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CPolylinef square;
    square.Add(0.0f, 0.0f, 10.0f);
    square.Add(100.0f, 0.0f, 10.0f);
    square.Add(100.0f, 100.0f, 10.0f);
    square.Add(0.0f, 100.0f, 10.0f);
    std::vector<CPolylinef> squares{square};
    // The same polyline moves up each time, so the squares end at heights 10, 30, 50 and 70.
    for (int i = 0; i < 3; ++i) {
        square.Translate(0.0f, 0.0f, 20.0f);
        squares.push_back(square);
    }
    scene2::object_table::Get().AddPolylines(squares, GLColor(1.0f, 0.0f, 0.0f, 1.0f));
    return true;
}

bool CCMDTest::LogPick(const Point& screen, int, bool end)
{
    CGLEngine* engine = GetCommandViewEngine();
    // The end call finishes the command and takes the callback off the engine; it is the only path
    // that returns true.
    if (end) {
        EndCommand();
        if (engine)
            engine->SetUICallback(nullptr);
        return true;
    }
    Point origin, dir;
    if (!engine || !engine->GetPickRay(screen, origin, dir))
        return false;
    spdlog::info("Pick {:.2f},{:.2f},{:.2f}  {:.2f},{:.2f},{:.2f}", origin.x, origin.y, origin.z, dir.x, dir.y,
                 dir.z);
    // The box is never filled, so neither test below has anything to meet yet.
    if (!box.IsValid())
        return false;
    Point hit;
    if (RayHitsBox(origin, dir, box, hit))
        spdlog::info("Box Z {:.2f}", hit.z);
    const double bottom = box.GetMin().z;
    // A level ray never crosses the plane and would divide by zero. A negative t, with the plane
    // behind the origin, is logged as well.
    if (dir.z != 0.0) {
        const double t = (bottom - origin.z) / dir.z;
        if (t != 0.0) {
            const Point p(origin.x + dir.x * t, origin.y + dir.y * t, bottom);
            spdlog::info("Plane Inter {:.2f},{:.2f},{:.2f}", p.x, p.y, p.z);
        }
    }
    return false;
}
