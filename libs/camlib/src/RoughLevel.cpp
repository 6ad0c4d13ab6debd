// One level of z-level roughing: where the cutter can reach the level, the
// pockets that area makes with the machining region, their passes, and each
// pass's entry, cut and retract.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/areamodel.h"
#include "bv/progress.h"
#include "camlib/OffsetPocket.h"
#include "camlib/ParallelPocket.h"
#include "camlib/PathProjection.h"
#include "camlib/PathRefinement.h"
#include "camlib/PocketSort.h"
#include "camlib/RampEntry.h"
#include "camlib/RoughOutline.h"
#include "camlib/Tool.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpRough.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "RoughLevelPlan.h"

namespace {

constexpr double kTwoPi = 6.28318;
constexpr int kHelixProbes = 100;
// Each point beside a wall is two probes: a cancel is looked at every so many.
constexpr int kPointsPerCancelPoll = 1024;
// How far the outline may pass nearer the material than the points it is
// traced through, or than the edge where a probe moved it.
constexpr double kOutlineSlackMM = 2e-4;

std::vector<CPolyline> InDoubles(const std::vector<CPolylinef>& list)
{
    return std::vector<CPolyline>(list.begin(), list.end());
}

// The height at which the cutter, its axis at (x, y), first touches the part
// when lowered from z.
double DropHeight(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, double x, double y, double z)
{
    ProjectedPoint probe{Point(x, y, z)};
    target.DropCutter(probe, cutter, 0);
    return probe.p.z;
}

// The XY distance from p to the nearest wall, each wall taken as a closed loop.
double WallDistanceXY(const std::vector<CPolyline>& walls, const Point& p)
{
    double nearest = HUGE_VAL;
    for (const CPolyline& wall : walls) {
        const int n = wall.Size();
        for (int i = 0; i < n; ++i)
            nearest = std::min(nearest, PointSegmentDistanceXY(wall.At(i), wall.At((i + 1) % n), p));
    }
    return nearest;
}

bool AtTop(double z, double top, double tolerance) { return std::abs(z - top) < tolerance; }

// Passes are simplified at half the tolerance: the other half is the outline's,
// whose chords between the net's fibres may reach that far into the stock to leave.
double PassTolerance(double tolerance) { return tolerance / 2.0; }

}  // namespace

double bvOpRough::SliceZ(double z, double bandHeight) const
{
    // Conformal passes rise up to the level above, so the free area is where the
    // cutter reaches the top of the band.
    return conformal ? z + bandHeight : z;
}

bool bvOpRough::PlanLevel(const bv::cl_net& levelNet, double bandHeight, double tolerance,
                          const std::shared_ptr<bv::progress>& progress, RoughLevelPlan& plan) const
{
    // Restarting the progress forgets a cancel: one that came before the
    // level is looked at first.
    if (progress->IsCancelled())
        return false;
    progress->Reset();
    const double sliceZ = SliceZ(plan.z, bandHeight);
    area_model& area = plan.area;
    area.Invert();
    std::vector<CPolyline> islands, contours;
    area.GetPolylines(islands, contours);
    area = area_model();
    // The outline is simplified only where its chords stay off the material,
    // and the passes along it at half the tolerance. The net's spacing keeps a
    // chord between neighbouring fibres within the other half of the edge it
    // cuts across; longer pieces are probed at that length.
    OutlineProbes probes;
    probes.target = geometry.get();
    probes.cutter = &levelNet.cutter;
    probes.startZ = levelNet.startZ;
    probes.z = sliceZ;
    probes.step = levelNet.cutter.RadiusAtHeight(tolerance - PassTolerance(tolerance));
    probes.exact = kOutlineSlackMM;
    probes.reach = levelNet.spacing + 2.0 * tolerance;
    for (std::vector<CPolyline>* outlines : {&contours, &islands}) {
        for (CPolyline& outline : *outlines) {
            SimplifyFreeOutline(outline, tolerance, kOutlineSlackMM);
            ClearOutline(outline, probes);
        }
    }

    progress->CreateChildren(5);
    const pocket_sort::pocket_list levelTree =
        pocket_sort::BuildPocketTree(std::move(contours), std::move(islands), progress->GetChild(0));
    if (progress->IsCancelled())
        return false;
    const pocket_sort::pocket_list regionTree = pocket_sort::BuildPocketTree(
        InDoubles(runRegion.boundaries), InDoubles(runRegion.islands), progress->GetChild(1));
    if (progress->IsCancelled())
        return false;
    pocket_sort::pocket_list pockets;
    pocket_sort::IntersectPocketTrees(regionTree, levelTree, pockets, progress->GetChild(2));
    if (progress->IsCancelled())
        return false;

    const std::shared_ptr<bv::progress> cutting = progress->GetChild(3);
    cutting->CreateChildren(static_cast<int>(pockets.size()));
    int passCount = 0;
    for (std::size_t i = 0; i < pockets.size(); ++i) {
        if (progress->IsCancelled())
            return false;
        RoughPocketPlan& pocket = plan.pockets.emplace_back();
        PlanPocket(*pockets[i], tolerance, cutting->GetChild(static_cast<int>(i)), pocket);
        pocket.firstPass = passCount;
        pocket.moves.resize(pocket.passes.size());
        pocket.fitted.assign(pocket.passes.size(), 0);
        passCount += static_cast<int>(pocket.passes.size());
        cutting->GetChild(static_cast<int>(i))->Finish();
    }
    // A pocket cut short by a cancel holds no passes: the plan is not whole.
    if (progress->IsCancelled())
        return false;
    // One child per pass: a pass sees a cancel inside its own long steps.
    plan.fitting = progress->GetChild(4);
    plan.fitting->SetSteps(passCount);
    if (passCount > 0)
        plan.fitting->CreateChildren(passCount);
    return true;
}

