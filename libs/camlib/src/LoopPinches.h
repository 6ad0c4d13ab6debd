#pragma once
// Where a mesh's edge loop passes within its weld of itself: two outlines
// that touch at a point (holes meeting at a corner) whose meeting point the
// mesh's rounding left a hair apart, so that one loop runs round both.
#include <vector>

class CPolylinef;

// The loops a closed loop is made of when cut wherever it comes back within
// `pinch` of a point it passed, with more than four times that along it
// both ways between the two: each stretch between such points closed on
// itself. None for a loop with no such place, or one whose points crowd a
// cell of that size by the dozen (finer than the weld, where every point
// would be a pinch).
std::vector<CPolylinef> LoopsCutAtPinches(const CPolylinef& loop, double pinch);
