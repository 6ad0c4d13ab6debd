#pragma once
// Fixtures and readers shared by the pencil and composite finishing tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/MachineRegion.h"
#include "camlib/Moves.h"
#include "camlib/Tool.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"
#include "recording_output.h"
#include "test_ops.h"

namespace pencil_test {

// A ball (corner radius half the diameter) or, with a smaller corner radius,
// a bull-nose, in millimetres.
inline std::shared_ptr<CTool> Cutter(double diameter, double cornerRadius)
{
    auto tool = MakeTestTool(4, diameter);
    tool->SetFluteLength(30.0);
    tool->SetOverallLength(60.0);
    tool->SetCornerRadius(cornerRadius);
    return tool;
}

inline std::shared_ptr<CTool> Ball(double diameter) { return Cutter(diameter, diameter / 2); }

// The cut of a toolpath: one polyline per chain, a chain starting at each
// XY rapid.
inline std::vector<CPolyline> Chains(const MoveList& moves)
{
    RecordingOutput out(false);
    std::vector<CPolyline> chains;
    for (const auto& move : moves) {
        const std::size_t before = out.calls.size(), points = out.linearPoints.size();
        move->Output(out);
        if (out.calls.size() > before && out.calls[before].rfind("RapidXY", 0) == 0)
            chains.emplace_back();
        if (chains.empty())
            continue;
        for (std::size_t i = points; i < out.linearPoints.size(); ++i)
            chains.back().Add(out.linearPoints[i]);
    }
    return chains;
}

// A box 10 x 10 x 8 on a 20 x 20 plate at z 0, machined in a box that
// reaches 4 beyond the plate and 3 below it: a corner runs round the foot of
// the box and the plate's edge is an outline.
struct BoxOnPlate {
    double R = 2.0;
    std::shared_ptr<bv::cl_geometry> model = cltest::MakeGrid(cltest::MakeBoxOnFloor(-5, -5, 5, 5, 0, 8), 4.0);
    BoundingBox box{{-14, -14, -3}, {14, 14, 10}};
    MachineRegion::Polylines region = cltest::SquareRegion(-14, -14, 14, 14);
    std::shared_ptr<bv::cl_net> net = std::make_shared<bv::cl_net>(0.02);
};

// XY distance from p to the square [-h, h] x [-h, h] (0 inside).
inline double DistanceToSquare(const Point& p, double h)
{
    const double dx = std::max(std::abs(p.x) - h, 0.0), dy = std::max(std::abs(p.y) - h, 0.0);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace pencil_test