void bvOpRough::PlanPocket(const pocket_sort::pocket_node& pocket, double tolerance,
                           const std::shared_ptr<bv::progress>& progress, RoughPocketPlan& plan) const
{
    if (pocket.outline.Empty())
        return;
    std::vector<CPolyline>& walls = plan.walls;
    walls.push_back(pocket.outline);
    walls.back().Simplify(1e-8);
    for (const CPolyline& island : pocket.islands) {
        if (island.Empty())
            continue;
        walls.push_back(island);
        walls.back().Simplify(1e-8);
    }

    if (!contourPath) {
        ParallelPocketData data;
        data.AddOuter(walls.front());
        for (std::size_t i = 1; i < walls.size(); ++i)
            data.AddIsland(walls[i]);
        ParallelPocket(data, stepover.GetMM(), true, nullptr, true, progress.get());
        plan.passes = std::move(data.paths);
    } else {
        OffsetPocket rings(std::vector<CPolyline2d>(walls.begin(), walls.end()));
        rings.firstOffset = 0.0;
        rings.stepover = stepover.GetMM();
        rings.tolerance = tolerance;
        rings.progress = progress;
        if (!rings.Run())
            return;
        for (const RingChain& chain : rings.paths) {
            CPolyline pass;
            for (const CPolyline2d& loop : chain)
                pass.Append(CPolyline(loop));
            plan.passes.push_back(std::move(pass));
        }
    }
}

void bvOpRough::FitPass(RoughLevelPlan& level, RoughPocketPlan& pocket, std::size_t k, double bandHeight,
                        double approach, double tolerance, const bv::cl_cutter& levelCutter) const
{
    CPolyline& pass = pocket.passes[k];
    const std::shared_ptr<bv::progress> done = level.fitting->GetChild(pocket.firstPass + static_cast<int>(k));
    if (!pass.Empty()) {
        if (!AdjustPass(pass, level.z, bandHeight, tolerance, levelCutter, done))
            return;
        EmitPass(pass, pocket.walls, level.z, bandHeight, approach, tolerance, levelCutter, pocket.moves[k]);
    }
    pocket.fitted[k] = 1;
    done->Finish();
}

bool bvOpRough::AdjustPass(CPolyline& pass, double z, double bandHeight, double tolerance,
                           const bv::cl_cutter& levelCutter, const std::shared_ptr<bv::progress>& progress) const
{
    // One pass may zig-zag over a whole level, so each step below sees a
    // cancel. Each restarts the progress it is given, which forgets a cancel
    // made just before: the steps get a child of `progress`, and only
    // `progress` itself decides whether to go on.
    const std::shared_ptr<bv::progress> step = progress->AddChild();
    const auto cancelled = [&] { return progress->IsCancelled(); };
    pass.SetZ(z);
    if (cancelled())
        return false;
    if (!conformal) {
        pass.Simplify(PassTolerance(tolerance), step);
        return !cancelled();
    }
    ProjectPolyline(geometry.get(), pass, levelCutter, z, netSpacing, step);
    if (cancelled() || !RefineProjectedPass(pass, z, tolerance, levelCutter, step) || cancelled())
        return false;
    const double top = z + bandHeight;
    for (Point& p : pass)
        p.z = std::min(std::max(p.z, z), top);

    // Beside a wall that rises above the band the pass would dip into a slot
    // the next level cuts anyway; it stays at the top of the band there.
    const double side = GetRoughSpacingFactor() * tolerance;
    for (int k = 2; k < pass.Size(); ++k) {
        if (k % kPointsPerCancelPoll == 0 && cancelled())
            return false;
        const Point& a = pass.At(k - 2);
        Point& b = pass.At(k - 1);
        const Point& c = pass.At(k);
        if (AtTop(b.z, top, tolerance))
            continue;
        Point ab = b - a, bc = c - b;
        if (!ab.Normalize() || !bc.Normalize())
            continue;
        Point t = ab + bc;
        if (!t.Normalize())
            continue;
        const double nx = t.y * side, ny = -t.x * side;
        if (DropHeight(*geometry, levelCutter, b.x + nx, b.y + ny, b.z) > top ||
            DropHeight(*geometry, levelCutter, b.x - nx, b.y - ny, b.z) > top)
            b.z = top;
    }
    if (cancelled())
        return false;
    pass.Simplify(PassTolerance(tolerance), step);
    if (cancelled())
        return false;

    LiftLoneDips(pass, top, tolerance);
    return true;
}

