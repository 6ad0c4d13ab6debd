#pragma once
// What a face is at the precision of its own float corners, the rule every
// weld of a model goes by after its file's: a tolerance in millimetres took
// most faces of a part drawn in metres.
#include <vector>

#include "bv/Point.h"
#include "bv/VertexHash.h"

struct CFace2;

// (v0 - v2) x (v1 - v2) in double precision, where the differences of the
// float corners and their products are exact: tiny or thin faces keep their
// turn's sign.
Point ExactEdgeCross(const CFace2& face);
// The floor of the weld of a model of these faces, from the median over its
// corners (a few thousand, evenly taken) of each one's largest coordinate in
// magnitude: a stray facet far out, or a mark a drawing leaves kilometres
// away, does not coarsen the cells of the part itself, as its largest
// coordinate would. Every weld of one model (the file's, the model check's,
// the machining mesh's, a reopened job's) cuts the same cells.
WeldFloor WeldFloorOf(const std::vector<CFace2>& faces);
// Two of its corners are one corner at the precision of their floats
// (SameAtFloatPrecision) in a model of that floor: true of no face a model
// keeps.
bool RepeatsACorner(const CFace2& face, WeldFloor floor);
// Its corners turn: false only when they lie exactly on one line, where the
// face has no side to order them by.
bool HasArea(const CFace2& face);
