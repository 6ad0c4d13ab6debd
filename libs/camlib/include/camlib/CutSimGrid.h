#pragma once
// The stock of the material-removal simulation: a raster of the remaining
// surface's heights seen from above, one cell per centre, with the tag of the
// cut that last lowered each cell and the volume removed per tag. The raster
// is cut into tiles of 250 cells a side whose meshes are rebuilt only where a
// cut touched them.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "bv/Point.h"
#include "bv/ZData.h"

class cut_tool_pixel;
namespace bv {
struct kill_flag_t;
}

struct pixel_t {
    float height = 0.0f;  // computed in doubles, narrowed when stored
};

// One triangle of the stock mesh; every triangle carries its own points.
struct tri {
    Pointf a, b, c;
};

using TileMesh = std::vector<tri>;

// The wall under the edge a -> b down to the bottom, facing the side its
// order gives: (a, b, b') and (a, b', a').
void AppendWall(std::vector<tri>& out, const Pointf& a, const Pointf& b, float bottom);

class CutSimGrid {
public:
    static constexpr int kTileSize = 250;
    // Tags 0 to 253 are recorded, as tag + 1 in a byte; other tags only cut.
    static constexpr int kMaxTag = 253;

    // Throws bv::Exception when the machine has clearly too little memory for
    // the raster and std::bad_alloc when an allocation fails, so the caller can
    // report it.
    CutSimGrid(int nx, int ny, double cellSize, double top, double bottom, Point2d origin);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    double GetCellSize() const { return cellSize; }
    double GetBottom() const { return bottom; }
    Point2d GetOrigin() const { return origin; }
    int GetTileCount() const { return tilesAcross * tilesDown; }

    // The height and tag of a cell inside the raster (tag -1: never lowered by
    // a tagged cut).
    double HeightAt(int i, int j) const { return heights.Row(j)[i].height; }
    int TagAt(int i, int j) const { return static_cast<int>(state.Row(j)[i]) - 1; }
    double RemovedHeight(int tag) const { return removed[static_cast<std::size_t>(tag + 1)]; }

    // Down to the bottom; a cell outside the raster is ignored.
    void SetCell(int i, int j, int tag);
    // Lowers the cells the shape reaches; whether any changed.
    bool Cut(const cut_tool_pixel& shape, int tag);

    // The reduced mesh of the remaining stock. False, with out emptied, when
    // meshing failed or `cancel` was killed meanwhile, so that a partial mesh
    // never passes as the result.
    bool Render(std::vector<tri>& out, bv::kill_flag_t* cancel = nullptr);

    // Rebuilds the meshes of the tiles cut since the last update (all of them
    // when forced or on the first call).
    void UpdateTiles(double margin, bool force);
    const std::vector<std::shared_ptr<TileMesh>>& GetTileMeshes() const { return tileMeshes; }
    // The cells meshed for tile k, overlapping its neighbours by one cell so
    // that their meshes meet; false for no such tile.
    bool TileBounds(int k, int& c0, int& r0, int& c1, int& r1) const;
    // The full-resolution mesh of quads with lower-left corners in columns c0
    // to c1 - 2 and rows r0 to r1 - 2, flat runs along x merged.
    void MeshRegion(std::vector<tri>& out, double margin, int c0, int r0, int c1, int r1);

    // Cells at or below bottom + margin (rows r0..r1 - 1 clamped, columns
    // likewise) go to bottom - 1, so that meshing sees them as cut through.
    void SinkCutThrough(double margin, int c0, int r0, int c1, int r1);

private:
    void MarkTile(int i, int j) { dirty[TileOf(i, j)].store(true); }
    int TileOf(int i, int j) const;
    void RecordTag(int i, int j, int tag, double oldHeight, double newHeight);

    int width;
    int height;
    double cellSize;
    Point2d origin;
    double bottom;
    dimensioned_data_map<pixel_t> heights;
    CZData<unsigned char> state;
    std::array<double, 255> removed{};  // in double: millions of small additions
    int tilesAcross;
    int tilesDown;
    std::unique_ptr<std::atomic<bool>[]> dirty;
    std::vector<std::shared_ptr<TileMesh>> tileMeshes;
};
