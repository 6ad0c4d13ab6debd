#pragma once
// Helpers of the linker tests: moves as the recording sink sees them, and the
// link context over a small model.

#include <memory>
#include <string>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/MachineRegion.h"
#include "camlib/Moves.h"
#include "camlib/OpPathContext.h"
#include "camlib/cl_geometry.h"
#include "mesh_test_support.h"
#include "recording_output.h"

namespace cltest {

inline std::vector<std::string> MoveTexts(const MoveList& moves)
{
    RecordingOutput out(false);
    for (const auto& m : moves)
        m->Output(out);
    return out.calls;
}

inline CPolyline Line(std::initializer_list<Point> points)
{
    CPolyline p;
    for (const Point& q : points)
        p.Add(q);
    return p;
}

// A square region from (x0, y0) to (x1, y1).
inline MachineRegion::Polylines SquareRegion(double x0, double y0, double x1, double y1)
{
    CPolylinef square(Pointf(x0, y0, 0), Pointf(x1, y0, 0), Pointf(x1, y1, 0), Pointf(x0, y1, 0));
    return MachineRegion::Polylines(std::vector<CPolylinef>{square});
}

// The context of a run over a model with a ball of radius 1.
struct LinkFixture {
    MachineRegion::Polylines region;
    OpPathContext context;

    LinkFixture(const std::vector<Tri>& model, const MachineRegion::Polylines& r, double topZ) : region(r)
    {
        context.geometry = MakeGrid(model, 2.0);
        context.region = &region;
        context.floorZ = -10.0;
        context.topZ = topZ;
        context.simplifyTolerance = 0.002;
        context.cutter = bv::cl_cutter(1, 1, 1, 4, 1, 0);
        context.refineTolerance = 0.01;
        context.sampleStep = 0.2;
    }
};

} // namespace cltest
