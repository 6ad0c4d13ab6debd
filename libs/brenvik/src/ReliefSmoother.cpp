/*
 * Smooths a height grid by letting each cell move like a damped mass, pulled towards its
 * neighbours and, if it has one, its initial height. LoadRelief fills the fine grid,
 * BuildCoarseGrid prepares the grid for the passes, Run moves it, Refine brings a coarse result
 * back to the fine grid, and StoreToRelief hands the heights to a relief. Velocity is held as the
 * difference between z and zPrev, so setting both to one value puts a cell at rest.
 */
#include "brenvik/ReliefSmoother.h"

#include <algorithm>
#include <memory>

#include "brenvik/ReliefModel.h"
#include "bv/ThreadPool.h"

namespace {

constexpr double kFreeWeight = 2.0;
constexpr double kNeighbourPull = 10.0;
// Must stay 1 + kDamping: a resting cell without force then keeps its height, as 1.99z - 0.99z =
// z. Otherwise heights would drift by themselves.
constexpr double kCarry = 1.99;
constexpr double kDamping = 0.99;
constexpr double kStep = 0.0004;

SMData FreeCell()
{
    SMData cell;
    cell.weight = kFreeWeight;
    return cell;
}

} // namespace

void ReliefSmoother::Resize(int width, int height)
{
    coarse.Resize(0, 0, SMData{});
    // Step 0 makes Refine refuse until a working grid has been built.
    step = 0;
    sameGrid = false;
    fine.Resize(width, height, FreeCell());
}

bool ReliefSmoother::LoadRelief(CGeometry* model)
{
    auto* relief = dynamic_cast<bvReliefModel*>(model);
    if (!relief)
        return false;
    const int W = relief->GetWidth(), H = relief->GetHeight();
    Resize(W, H);
    const auto grid = relief->GetGrid();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double h = grid->GetData(x, y);
            SetInitial(x, y, h);
            SetHeight(x, y, h);
        }
    return true;
}

// A higher level smooths more by weakening the pull back to the initial height: level 80 gives k =
// 0.8 and a pull of 2, level 99 a pull of 0.1. The clamp keeps that pull above zero.
void ReliefSmoother::SetLevel(int level) { k = std::max(1, std::min(99, level)) / 100.0; }

void ReliefSmoother::BuildCoarseGrid(int s)
{
    if (s < 1)
        return;
    step = s;
    // At step 1 the coarse grid would be a copy of the fine one, cell for cell;
    // the passes work on the fine grid itself instead, which halves the memory
    // of a large relief and gives the same heights.
    if (s == 1) {
        coarse.Resize(0, 0, SMData{});
        sameGrid = true;
        for (int j = 0; j < fine.GetHeight(); ++j)
            for (int i = 0; i < fine.GetWidth(); ++i) {
                SMData& c = fine.GetData(i, j);
                c.weight = kFreeWeight;
                c.zPrev = c.z;
            }
        return;
    }
    sameGrid = false;
    // Takes every s-th cell without averaging, and the size rounds down: 10 cells at step 3 give
    // 3, read from 0, 3 and 6. A step larger than the grid leaves no coarse cells, so Refine
    // fails.
    const int cw = fine.GetWidth() / s, ch = fine.GetHeight() / s;
    if (coarse.GetWidth() != cw || coarse.GetHeight() != ch)
        coarse.Resize(cw, ch, SMData{});
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
            const SMData& from = fine.GetData(i * s, j * s);
            SMData& to = coarse.GetData(i, j);
            to.weight = kFreeWeight;
            to.z = to.zPrev = from.z;
            to.zInitial = from.zInitial;
            to.hasInitial = from.hasInitial;
        }
}

// Rows are contiguous in the grid, so a row's cells and its neighbours' are
// reached through plain pointers; indices come from the grid's own size.
void ReliefSmoother::ForceRows(int first, int end)
{
    CZData<SMData>& work = Work();
    const int W = work.GetWidth(), H = work.GetHeight();
    const double pullBack = (1 - k) * kNeighbourPull;
    for (int y = first; y < end; ++y) {
        SMData* row = &work.GetData(0, y);
        const SMData* below = y > 0 ? &work.GetData(0, y - 1) : nullptr;
        const SMData* above = y < H - 1 ? &work.GetData(0, y + 1) : nullptr;
        for (int x = 0; x < W; ++x) {
            SMData& c = row[x];
            // A cell of weight 0 is held in place by both passes, yet its neighbours are still
            // pulled towards it.
            if (c.weight == 0)
                continue;
            double f = 0;
            if (x > 0)
                f += row[x - 1].z - c.z;
            if (below)
                f += below[x].z - c.z;
            if (x < W - 1)
                f += row[x + 1].z - c.z;
            if (above)
                f += above[x].z - c.z;
            f *= kNeighbourPull;
            if (c.hasInitial)
                f += (c.zInitial - c.z) * pullBack;
            // This pass writes only the force of its own rows and reads heights nobody is
            // changing, so row ranges can run in parallel.
            c.force = f;
        }
    }
}

