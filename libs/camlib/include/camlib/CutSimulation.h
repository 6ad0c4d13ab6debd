#pragma once
// The material-removal simulation: the current cutter and the stock raster
// it moves through. Cut requests before the first tool are ignored; the mesh
// of the remaining stock is asked for at the end.

#include <functional>
#include <memory>
#include <vector>

#include "bv/Point.h"
#include "camlib/CutSimGrid.h"
#include "camlib/CutToolShapes.h"

// The raster side for a stock of dx by dy (4096, halved at most three times
// while the cell is not above 0.049 mm) and its cell size. unitCode 1 is
// millimetres, anything else inches.
int FitCutSimRaster(double dx, double dy, int unitCode, double& cellSize);

class CutSimulation {
public:
    // Replaces any raster; a tool must be set again before anything is cut.
    // Throws when the raster cannot be allocated (see CutSimGrid).
    bool Init(int nx, int ny, double cellSize, double top, double bottom, Point2d origin);
    void SetTool(const CutToolProfile& tool);
    void SetCell(int i, int j, int tag);

    // The cutter along a straight move, or standing at a point.
    bool Sweep(const Point& from, const Point& to, int tag);
    bool CutAt(const Point& p, int tag);

    // The reduced mesh, when something changed since the last one or when
    // forced. False without a raster, with nothing new, when meshing fails or
    // when `cancel` was killed meanwhile.
    bool Render(std::vector<tri>& out, bool force, bv::kill_flag_t* cancel = nullptr);
    bool GetTileMeshes(std::vector<tri>& out, double margin, bool force);
    bool GetTileMeshPointers(std::vector<std::shared_ptr<TileMesh>>& out, double margin);
    bool RenderFull(std::vector<tri>& out, double margin, bool force);

    double MemoryMB() const;
    int GetWidth() const { return grid ? grid->GetWidth() : 0; }
    int GetHeight() const { return grid ? grid->GetHeight() : 0; }
    double GetCellSize() const { return grid ? grid->GetCellSize() : 0.0; }
    double GetTop() const { return top; }
    double GetBottom() const { return bottom; }
    const Point& GetLast() const { return last; }
    const CutToolProfile& GetTool() const { return profile; }
    const CutSimGrid* GetGrid() const { return grid.get(); }

    // Rows outside, columns inside, both from 0.
    void ForEachCell(const std::function<void(int, int, double)>& callback) const;
    void ForEachCellTagged(const std::function<void(unsigned, unsigned, double, int)>& callback) const;
    // Entry k: the volume removed by cuts with tag k, for tags 0 to 253.
    std::vector<double> GetRemovedVolumes() const;

private:
    bool Apply(const cut_tool_pixel& shape, int tag);
    // Without a raster, or with nothing new unless forced: false. Otherwise out
    // is emptied and filled; a failure leaves it empty and returns false.
    template <class Fill>
    bool MeshInto(std::vector<tri>& out, bool force, Fill&& fill);

    bool changed = true;
    std::unique_ptr<CutSimGrid> grid;
    double top = 0.0;
    double bottom = 0.0;
    bool noTool = true;
    CutToolProfile profile;
    Point last;
};
