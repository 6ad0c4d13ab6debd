/*
 * Builds what a cutting run needs: a cutter, an operation using it, and a solid to cut. The tool
 * from JobTool goes into MakeJob, which sets the steps particular to each kind first and then the
 * shared cutter and tolerance through the base pointer. BowlInBlock depends on neither and closes
 * a height field into a solid with walls and a floor.
 */
#include "gouge_jobs.h"

#include <cmath>

#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpWaterline.h"

namespace cltest {

const char* JobKindName(JobKind kind)
{
    switch (kind) {
    case JobKind::kParallel: return "parallel";
    case JobKind::kWaterline: return "waterline";
    case JobKind::kPencil: return "pencil";
    case JobKind::kFinish: return "finish";
    case JobKind::kRough: return "rough";
    }
    // Reached by a value outside the enumerators. Without a default label, a compiler that checks
    // enum switches can point out a kind left out above.
    return "?";
}

const char* JobCutterName(JobCutter cutter)
{
    switch (cutter) {
    case JobCutter::kBall: return "ball";
    case JobCutter::kFlat: return "flat";
    case JobCutter::kBullNose: return "bull-nose";
    }
    return "?";
}

std::shared_ptr<CTool> JobTool(JobCutter cutter, double diameter)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kMM);
    tool->SetToolNumber(1);
    tool->SetDiameter(diameter);
    tool->SetShaftDiameter(diameter);
    tool->SetFluteLength(30.0);
    tool->SetOverallLength(60.0);
    tool->SetRPM(10000);
    // For a diameter of 6 the ball gets a corner radius of 3, the bull-nose 1 and the flat cutter
    // 0.
    tool->SetCornerRadius(cutter == JobCutter::kBall ? diameter / 2 : cutter == JobCutter::kBullNose ? diameter / 6 : 0.0);
    return tool;
}

std::shared_ptr<CMachineOp> MakeJob(JobKind kind, const std::shared_ptr<CTool>& tool, double tolerance, double step)
{
    // Starts null and is dereferenced after the switch, so a new kind needs its own case here.
    std::shared_ptr<CMachineOp> op;
    switch (kind) {
    case JobKind::kParallel: {
        auto p = std::make_shared<bvOpParallelFinish>();
        p->SetStepover(Dimension::FromMM(step));
        op = p;
        break;
    }
    case JobKind::kWaterline: {
        auto w = std::make_shared<bvOpWaterline>();
        w->SetStepdown(Dimension::FromMM(step));
        op = w;
        break;
    }
    // Pencil has no step to set, so `step` has no effect on it.
    case JobKind::kPencil:
        op = std::make_shared<bvOpPencil>();
        break;
    case JobKind::kFinish: {
        auto f = std::make_shared<bvOpFinish>();
        f->SetStepover(Dimension::FromMM(step));
        f->SetStepdown(Dimension::FromMM(step));
        op = f;
        break;
    }
    case JobKind::kRough: {
        auto r = std::make_shared<bvOpRough>();
        // Roughing takes its step-over from the cutter, 2.4 mm for a diameter of 6, and `step`
        // sets the step-down alone.
        r->SetStepover(Dimension::FromMM(tool->GetDiameter() * 0.4));
        r->SetStepdown(Dimension::FromMM(step));
        r->SetStockToLeave(Dimension::FromMM(0.0));
        op = r;
        break;
    }
    }
    op->SetTool(tool);
    op->SetTolerance(Dimension::FromMM(tolerance));
    return op;
}

KitFixture BowlInBlock()
{
    constexpr double kHalf = 20.0, kTop = -1.0, kBottom = -16.0, kRadius = 12.0, kCell = 0.8;
    constexpr double kCentreX = 3.95, kCentreY = 1.35;
    // The lower half of a sphere centred at the level of the top: its deepest point is -1 - 12 =
    // -13, 3 above the floor. The bowl reaches x 15.95 and y 13.35 at most, so the field's border
    // stays flat at kTop, where the walls end.
    const auto height = [&](double x, double y) {
        const double r2 = (x - kCentreX) * (x - kCentreX) + (y - kCentreY) * (y - kCentreY);
        return r2 < kRadius * kRadius ? kTop - std::sqrt(kRadius * kRadius - r2) : kTop;
    };
    // 50 cells of 0.8 span the full width of 40, so the count, kCell and kHalf must change
    // together.
    KitFixture f{"bowl in a block", MakeHeightField(-kHalf, -kHalf, kCell, 50, height),
                 BoundingBox(Point(-kHalf, -kHalf, kBottom), Point(kHalf, kHalf, 0.0))};
    // The rim of the height field lies on the flat top: plain walls and a
    // floor close the block.
    const Point corner[4] = {{-kHalf, -kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {-kHalf, kHalf, 0}};
    // The corners run counter-clockwise seen from above, which makes both triangles of each wall
    // face outwards; the modulo joins the last corner to the first.
    for (int k = 0; k < 4; ++k) {
        const Point& a = corner[k];
        const Point& b = corner[(k + 1) % 4];
        f.triangles.push_back({Point(a.x, a.y, kBottom), Point(b.x, b.y, kBottom), Point(b.x, b.y, kTop)});
        f.triangles.push_back({Point(a.x, a.y, kBottom), Point(b.x, b.y, kTop), Point(a.x, a.y, kTop)});
    }
    f.triangles.push_back({Point(-kHalf, -kHalf, kBottom), Point(kHalf, kHalf, kBottom), Point(kHalf, -kHalf, kBottom)});
    f.triangles.push_back({Point(-kHalf, -kHalf, kBottom), Point(-kHalf, kHalf, kBottom), Point(kHalf, kHalf, kBottom)});
    return f;
}

} // namespace cltest
