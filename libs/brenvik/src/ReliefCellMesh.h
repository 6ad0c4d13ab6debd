#pragma once
// Triangulating a set of relief cells that includes the grid's rim. The result
// is checked before it is used: it must cover the grid's rectangle exactly once
// and its outline must be the rim in order, so the faces of an exported solid
// always meet their side walls.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

struct CellIndex {
    int i = 0;
    int j = 0;
};

using CellTriangle = std::array<int, 3>;

// `cells` starts with the kept rim cells, counter-clockwise round a W x H grid
// (its four corners among them), rimCount of them; the kept inner cells follow.
// Fills `triangles` (indices into cells, counter-clockwise seen from above) with
// a Delaunay triangulation over the cells' positions and returns true, or
// returns false when no sound triangulation came out or `keepGoing` (asked
// with the share of points inserted, throughout the work) said no.
bool TriangulateCells(const std::vector<CellIndex>& cells, std::size_t rimCount, int W, int H,
                      std::vector<CellTriangle>& triangles,
                      const std::function<bool(double share)>& keepGoing = {});

// The rim cells of a W x H grid counter-clockwise from cell (0, 0), each once.
std::vector<CellIndex> RimCells(int W, int H);

// Every cell of a W x H grid (the rim first, as above, then the inner cells row
// by row) with two triangles per square; returns the number of rim cells.
std::size_t AllCells(int W, int H, std::vector<CellIndex>& cells, std::vector<CellTriangle>& triangles);

// The triangles, all counter-clockwise, cover the grid's rectangle exactly once
// and their outline is the rim (the first rimCount cells) in order. `keepGoing`,
// when given, is asked every so much work; its no ends the check with false.
bool IsSoundCover(const std::vector<CellIndex>& cells, std::size_t rimCount, int W, int H,
                  const std::vector<CellTriangle>& triangles, const std::function<bool()>& keepGoing = {});
