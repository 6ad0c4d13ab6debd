// The relief as the machining library sees it: a height-map target and the
// cutter-location geometry of its cells.
#include "brenvik/ReliefModel.h"

#include <algorithm>
#include <limits>

#include "bv/Matrix.h"
#include "bv/progress.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"

std::shared_ptr<bv::cl_geometry> bvReliefModel::MakeCLGeometry(double toolSize, double, double lineTolerance,
                                                               std::shared_ptr<bv::progress> progress)
{
    if (!progress)
        progress = bv::progress::Create();
    const int W = GetWidth(), H = GetHeight();
    const long long cells = static_cast<long long>(W) * H;
    const int count = static_cast<int>(std::min<long long>(cells, std::numeric_limits<int>::max()));
    auto cl = bv::cl_geometry::Create(GetBoundingBox(CoordFrame(), false), count, lineTolerance, toolSize, false);
    // Large grids go in as one point per cell rather than two triangles.
    const bool asPoints = GetReliefCellsAsPoints() && std::min(W, H) >= GetReliefPointsMinCells();

    progress->CreateChildren(2);
    auto rows = progress->GetChild(0);
    auto build = progress->GetChild(1);
    rows->SetSteps(H);
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            if (asPoints) {
                // The geometry keeps the normal's z as a fraction of 1, so the
                // cell's area-weighted normal is made a unit vector first.
                Point normal;
                CalcNormal(i, j, normal);
                normal.Normalize();
                cl->AddPoint(GetPoint(i, j), normal, 0, false);
            } else if (i + 1 < W && j + 1 < H) {
                const Point p00 = GetPoint(i, j), p10 = GetPoint(i + 1, j);
                const Point p01 = GetPoint(i, j + 1), p11 = GetPoint(i + 1, j + 1);
                cl->AddTriangle(p00, p10, p01, 0);
                cl->AddTriangle(p11, p01, p10, 0);
            }
        }
        // A cancelled build is never handed on as a finished one.
        if (!rows->Step())
            return nullptr;
    }
    cl->Build(build);
    if (progress->IsCancelled())
        return nullptr;
    return cl;
}

std::shared_ptr<CAMGeometry> bvReliefModel::MakeCAMGeometry()
{
    auto target = std::make_shared<heightmap_geometry>(GetWidth(), GetHeight(), dx, dy, start);
    for (int j = 0; j < GetHeight(); ++j)
        for (int i = 0; i < GetWidth(); ++i)
            target->SetHeight(i, j, grid->GetData(i, j));
    return target;
}
