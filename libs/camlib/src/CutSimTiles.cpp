/*
 * Meshes the height raster tile by tile, so that a cut costs only the tiles it marked. UpdateTiles
 * takes each dirty mark, gets the tile's cell range from TileBounds and has MeshRegion build a new
 * mesh. MeshRegion first sinks cells cut through to the bottom, then lays triangles over the
 * standing cells and hangs walls down to the bottom along holes and the raster's outer edge.
 */
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "camlib/CutSimGrid.h"

namespace {

// Heights closer than this count as one flat run.
constexpr double kFlatRun = 0.005;

} // namespace

void AppendWall(std::vector<tri>& out, const Pointf& a, const Pointf& b, float bottom)
{
    const Pointf a0(a.x, a.y, bottom), b0(b.x, b.y, bottom);
    out.push_back({a, b, b0});
    out.push_back({a, b0, a0});
}

// The range excludes c1 and r1. With bottom -10 and margin 0.5, heights at or below -9.5 become
// -11, clearly under the bottom, so the mesher treats them as open. Repeating it with such a
// margin changes nothing more.
void CutSimGrid::SinkCutThrough(double margin, int c0, int r0, int c1, int r1)
{
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, width);
    r1 = std::min(r1, height);
    const double limit = bottom + margin;
    const float sunk = static_cast<float>(bottom - 1.0);
    for (int j = r0; j < r1; ++j) {
        pixel_t* row = heights.Row(j);
        for (int i = c0; i < c1; ++i)
            if (row[i].height <= limit)
                row[i].height = sunk;
    }
}

// The range excludes c1 and r1 and reaches one cell past the tile on inner sides, since a quad
// needs the next column and row; neighbouring tiles both mesh the quads across their seam. A bad k
// leaves the outputs untouched.
bool CutSimGrid::TileBounds(int k, int& c0, int& r0, int& c1, int& r1) const
{
    if (k < 0 || k >= GetTileCount())
        return false;
    const int tx = k % tilesAcross, ty = k / tilesAcross;
    c0 = std::max(tx * kTileSize - 1, 0);
    r0 = std::max(ty * kTileSize - 1, 0);
    c1 = std::min((tx + 1) * kTileSize + 1, width);
    r1 = std::min((ty + 1) * kTileSize + 1, height);
    return true;
}

void CutSimGrid::UpdateTiles(double margin, bool force)
{
    const int tiles = GetTileCount();
    // The count differs on the first call, when no meshes exist yet, so everything is built then
    // even without force.
    const bool rebuildAll = force || static_cast<int>(tileMeshes.size()) != tiles;
    if (rebuildAll) {
        tileMeshes.clear();
        for (int k = 0; k < tiles; ++k)
            tileMeshes.push_back(std::make_shared<TileMesh>());
    }
    int rebuilt = 0;
    for (int k = 0; k < tiles; ++k) {
        // Cleared before meshing, so a mark set meanwhile survives to the next call. The exchange
        // also runs in a full rebuild, which would otherwise leave old marks behind.
        const bool wasDirty = dirty[k].exchange(false);
        if (!wasDirty && !rebuildAll)
            continue;
        ++rebuilt;
        int c0, r0, c1, r1;
        TileBounds(k, c0, r0, c1, r1);
        auto mesh = std::make_shared<TileMesh>();
        MeshRegion(*mesh, margin, c0, r0, c1, r1);
        // The pointer is replaced rather than the mesh edited, so a holder of the old one keeps it
        // unchanged.
        tileMeshes[static_cast<std::size_t>(k)] = std::move(mesh);
    }
    spdlog::info("Cutsim {} tiles dirty of {}.", rebuilt, tiles);
}

void CutSimGrid::MeshRegion(std::vector<tri>& out, double margin, int c0, int r0, int c1, int r1)
{
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, width);
    r1 = std::min(r1, height);
    SinkCutThrough(std::fabs(margin), c0, r0, c1 - 1, r1 - 1);

    const float floor = static_cast<float>(bottom);
    const auto vertex = [&](int i, int j) {
        return Pointf(static_cast<float>(origin.x + i * cellSize), static_cast<float>(origin.y + j * cellSize),
                      heights.Row(j)[i].height);
    };
    const auto above = [&](const Pointf& p) { return p.z > bottom; };
    std::vector<std::pair<Pointf, Pointf>> walls;
    const auto wall = [&](const Pointf& a, const Pointf& b) {
        if (above(a) && above(b))
            walls.emplace_back(a, b);
    };
    const auto near = [](const Pointf& p, double z) { return std::fabs(p.z - z) <= kFlatRun; };

    for (int k = r0; k < r1 - 1; ++k) {
        for (int l = c0; l < c1 - 1; ++l) {
            const Pointf p00 = vertex(l, k), p01 = vertex(l, k + 1);
            Pointf p10 = vertex(l + 1, k), p11 = vertex(l + 1, k + 1);
            if (l == 0)
                wall(p00, p01);
            if (above(p00) && near(p10, p00.z) && near(p11, p00.z) && near(p01, p00.z)) {
                // Stretches one quad along a flat run: five level columns give one quad from
                // column 0 to 4, two triangles instead of eight. Heights are compared with the
                // run's first point, so a gentle slope cannot drift beyond kFlatRun. Advancing l
                // makes the outer loop resume after the run.
                while (l + 2 < c1 && near(vertex(l + 2, k), p00.z) && near(vertex(l + 2, k + 1), p00.z)) {
                    ++l;
                    p10 = vertex(l + 1, k);
                    p11 = vertex(l + 1, k + 1);
                }
            }
            const Pointf quad[2][3] = {
                {p11, p10, p00},
                {p01, p11, p00},
            };
            const Pointf other[2][3] = {
                {p01, p10, p00},
                {p01, p11, p10},
            };
            // Splits along the diagonal whose ends differ less in height: with p00, p10 and p11 at
            // 0 and p01 at -5, the edge runs from p00 to p11.
            const auto& pair = std::fabs(p11.z - p00.z) < std::fabs(p01.z - p10.z) ? quad : other;
            for (const auto& t : pair) {
                const bool a = above(t[0]), b = above(t[1]), c = above(t[2]);
                // A triangle with one corner down is left out and a wall hung from its two
                // standing corners; with fewer standing it adds nothing.
                if (a && b && c)
                    out.push_back({t[0], t[1], t[2]});
                else if (a + b + c == 2) {
                    if (a && b)
                        walls.emplace_back(t[0], t[1]);
                    else if (b && c)
                        walls.emplace_back(t[1], t[2]);
                    else
                        walls.emplace_back(t[2], t[0]);
                }
            }
            // These tests use the raster's edges, not the region's, so no walls appear at seams
            // between tiles.
            if (k == 0)
                wall(p00, p10);
            if (k == height - 2)
                wall(p11, p01);
            if (l + 1 == width - 1)
                wall(p10, p11);
        }
    }
    for (const auto& [a, b] : walls)
        AppendWall(out, a, b, floor);
}
