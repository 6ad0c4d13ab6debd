#pragma once
// Where to start a point-location walk in the quad-edge subdivision: a coarse
// grid over the inserted sites keeps an edge at the newest vertex of each cell.
// Sites arrive in no particular order (the relief export inserts the worst
// sample wherever it lies), so a walk from the newest vertex alone crosses the
// whole mesh; from a vertex nearby it takes a few steps.
#include "bv/DelaunaySubdivision.h"

#include <cstddef>
#include <vector>

class DelaunayLocateHints {
public:
    // An edge recorded near (x, y), or null; it may since have been deleted.
    quadedge::DirectedEdge* Near(double x, double y) const;
    void Add(double x, double y, quadedge::DirectedEdge* edge);

private:
    struct Site {
        double x, y;
        quadedge::DirectedEdge* edge;
    };

    std::size_t CellOf(double x, double y) const;
    void Rebuild();

    std::vector<Site> sites_;
    std::vector<quadedge::DirectedEdge*> cells_;
    double xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;  // extent of the sites
    double gx_ = 0, gy_ = 0, scale_ = 0;                 // grid origin and cells per unit
    int cols_ = 0, rows_ = 0;
    std::size_t nextRebuild_ = 16;
};
