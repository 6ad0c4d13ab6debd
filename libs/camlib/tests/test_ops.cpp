/*
 * Gives tests cheap operations whose results are known in advance, along with the tools they
 * carry. Generate replaces the move list, then marks the operation calculated and finishes the
 * progress; a 3D generator that returns false cuts this short. Clone hands back a copy without
 * moves.
 */
#include "test_ops.h"

#include "camlib/MachineOpRegistry.h"

std::shared_ptr<CTool> MakeTestTool(int number, double diameter, int units)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(units);
    tool->SetToolNumber(number);
    tool->SetDiameter(diameter);
    tool->SetShaftDiameter(diameter);
    // Lengths scale with the diameter: tool 1 at 6.0 gets a flute of 18, an overall length of 48
    // and 10001 RPM.
    tool->SetFluteLength(diameter * 3.0);
    tool->SetOverallLength(diameter * 8.0);
    tool->SetRPM(10000 + number);
    return tool;
}

TestOp3D::TestOp3D() { tool = MakeTestTool(1, 6.0); }

std::shared_ptr<CMachineOp> TestOp3D::Clone() const
{
    // The copy points to the same tool object and carries over generateCount and the generator;
    // only its moves are dropped.
    auto copy = std::make_shared<TestOp3D>(*this);
    copy->ClearToolpath();
    return copy;
}

bool TestOp3D::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net,
                        const BoundingBox& box, const MachineRegion::Polylines& region, const Point& origin,
                        std::shared_ptr<bv::progress> progress)
{
    // Counted before the generator runs, so failed runs count too.
    ++generateCount;
    lastModel = model;
    lastNet = net;
    moves.clear();
    if (generator && !generator(*this, box, region, origin, *progress))
        return false;
    if (!generator)
        moves.push_back(std::make_shared<CPlungeMove>(box.min.z));
    MarkCalculated();
    progress->Finish();
    return true;
}

bool TestOp3D::SetRegion(const MachineRegion::Polylines& region)
{
    ownRegion = region;
    Invalidate();
    return true;
}

void TestOp3D::ClearRegion()
{
    ownRegion.Clear();
    Invalidate();
}

TestOp2D::TestOp2D() { tool = MakeTestTool(2, 3.0); }

std::shared_ptr<CMachineOp> TestOp2D::Clone() const
{
    auto copy = std::make_shared<TestOp2D>(*this);
    copy->ClearToolpath();
    return copy;
}

bool TestOp2D::Generate(const BoundingBox& box, const Point&, std::shared_ptr<bv::progress> progress)
{
    ++generateCount;
    moves.clear();
    // Plunges to the box top, where the 3D default goes to its bottom.
    moves.push_back(std::make_shared<CPlungeMove>(box.max.z));
    MarkCalculated();
    progress->Finish();
    return true;
}

void RegisterTestOps()
{
    RegisterMachineOp(TestOp3D::kTypeKey, [] { return std::shared_ptr<CMachineOp>(std::make_shared<TestOp3D>()); });
    RegisterMachineOp(TestOp2D::kTypeKey, [] { return std::shared_ptr<CMachineOp>(std::make_shared<TestOp2D>()); });
}
