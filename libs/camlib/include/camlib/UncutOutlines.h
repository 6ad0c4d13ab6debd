#pragma once
// The picked outlines a pocket or a contour leaves uncut because its tool does
// not fit inside them. The operation cuts the others and skips these without
// a move, so a toolpath that cuts something can still miss what was asked.

#include <string>
#include <vector>

#include "camlib/OpContour.h"

class CMachineOp;

// Indices, in pick order, of the outlines no cutter of this radius fits
// inside. For a pocket (`nested`) an outline inside an odd number of the
// others is an island, kept and not cut, and is never named; for a contour
// each outline is offset to its own side as the contour cuts it, and an
// outline whose offset comes to nothing is named.
std::vector<std::size_t> OutlinesTooSmallForTool(const std::vector<OpContour>& outlines, double radius, bool nested);

// The translated sentence naming the outlines a pocket or contour operation
// cannot cut, each by its number in pick order, size and centre; empty when
// there are none, when the operation is of another kind, or has no usable tool.
std::wstring NameOutlinesTooSmall(const CMachineOp& op, bool inch);
