#pragma once
// Extrusion of closed outlines between two heights into one closed mesh.
#include <memory>
#include <vector>

#include "bv/ExtrusionLoad.h"

class CPolyline;
class bvPolygonObject;
struct CFace2;

// The faces of the solid: for every cap triangle of the outlines (filled
// with the odd winding rule) one face at the top height facing +Z and one at
// the bottom height facing -Z, then two wall faces for every edge of the
// caps' boundary, each face counter-clockwise seen from its normal. The walls
// are the cap triangles' own boundary edges, so every wall edge is a cap edge
// and every wall faces out of the filled region, whichever way its outline
// turns. Outlines may cross, touch and share edges: the caps cover what the
// odd rule covers. No call of the tessellator is given more than a bounded
// piece of the caps (pieces cut across x or y where the outlines are many);
// where outlines cross, pieces are bounded with their crossings counted and
// the crossings resolved on the caps' grid before the tessellator sees them.
// A piece whose caps or walls the tessellator cannot make is refused
// (bv::Exception), never left open; no cap triangle is of zero area where a
// neighbour allows its mending.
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
