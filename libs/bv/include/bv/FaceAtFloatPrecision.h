#pragma once
// What a face is at the precision of its own float corners, the rule every
// weld of a model goes by after its file's: a tolerance in millimetres took
// most faces of a part drawn in metres.
#include "bv/Point.h"

struct CFace2;

// (v0 - v2) x (v1 - v2) in double precision, where the differences of the
// float corners and their products are exact: tiny or thin faces keep their
// turn's sign.
Point ExactEdgeCross(const CFace2& face);
// Two of its corners are one corner at the precision of their floats
// (SameAtFloatPrecision): true of no face a model keeps.
bool RepeatsACorner(const CFace2& face);
// Its corners turn: false only when they lie exactly on one line, where the
// face has no side to order them by.
bool HasArea(const CFace2& face);