void bvOpRough::LiftLoneDips(CPolyline& pass, double top, double tolerance)
{
    // A lone narrow dip far below the band's top is not worth the descent.
    const double deepest = GetRoughMaxDipFactor() * tolerance;
    for (int k = 2; k < pass.Size(); ++k) {
        const Point& a = pass.At(k - 2);
        Point& b = pass.At(k - 1);
        const Point& c = pass.At(k);
        if (AtTop(b.z, top, tolerance) || std::abs(a.z - top) > tolerance || std::abs(c.z - top) > tolerance)
            continue;
        if (a.z - b.z > deepest)
            b.z = a.z;
    }
}

bool bvOpRough::RefineProjectedPass(CPolyline& pass, double z, double tolerance, const bv::cl_cutter& levelCutter,
                                    const std::shared_ptr<bv::progress>& progress) const
{
    // Samples a net spacing apart straddle the edges of the part: the straight
    // move between one beside an edge and one on top would cut through it.
    std::vector<ProjectedPoint> points;
    points.reserve(pass.points.size());
    for (const Point& p : pass)
        points.emplace_back(p);
    if (!RefineFibre(geometry.get(), points, tolerance / GetSampleDivisor(), levelCutter, z, tolerance, tolerance,
                     progress))
        return false;
    pass.Clear();
    for (const ProjectedPoint& p : points)
        pass.Add(Point(p.p));
    return true;
}

double bvOpRough::EntryWidth() const { return std::max(tool->GetDiameterMM(), tool->GetShaftDiameterMM()); }

bool bvOpRough::HelixFits(const Point& centre, const std::vector<CPolyline>& walls, double tolerance,
                          const bv::cl_cutter& levelCutter) const
{
    const double D = EntryWidth();
    const double d = 0.9 * D;
    for (int k = 0; k < kHelixProbes; ++k) {
        const double angle = k * kTwoPi / kHelixProbes;
        const double x = centre.x + d / 2 * std::cos(angle), y = centre.y + d / 2 * std::sin(angle);
        if (DropHeight(*geometry, levelCutter, x, y, centre.z) > centre.z + tolerance)
            return false;
    }
    return WallDistanceXY(walls, centre) >= (d + D) / 2;
}

void bvOpRough::EmitPass(const CPolyline& pass, const std::vector<CPolyline>& walls, double z, double bandHeight,
                         double approach, double tolerance, const bv::cl_cutter& levelCutter, MoveList& out) const
{
    const Point& first = pass.First();
    out.push_back(std::make_shared<CXYRapidMove>(Pointf(first)));
    double entryTop = z + bandHeight;
    if (approach > 0.0) {
        const Pointf above(Point(first.x, first.y, z + approach));
        out.push_back(MakeMultiLinearMove(above));
        entryTop = above.z;
    }

    if (!enableRamping) {
        out.push_back(std::make_shared<CPlungeMove>(first.z));
    } else {
        // A helix too small to have a defined turn comes back empty and counts
        // as one that does not fit.
        CPolyline entry;
        if (HelixFits(first, walls, tolerance, levelCutter))
            MakeHelix(entry, first, entryTop, 0.9 * EntryWidth(), entryAngle, millType == 0);
        if (entry.Empty()) {
            RampEntry ramp(pass);
            ramp.angle = entryAngle;
            ramp.backAndForth = true;
            ramp.Compute(entryTop, first.z);
            entry = std::move(ramp.ramp);
        }
        if (entry.Empty()) {
            out.push_back(std::make_shared<CPlungeMove>(first.z));
        } else {
            out.push_back(std::make_shared<CSetFeedrate>(plungerate.GetMM()));
            out.push_back(MakeMultiLinearMove(entry));
            out.push_back(std::make_shared<CSetFeedrate>(feedrate.GetMM()));
        }
    }
    out.push_back(MakeMultiLinearMove(pass));
    out.push_back(std::make_shared<CRetractMove>());
}
