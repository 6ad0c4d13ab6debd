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

// Outlines in millimetres, closed, without a repeated last point. The object
// keeps every outline at its bottom and its top, and has the edges a reopened
// job finds on its mesh from the start, so that its edges, and the paths
// picked on them, stay the same through every save and reopening. Null when
// the outlines enclose nothing. Outlines this computer cannot hold the part of
// are refused naming the need (bv::Exception); a progress, when given, is
// stepped and its cancel ends the work (bv::progress_exception).
std::shared_ptr<bvPolygonObject> MakeDrawingPart(const std::vector<CPolyline>& outlines, double thickness,
                                                 const std::shared_ptr<bv::progress>& progress = nullptr);