void ReliefSmoother::MoveRows(int first, int end)
{
    CZData<SMData>& work = Work();
    const int W = work.GetWidth();
    for (int y = first; y < end; ++y) {
        SMData* row = &work.GetData(0, y);
        for (int x = 0; x < W; ++x) {
            SMData& c = row[x];
            if (c.weight == 0)
                continue;
            const double f = c.force * c.weight;
            // A resting cell at its initial height 0 with one neighbour 1 higher and the others
            // level has force 10; times weight 2 and kStep that moves it to 0.008.
            const double next = kCarry * c.z - kDamping * c.zPrev + f * kStep;
            c.zPrev = c.z;
            c.z = next;
        }
    }
}

int ReliefSmoother::Run(int count, const std::function<bool(int)>& callback)
{
    const CZData<SMData>& work = Work();
    const int H = work.GetHeight();
    if (work.GetWidth() == 0 || H == 0)
        return 0;
    // The force pass of every row has finished before any cell moves, since
    // each ParallelFor returns only when all its ranges are done.
    bv::ThreadPool pool;
    for (int i = 0; i < count; ++i) {
        // The callback is asked before each pass; refusing at i = 3 returns 3, with passes 0 to 2
        // kept in the working grid.
        if (callback && !callback(i))
            return i;
        pool.ParallelFor(H, [this](int a, int b) { ForceRows(a, b); });
        pool.ParallelFor(H, [this](int a, int b) { MoveRows(a, b); });
    }
    return count;
}

bool ReliefSmoother::Refine()
{
    if (step == 0)
        return false;
    // The passes already worked on the fine grid, so there is nothing to bring back.
    if (sameGrid)
        return true;
    const int Wc = coarse.GetWidth(), Hc = coarse.GetHeight();
    if (Wc == 0 || Hc == 0)
        return false;
    for (int y = 0; y < fine.GetHeight(); ++y)
        for (int x = 0; x < fine.GetWidth(); ++x) {
            // Fine cells past the last coarse sample take its height unchanged: with 10 cells at
            // step 3, x = 9 is clamped from coarse cell 3 to 2.
            const int cx = std::min(Wc - 1, x / step), cy = std::min(Hc - 1, y / step);
            const int ddx = cx < Wc - 1 ? 1 : 0, ddy = cy < Hc - 1 ? 1 : 0;
            const double za = coarse.GetData(cx, cy).z, zb = coarse.GetData(cx + ddx, cy).z;
            const double zc = coarse.GetData(cx, cy + ddy).z, zd = coarse.GetData(cx + ddx, cy + ddy).z;
            // Coarse samples sit at multiples of step, so at step 4 x = 6 lies halfway between
            // coarse cells 1 and 2.
            const double fx = double(x % step) / step, fy = double(y % step) / step;
            const double a = fy * zc + (1 - fy) * za, b = fy * zd + (1 - fy) * zb;
            SMData& cell = fine.GetData(x, y);
            cell.z = cell.zPrev = fx * b + (1 - fx) * a;
        }
    return true;
}

bool ReliefSmoother::StoreToRelief(CGeometry* model)
{
    auto* relief = dynamic_cast<bvReliefModel*>(model);
    if (!relief)
        return false;
    const int W = fine.GetWidth(), H = fine.GetHeight();
    if (relief->GetWidth() != W || relief->GetHeight() != H)
        return false;
    // Heights go into a copy that is swapped in whole, so readers of the relief's current grid
    // never see it half written.
    std::shared_ptr<ReliefGrid> copy = relief->CopyGrid();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            copy->SetData(x, y, static_cast<float>(fine.GetData(x, y).z));
    return relief->ReplaceGrid(std::move(copy));
}

void ReliefSmoother::ResetVelocity()
{
    CZData<SMData>& work = Work();
    for (int y = 0; y < work.GetHeight(); ++y)
        for (int x = 0; x < work.GetWidth(); ++x) {
            SMData& c = work.GetData(x, y);
            c.zPrev = c.z;
        }
}

// Sets the pull target without moving the cell. With a step above 1 the passes see it only after
// BuildCoarseGrid copies it over.
void ReliefSmoother::SetInitial(int x, int y, double h)
{
    SMData& c = fine.GetData(x, y);
    c.zInitial = h;
    c.hasInitial = true;
}

void ReliefSmoother::SetHeight(int x, int y, double h)
{
    SMData& c = fine.GetData(x, y);
    c.z = c.zPrev = h;
}
