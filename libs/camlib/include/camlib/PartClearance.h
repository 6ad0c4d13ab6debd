#pragma once
// Whether a flat operation's cutting moves pass through the part. Contours and
// pockets cut their picked outlines from the stock's top down to the outlines'
// own height; part material may stand above an outline (one picked under a
// boss, or a part turned over or replaced since), and the tool would cut
// straight through it.

#include <memory>

class CMachineOp;
class OpWithContours;

namespace bv {
class cl_geometry;
class progress;
}

struct PartClearance {
    // The deepest cuts of the toolpath (where it reaches the outlines' own
    // height) all lie inside the part: the outlines do not open to the top.
    // Such an operation's toolpath is dropped.
    bool outlinesCovered = false;
    // Places along the cutting moves where the tool is inside the part by more
    // than the tolerance, and how deep the deepest of them is.
    int placesInside = 0;
    double deepestMM = 0.0;
};

// Surveys the operation's cutting moves against the part's geometry (both in
// program-zero coordinates) with the operation's tool, narrowed by the
// tolerance. Each place along the toolpath is checked once, at the lowest the
// tool goes there, so the work grows with the area the toolpath covers, not
// with its number of passes.
// A cancel of `cancel` stops it, finding nothing.
PartClearance SurveyPartClearance(CMachineOp& op, const bv::cl_geometry& geometry, bv::progress* cancel = nullptr);

// For contours and pockets: surveys the freshly generated toolpath, keeps the
// finding on the operation and drops the toolpath when its outlines are
// covered. Other kinds are left alone; a cancel of `cancel` clears the
// toolpath.
void CheckFlatCutsAgainstPart(CMachineOp& op, const bv::cl_geometry& geometry, bv::progress* cancel = nullptr);
