#pragma once
// Extrusion of closed outlines between two heights into one closed mesh.
#include <memory>
#include <vector>

#include "bv/ExtrusionLoad.h"

class CPolyline;
class bvPolygonObject;
struct CFace2;

// The faces of the solid: for every cap triangle of the outlines (tessellated
// as one polygon with the odd winding rule) one face at the top height facing
// +Z and one at the bottom height facing -Z, then two wall faces for every
// outline edge, each face counter-clockwise seen from its normal. Walls and caps
// are built from the same simplified outlines, so every wall edge is a cap edge.
// Wall normals point out of a counter-clockwise outline and into a clockwise one.
// Outlines whose edges cross are first made into outlines that only meet (the
// same region under the odd rule), which then give both caps and walls.
// Before anything is built the outlines are measured (ExtrusionLoad.h) and
// what this computer cannot hold is refused naming the need (bv::Exception);
// `measured`, when given, receives the measure. A progress, when given, is
// stepped and its cancel ends the work between its steps
// (bv::progress_exception).
std::vector<CFace2> BuildExtrusionFaces(const std::vector<CPolyline>& outlines, float top, float bottom,
                                        ExtrusionLoad* measured = nullptr,
                                        const std::shared_ptr<bv::progress>& progress = nullptr);

// The welded mesh object of those faces.
std::shared_ptr<bvPolygonObject> ExtrudePolygons(const std::vector<CPolyline>& outlines, float top,
                                                 float bottom);
