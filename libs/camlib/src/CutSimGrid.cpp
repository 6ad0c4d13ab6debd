/*
 * Carves a height raster with tool shapes and turns the result into triangles. The constructor
 * fills the cells with the top height and marks all tiles dirty. Cut and SetCell then lower cells,
 * credit the drop to a tag and mark the tile touched, so that UpdateTiles can remesh just those.
 * Render meshes the whole raster in one go and takes no notice of the marks.
 */
#include "camlib/CutSimGrid.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "bv/Exception.h"
#include "bv/platform/memory_info.h"
#include "camlib/CutToolShapes.h"
#include "camlib/ReduceMesh.h"

namespace {

constexpr double kBytesPerCell = 5.0;  // a float height and a state byte

// Refuses up front a raster the machine cannot hold: on Linux a failing
// allocation usually does not throw but brings the process down later.
void CheckMemory(int nx, int ny)
{
    // The product starts from a double, so large rasters do not overflow int: 20000 x 20000 cells
    // give 2e9 bytes, about 1907 MB. An available figure of zero skips the check.
    const double bytes = kBytesPerCell * std::max(nx, 0) * std::max(ny, 0);
    const double available = static_cast<double>(bv::GetAvailableMemoryBytes());
    if (available > 0.0 && bytes > available)
        throw bv::Exception(fmt::format("Cut simulation: a raster of {} x {} cells needs {:.0f} MB, more than the "
                                        "{:.0f} MB available",
                                        nx, ny, bytes / 1048576.0, available / 1048576.0));
}

// Rounds up, so a partly filled last tile counts: kTileSize cells need one tile, one cell more
// needs two, and none needs none.
int TilesFor(int cells) { return (std::max(cells, 0) + CutSimGrid::kTileSize - 1) / CutSimGrid::kTileSize; }

} // namespace

CutSimGrid::CutSimGrid(int nx, int ny, double cell, double top, double bottomZ, Point2d originXY)
    : width(std::max(nx, 0)), height(std::max(ny, 0)), cellSize(cell), origin(originXY), bottom(bottomZ),
      tilesAcross(TilesFor(nx)), tilesDown(TilesFor(ny))
{
    // Must come before Init and Resize, which size the rasters.
    CheckMemory(width, height);
    heights.Init(origin.x, origin.y, width, height, cellSize, pixel_t{static_cast<float>(top)});
    state.Resize(width, height, 0);
    const int tiles = GetTileCount();
    dirty = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(tiles));
    for (int k = 0; k < tiles; ++k)
        dirty[k].store(true);
    tileMeshes.reserve(static_cast<std::size_t>(tiles));
}

int CutSimGrid::TileOf(int i, int j) const
{
    const int tx = std::clamp(i / kTileSize, 0, tilesAcross - 1);
    const int ty = std::clamp(j / kTileSize, 0, tilesDown - 1);
    return ty * tilesAcross + tx;
}

void CutSimGrid::RecordTag(int i, int j, int tag, double oldHeight, double newHeight)
{
    // With a tag outside 0 to kMaxTag the cell is still lowered by the caller, but its state byte
    // and the totals stay as they were.
    if (tag < 0 || tag > kMaxTag)
        return;
    // Shifted by one so that 0 is left for cells no tag has reached: tag 2 is stored as 3. The
    // total is a sum of height drops, not multiplied by the cell's area.
    state.Row(j)[i] = static_cast<unsigned char>(tag + 1);
    removed[static_cast<std::size_t>(tag + 1)] += std::max(0.0, oldHeight - newHeight);
}

void CutSimGrid::SetCell(int i, int j, int tag)
{
    pixel_t* cell = heights.GetCell(i, j);
    if (!cell)
        return;
    const double old = cell->height;
    cell->height = static_cast<float>(bottom);
    RecordTag(i, j, tag, old, cell->height);
    MarkTile(i, j);
}

bool CutSimGrid::Cut(const cut_tool_pixel& shape, int tag)
{
    if (width <= 0 || height <= 0)
        return false;
    double xmin, ymin, xmax, ymax;
    shape.Bounds(xmin, ymin, xmax, ymax);
    int i0, j0, i1, j1;
    heights.WorldToCell(xmin, ymin, i0, j0);
    heights.WorldToCell(xmax, ymax, i1, j1);
    // A shape wholly beside the raster collapses onto a border row or column here; shape.Cut then
    // decides cell by cell whether anything is touched.
    i0 = std::clamp(i0, 0, width - 1);
    i1 = std::clamp(i1, 0, width - 1);
    j0 = std::clamp(j0, 0, height - 1);
    j1 = std::clamp(j1, 0, height - 1);

    bool any = false;
    int lastTile = -1;
    const int firstColumn = TileOf(i0, 0);
    for (int j = j0; j <= j1; ++j) {
        pixel_t* row = heights.Row(j);
        const double y = origin.y + j * cellSize;
        // The tile follows the columns without a division per cell.
        int tile = TileOf(i0, j);
        int tileEnd = (firstColumn + 1) * kTileSize;
        for (int i = i0; i <= i1; ++i) {
            if (i >= tileEnd && tileEnd < tilesAcross * kTileSize) {
                ++tile;
                tileEnd += kTileSize;
            }
            Point p(origin.x + i * cellSize, y, row[i].height);
            if (!shape.Cut(p))
                continue;
            any = true;
            const double old = row[i].height;
            row[i].height = static_cast<float>(p.z);
            // The height is read back after the store, so the total counts the drop in single
            // precision as the raster holds it.
            RecordTag(i, j, tag, old, row[i].height);
            // Successive cells mostly share a tile: one store per run of them.
            if (tile != lastTile) {
                dirty[tile].store(true);
                lastTile = tile;
            }
        }
    }
    return any;
}

bool CutSimGrid::Render(std::vector<tri>& out, bv::kill_flag_t* cancel)
{
    try {
        // The last row and column keep their heights: their cells are no quad's
        // lower-left corner.
        SinkCutThrough(0.0, 0, 0, width - 1, height - 1);
        // A false return or an exception empties out, so the caller gets a whole mesh or no
        // triangles, never part of one. The sunk heights remain in the raster either way.
        if (!ReduceMesh(out, *this, cellSize, 1.0, 0.001, 10.0, bottom, nullptr, cancel)) {
            out.clear();
            return false;
        }
        std::printf("Render %zu triangles\n", out.size());
        std::fflush(stdout);
        return true;
    } catch (...) {
        out.clear();
        return false;
    }
}
