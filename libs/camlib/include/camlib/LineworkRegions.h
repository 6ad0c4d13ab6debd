#pragma once
// The closed regions a drawing's open lines and curves bound, read as a plane
// graph: ends that meet are one node, a piece is split where another piece's
// end lands on it, and lines that bound no region are left out and counted.

#include <cstddef>
#include <memory>
#include <vector>

#include "bv/Polyline.h"

namespace bv {
class progress;
}

struct LineworkRegions {
    // Closed outlines, each ending on a copy of its first point. Under the odd
    // rule they give the regions the line-work bounds.
    std::vector<CPolyline> outlines;
    // The parts of pieces that end free (a construction line's end, a spur off
    // a corner) and lead into no region.
    std::vector<CPolyline> dangling;
    // Pieces some part of which dangles; pieces some part of which lies within
    // a region the line-work bounds and divides it (a diagonal, a divider, a
    // side two squares share) without bounding it.
    std::size_t danglingPieces = 0;
    std::size_t insidePieces = 0;
    // Parts of pieces drawn again between the same two nodes along the same
    // course (within the tolerance), kept once.
    std::size_t repeatedParts = 0;
};

// The pieces (open polylines of at least two points, in drawing units) joined
// into the regions they bound. Ends closer than `tolerance` are one node; a
// node within `tolerance` of another piece's inside splits that piece there,
// and one within `tolerance` of a piece's end is that end's node; a piece's
// own end does so only where the piece comes back to it from farther than
// the tolerance (a small arc lying wholly within the tolerance of its ends
// is neither cut nor closed so). Ends left
// free are then joined to the nearest free end within `gap` (at least the
// tolerance) when each is the other's nearest, closing a drawing's small
// slips without joining ends that meet other lines; what still ends free is
// left out.
//
// The reading rule, one for every drawing whatever entities draw it: the
// line-work reads as the figures it draws would read drawn closed, by the
// odd rule. A stretch drawn more than once between two nodes along the same
// course (within the tolerance, both ways, at any length) is kept once. A
// stretch drawn again over a figure (a curve redrawn in pieces) passes on as
// one line where its pieces end and leaves no node odd; a stretch two
// figures share (a notch along an outline's side) leaves odd nodes where
// they part, and the stretches drawn more than once that leave every node
// even cancel: first those from which, at a node where figures part, one
// figure's side goes on straight, drawn once, while the other turns off;
// then the shortest. How many times a stretch is drawn chooses only between
// the stretches meeting at one node (the side a figure drawn again shares
// with another is drawn more often than its other sides); a figure drawn
// again whole stands as drawn once. Where every node then joins an even
// number of lines, the line-work reads by the odd rule (crossings stay as
// they are drawn). Where
// nodes are still odd (a T, a corner with a diagonal, a divider), the pieces
// are split where they cross and the lines with a bounded face on each side
// that run between junctions are left out, chosen so that every node is left
// even: the rest reads by the odd rule (a frame with mitred corners keeps its
// opening). Where no such choice exists, the line-work bounds the union of
// the faces it encloses. Lines with one face on both sides bound nothing:
// on a part's outer side they are told as open, within a face as inside.
// Pieces left out are counted. The points of the pieces are kept as they
// are: nothing is simplified here. A progress, when given, is polled for its
// cancel (bv::progress_exception) and stepped from a half to the whole. No
// work here grows faster than the pieces' points and the crossings among the
// pieces of junctions, wherever they lie; nothing recurses.
LineworkRegions JoinLinework(std::vector<CPolyline> pieces, double tolerance, double gap,
                             const std::shared_ptr<bv::progress>& progress = nullptr);
