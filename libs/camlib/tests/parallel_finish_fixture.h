#pragma once
// A parallel finishing operation set up over a small model, ready to generate.

#include <memory>
#include <vector>

#include "bv/progress.h"
#include "camlib/MachineRegion.h"
#include "camlib/Tool.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/cl_geometry.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"
#include "test_ops.h"

namespace cltest {

inline std::shared_ptr<CTool> MakeBallTool(double diameter)
{
    auto tool = MakeTestTool(3, diameter);
    tool->SetCornerRadius(diameter / 2);
    return tool;
}

// A plate at height z over (-20, -20)..(40, 40).
inline std::vector<Tri> MakePlate(double z)
{
    const Point a(-20, -20, z), b(40, -20, z), c(40, 40, z), d(-20, 40, z);
    return {{a, b, c}, {a, c, d}};
}

struct FinishFixture {
    std::shared_ptr<bv::cl_geometry> model;
    MachineRegion::Polylines region;
    BoundingBox box;
    Point origin{0, 0, 0};

    FinishFixture(const std::vector<Tri>& tris, const MachineRegion::Polylines& r, const BoundingBox& b)
        : model(MakeGrid(tris, 2.0)), region(r), box(b)
    {
    }

    bool Generate(bvOpParallelFinish& op, std::shared_ptr<bv::progress> progress = bv::progress::Create())
    {
        return op.Generate(model, nullptr, box, region, origin, progress);
    }
};

// The finishing operation in millimetres with a ball of the given diameter.
inline std::shared_ptr<bvOpParallelFinish> MakeFinish(double diameter, double stepover, double tolerance,
                                                       int direction = 0)
{
    auto op = std::make_shared<bvOpParallelFinish>();
    op->SetTool(MakeBallTool(diameter));
    op->SetStepover(Dimension::FromMM(stepover));
    op->SetTolerance(Dimension::FromMM(tolerance));
    op->SetDirection(direction);
    return op;
}

} // namespace cltest
