#pragma once
// The solid part of a 2-D drawing's closed outlines: the prism between z = 0
// and a thickness as the mesh object the document keeps.

#include <memory>
#include <vector>

#include "bv/Polyline.h"

class bvPolygonObject;
namespace bv {
class progress;
}

// A drawing whose box reaches farther than this from the origin (millimetres)
// is moved near it before its part is made. The part's faces are floats,
// whose steps grow with the distance (a thousandth of a millimetre at 10 m,
// half a millimetre at 6 km, 7.8 mm at 100 km, where holes of a millimetre
// collapse), and a job refuses a program zero beyond 100 m. The machines'
// travel, which the settings accept up to 10 m, stays inside it, so no
// drawing that can be machined where it lies is moved.
inline constexpr double kDrawingFarFromOrigin = 10000.0;

// Beyond this distance from the origin (millimetres, a million kilometres)
// the doubles a drawing is read in lie more than a ten-thousandth of a
// millimetre apart, and the grid the caps are resolved on ends soon after: an
// outline reaching there cannot be made as drawn.
inline constexpr double kDrawingOutOfReach = 1.0e12;

// How a drawing was moved near the origin: by whole metres, so that its
// largest outline's box starts within a metre of the origin.
struct DrawingMove {
    double dx = 0, dy = 0;
    // From the origin to the corner where the drawing's box starts.
    double distance = 0;
    // Outlines left out as out of reach (kDrawingOutOfReach), and the
    // farthest distance one of them reached.
    std::size_t outOfReach = 0;
    double farthest = 0;
    // Outlines left farther than kDrawingFarFromOrigin from the origin by
    // the move (a drawing spread wider than that), which the part's floats
    // keep only to their step there, and the farthest distance one reaches.
    std::size_t leftFar = 0;
    double leftFarthest = 0;
    // Outlines that lie all along another within the mesh's corner weld
    // (kCornerWeld), nearer than the part can keep two outlines apart: the
    // weld makes the two one, and under the odd rule they cancel.
    std::size_t weldedTogether = 0;
    bool Moved() const { return dx != 0 || dy != 0; }
};

// Half the step between the floats the part's mesh keeps its points in, at
// `distance` millimetres from the origin: how far a point there may move.
double FloatStepAt(double distance);

// The move a drawing of these outlines (millimetres) gets: none unless it
// reaches farther than kDrawingFarFromOrigin, else the one that takes its
// largest outline's box to start within a metre of the origin.
DrawingMove NearOriginMove(const std::vector<CPolyline>& outlines);

// Outlines in millimetres, closed, without a repeated last point. The object
// keeps every outline at its bottom and its top, and has the edges a reopened
// job finds on its mesh from the start, so that its edges, and the paths
// picked on them, stay the same through every save and reopening. Null when
// the outlines enclose nothing. Outlines this computer cannot hold the part of
// are refused naming the need (bv::Exception); a progress, when given, is
// stepped and its cancel ends the work (bv::progress_exception). A drawing
// far from the origin is made into a part moved near it (NearOriginMove),
// the move written to `moved` when given, for the user to be told. Outlines
// reaching beyond kDrawingOutOfReach are left out, counted there; a drawing
// all of whose outlines do is refused naming its distance (bv::Exception).
std::shared_ptr<bvPolygonObject> MakeDrawingPart(const std::vector<CPolyline>& outlines, double thickness,
                                                 const std::shared_ptr<bv::progress>& progress = nullptr,
                                                 DrawingMove* moved = nullptr);
