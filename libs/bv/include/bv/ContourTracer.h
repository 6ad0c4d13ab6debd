#pragma once

// Marching squares over a height raster: the closed outlines between the
// cells strictly above a level and all other cells. Outer loops run
// counter-clockwise, holes clockwise; each point is the centre of the cell
// below-right of the true corner, so loops sit half a cell towards +x and -y.

#include <functional>
#include <vector>

#include "bv/Polyline2d.h"
#include "bv/ZData.h"

class coverage_rows;

class contour_tracer {
public:
    contour_tracer(dimensioned_data_map<float>* map, double level);
    // The same loops from finished covered runs; the search for loop starts
    // visits only the cells at the runs' edges.
    explicit contour_tracer(const coverage_rows* rows);

    // Appends every loop to `loops`. A tracer is meant to trace once.
    // `cancelled` is asked before each row of the search for a loop's start;
    // once it answers true the trace stops and returns false, its loops cut short.
    bool Trace(const std::function<bool()>& cancelled = {});

    std::vector<CPolyline2d> loops;

private:
    enum Direction { None = 0, Up = 1, Left = 2, Down = 3, Right = 4 };

    bool IsInside(int x, int y) const;
    bool IsStart(int x, int y) const;
    int FindStartInRow(int y) const;
    int Width() const;
    int Height() const;
    int NodeCase(int x, int y) const;
    void StepDirection(int nodeCase);
    CPolyline2d WalkLoop(int x, int y);

    dimensioned_data_map<float>* map = nullptr;
    const coverage_rows* rows = nullptr;
    CZData<bool> visited;
    double level;
    int previousDirection = None;
    int direction = None;
};
