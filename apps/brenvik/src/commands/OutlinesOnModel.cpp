/*
 * Finds enabled contour and pocket operations whose picked points no longer touch the polygon
 * model, and turns them off under a single warning. OperationsOffTheModel walks the job's setups
 * and asks a SurfaceGrid about the points of each outline. The grid copies the model's triangles
 * once and files them by XY cell, so a point is measured in 3D against the few triangles of its
 * own cell. TurnOffOperationsOffTheModel then disables what that search returned.
 */
#include "commands/OutlinesOnModel.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"
#include "camlib/CamSetup.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineOp.h"
#include "camlib/OpContour.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "camlib/Translate.h"

namespace {

struct Triangle {
    Point a, b, c;
};

// Closest point of the triangle to p (Ericson, Real-Time Collision Detection 5.1.5).
Point ClosestOnTriangle(const Point& p, const Triangle& t)
{
    const Point ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    // The dot products of edges ab and ac with the vectors from a, b and c to p. Their signs tell
    // which region p falls in: a corner, an edge or the inside, tried in turn below with the first
    // match returned.
    const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return t.a;
    const Point bp = p - t.b;
    const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return t.b;
    // vc, vb and va are the unscaled weights of corners c, b and a; one at or below zero puts p
    // beyond the edge opposite that corner.
    const double vc = d1 * d4 - d3 * d2;
    // For a (0,0,0), b (4,0,0), c (0,4,0) and p (1,-2,0), d1 is 4, d3 is -12 and vc is -128, so
    // the answer lies 4/16 along ab, at (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return t.a + ab * (d1 / (d1 - d3));
    const Point cp = p - t.c;
    const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return t.c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return t.a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double sum = va + vb + vc;
    // Written as a negated comparison so that a sum that is not a number ends here too, instead of
    // spoiling the division.
    if (!(std::fabs(sum) > 0))
        return t.a;  // a triangle of no area: its corner is near enough
    return t.a + ab * (vb / sum) + ac * (vc / sum);
}

// The model's triangles filed by XY cell, so each point meets only its neighbours.
class SurfaceGrid {
public:
    explicit SurfaceGrid(const CPolygonModel2& model)
    {
        BoundingBox box;
        for (const auto& object : model.GetObjects())
            for (const CFace2& f : object->Triangles()) {
                triangles.push_back({Point(f.v[0]), Point(f.v[1]), Point(f.v[2])});
                for (const Point& p : {triangles.back().a, triangles.back().b, triangles.back().c})
                    box.Extend(p);
            }
        // Picked points are model vertices in floats, turned with the part in doubles.
        slack = box.IsValid() ? std::max(0.005, 1e-5 * (box.max - box.min).Length()) : 0.005;
        origin = box.min;
        const double extent = std::max({box.max.x - box.min.x, box.max.y - box.min.y, 1e-6});
        // At most about 128 cells span the longer XY side, and a cell is at least four slacks wide
        // so the padding below adds few extra cells. An extent of 256 gives cells of 2.
        cell = std::max(extent / 128.0, 4 * slack);
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const Triangle& t = triangles[i];
            // Each triangle is filed with its box widened by slack, which lets OnSurface look in
            // one cell only. With cells of 2 and a slack of 0.005, a triangle ending 1.998 from
            // the origin is filed in cell 1 as well, since 2.003 falls there.
            const long x0 = Cell(std::min({t.a.x, t.b.x, t.c.x}) - slack, origin.x);
            const long x1 = Cell(std::max({t.a.x, t.b.x, t.c.x}) + slack, origin.x);
            const long y0 = Cell(std::min({t.a.y, t.b.y, t.c.y}) - slack, origin.y);
            const long y1 = Cell(std::max({t.a.y, t.b.y, t.c.y}) + slack, origin.y);
            for (long x = x0; x <= x1; ++x)
                for (long y = y0; y <= y1; ++y)
                    cells[Key(x, y)].push_back(i);
        }
    }

    // Height plays no part in choosing the cell but does count in the distance, so a point
    // hovering over the part is off the surface.
    bool OnSurface(const Point& p) const
    {
        const auto found = cells.find(Key(Cell(p.x, origin.x), Cell(p.y, origin.y)));
        if (found == cells.end())
            return false;
        for (std::size_t i : found->second)
            if ((ClosestOnTriangle(p, triangles[i]) - p).Length() <= slack)
                return true;
        return false;
    }

private:
    // Floor, not truncation, keeps the padded strip just below the origin in cell -1 apart from
    // cell 0.
    long Cell(double v, double from) const { return static_cast<long>(std::floor((v - from) / cell)); }
    // The mask keeps a negative y inside the lower 32 bits; unmasked, its sign bits would flip
    // those of x.
    static long long Key(long x, long y) { return (static_cast<long long>(x) << 32) ^ (y & 0xffffffffLL); }

    // Greatest distance still counted as touching: 1e-5 of the model's diagonal but at least
    // 0.005, so a diagonal of 2000 gives 0.02.
    double slack = 0.005;
    Point origin;
    double cell = 1;
    std::vector<Triangle> triangles;
    std::unordered_map<long long, std::vector<std::size_t>> cells;
};

}  // namespace

std::vector<std::shared_ptr<CMachineOp>> OperationsOffTheModel(const CJob& job, const CGeometry& model)
{
    std::vector<std::shared_ptr<CMachineOp>> off;
    const auto* polygons = dynamic_cast<const CPolygonModel2*>(&model);
    if (!polygons || polygons->IsEmpty())
        return off;
    // Built for the first operation that needs it, so a job without picked outlines never pays for
    // filing the triangles.
    std::unique_ptr<SurfaceGrid> grid;
    std::set<const CMachineOp*> seen;
    for (const auto& setup : job.GetSetups())
        for (const auto& op : setup->GetOps()) {
            // Contours and pockets cut along what was picked; facing and edge
            // preparation follow the stock.
            const bool picks = dynamic_cast<bvOpContour*>(op.get()) || dynamic_cast<bvOpPocket*>(op.get());
            auto* flat = picks ? dynamic_cast<CMachineOp2D*>(op.get()) : nullptr;
            // An operation found in several setups is tested and listed once; one without contours
            // has no points that could be off.
            if (!flat || !op->IsEnabled() || !seen.insert(op.get()).second || flat->GetContours().empty())
                continue;
            if (!grid)
                grid = std::make_unique<SurfaceGrid>(*polygons);
            // A single stray point condemns the operation. After it the loops run on, but the
            // short circuit skips the surface search.
            bool on = true;
            for (const OpContour& contour : flat->GetContours())
                for (const Pointf& p : contour.path.points)
                    on = on && grid->OnSurface(Point(p));
            if (!on)
                off.push_back(op);
        }
    return off;
}

bool TurnOffOperationsOffTheModel(CJob& job, const CGeometry& model)
{
    const std::vector<std::shared_ptr<CMachineOp>> off = OperationsOffTheModel(job, model);
    if (off.empty())
        return false;
    std::wstring lines;
    // Every operation is off before the warning appears, and the one message lists them all, one
    // description to a line.
    for (const auto& op : off) {
        op->SetEnabled(false);
        lines += L"\n" + op->GetDescription();
    }
    GetPlatform()->Warning(
        bv::Translate("The picked outlines of these toolpaths no longer lie on the part; they are turned off:") +
        lines);
    return true;
}
