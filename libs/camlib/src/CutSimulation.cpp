/*
 * Keeps a grid of stock heights, lowers it as a milling tool moves, and hands the result out as
 * triangles, removed volumes or cell-by-cell callbacks. Init builds the grid and forgets the tool,
 * so SetTool must follow before Sweep or CutAt can cut. Both choose a shape by the tool's kind and
 * pass it to Apply, which raises the changed flag when the grid reports a cut. A successful mesh
 * call lowers the flag again.
 */
#include "camlib/CutSimulation.h"

#include <cmath>

#include "bv/dimension.h"

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr int kMaxHalvings = 3;
constexpr double kMinCellMM = 0.049;

bool IsFinite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

// Halves the cell count from 4096 a side, at most three times, until a cell is larger than the
// threshold, so the result lies between 512 and 4096. Count times cell size stays equal to the
// longer side. For 100 mm the cell goes 0.0244, 0.0488, 0.0977 and the answer is 1024.
int FitCutSimRaster(double dx, double dy, int unitCode, double& cellSize)
{
    int n = kMaxRasterSide;
    double cell = std::max(dx, dy) / n;
    const double threshold = unitCode == Dimension::kMM ? kMinCellMM : Dimension::MMToInch(kMinCellMM);
    for (int k = 0; k < kMaxHalvings && !(cell > threshold); ++k) {
        n /= 2;
        cell *= 2.0;
    }
    cellSize = cell;
    return n;
}

bool CutSimulation::Init(int nx, int ny, double cellSize, double topZ, double bottomZ, Point2d origin)
{
    // The old grid goes first, so the two never occupy memory together. If building the new one
    // throws, no grid is left, a state the other methods check for.
    grid.reset();
    noTool = true;
    top = topZ;
    bottom = bottomZ;
    grid = std::make_unique<CutSimGrid>(nx, ny, cellSize, topZ, bottomZ, origin);
    return true;
}

void CutSimulation::SetTool(const CutToolProfile& tool)
{
    profile = tool;
    noTool = false;
}

void CutSimulation::SetCell(int i, int j, int tag)
{
    if (grid)
        grid->SetCell(i, j, tag);
}

bool CutSimulation::Apply(const cut_tool_pixel& shape, int tag)
{
    if (!grid || !grid->Cut(shape, tag))
        return false;
    changed = true;
    return true;
}

bool CutSimulation::Sweep(const Point& from, const Point& to, int tag)
{
    if (noTool)
        return false;
    last = to;
    // A position that is not a number would spread into the heights.
    if (!IsFinite(from) || !IsFinite(to))
        return false;
    const CutToolProfile& p = profile;
    bool result;
    if (p.kind == CutToolProfile::kBall)
        result = Apply(ballmill_segment(from, to, p.radius), tag);
    else if (p.kind == CutToolProfile::kBull)
        result = Apply(bullmill_segment(from, to, p.radius, p.cornerRadius), tag);
    else
        result = Apply(endmill_segment(from, to, p.radius), tag);
    // The flank is a second shape over the same move. Its Apply stands left of the ||, so it runs
    // even when the cutting end has already cut.
    if (p.HasTaper())
        result = Apply(taper_segment(from, to, p.taperStartRadius, p.shankRadius, p.taperStartHeight, p.taperHeight),
                       tag) ||
                 result;
    return result;
}

bool CutSimulation::CutAt(const Point& at, int tag)
{
    if (noTool)
        return false;
    last = at;
    if (!IsFinite(at))
        return false;
    const CutToolProfile& p = profile;
    if (p.kind == CutToolProfile::kBall)
        return Apply(ballmill(at, p.radius), tag);
    if (p.kind == CutToolProfile::kBull)
        return Apply(bullmill_segment(at, at, p.radius, p.cornerRadius), tag);
    return Apply(endmill(at, p.radius), tag);
}

bool CutSimulation::Render(std::vector<tri>& out, bool force, bv::kill_flag_t* cancel)
{
    if (!grid || (!changed && !force))
        return false;
    try {
        if (!grid->Render(out, cancel))
            return false;
    } catch (...) {
        // The changed flag stays up here and after a refused render, so a later call tries again
        // without force.
        out.clear();
        return false;
    }
    changed = false;
    return true;
}

template <class Fill>
bool CutSimulation::MeshInto(std::vector<tri>& out, bool force, Fill&& fill)
{
    if (!grid || (!changed && !force))
        return false;
    try {
        out.clear();
        fill();
    } catch (...) {
        out.clear();
        return false;
    }
    changed = false;
    return true;
}

bool CutSimulation::GetTileMeshes(std::vector<tri>& out, double margin, bool force)
{
    return MeshInto(out, force, [&] {
        grid->UpdateTiles(margin, false);
        std::size_t total = 0;
        for (const auto& mesh : grid->GetTileMeshes())
            total += mesh->size();
        out.reserve(total);
        for (const auto& mesh : grid->GetTileMeshes())
            out.insert(out.end(), mesh->begin(), mesh->end());
    });
}

// Shares the grid's meshes by pointer instead of copying triangles, and runs whether or not
// anything changed. It too lowers the changed flag, so an unforced Render afterwards returns false
// until the next cut.
bool CutSimulation::GetTileMeshPointers(std::vector<std::shared_ptr<TileMesh>>& out, double margin)
{
    if (!grid)
        return false;
    try {
        grid->UpdateTiles(margin, false);
        out = grid->GetTileMeshes();
    } catch (...) {
        out.clear();
        return false;
    }
    changed = false;
    return true;
}

bool CutSimulation::RenderFull(std::vector<tri>& out, double margin, bool force)
{
    return MeshInto(out, force, [&] { grid->MeshRegion(out, margin, 0, 0, grid->GetWidth(), grid->GetHeight()); });
}

double CutSimulation::MemoryMB() const
{
    if (!grid)
        return 0.0;
    // Counts five bytes a cell: 1024 by 1024 cells give 5.0. Starting from a double keeps the
    // product of the sides from overflowing an int.
    return static_cast<double>(grid->GetWidth()) * 5.0 * grid->GetHeight() / 1048576.0;
}

void CutSimulation::ForEachCell(const std::function<void(int, int, double)>& callback) const
{
    if (!grid)
        return;
    for (int j = 0; j < grid->GetHeight(); ++j)
        for (int i = 0; i < grid->GetWidth(); ++i)
            callback(i, j, grid->HeightAt(i, j));
}

void CutSimulation::ForEachCellTagged(const std::function<void(unsigned, unsigned, double, int)>& callback) const
{
    if (!grid)
        return;
    for (int j = 0; j < grid->GetHeight(); ++j)
        for (int i = 0; i < grid->GetWidth(); ++i)
            callback(static_cast<unsigned>(i), static_cast<unsigned>(j), grid->HeightAt(i, j), grid->TagAt(i, j));
}

// The index into the result is the tag. Summed heights times the area of a cell give the volume:
// 500 at a cell size of 0.1 is 5. Without a grid each entry is 0.
std::vector<double> CutSimulation::GetRemovedVolumes() const
{
    std::vector<double> volumes(CutSimGrid::kMaxTag + 1, 0.0);
    if (!grid)
        return volumes;
    const double area = grid->GetCellSize() * grid->GetCellSize();
    for (int tag = 0; tag <= CutSimGrid::kMaxTag; ++tag)
        volumes[static_cast<std::size_t>(tag)] = grid->RemovedHeight(tag) * area;
    return volumes;
}
