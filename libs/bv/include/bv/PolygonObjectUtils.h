#pragma once
// Building polygon objects from raw triangles: welding, dropping the
// triangles that collapse, and deriving the feature-edge polylines.
#include <cstddef>
#include <memory>
#include <vector>

#include "bv/Polyline.h"
#include "bv/Primitives.h"

class bvPolygonObject;
namespace bv {
class progress;
}

// Corners nearer each other than this (millimetres) are one corner of a
// welded mesh: outlines that close are made one.
inline constexpr double kCornerWeld = 0.0025;

// Welds the corners within kCornerWeld, drops every triangle two of whose corners
// weld together (the rest keep their order and their own corners) and finds
// the edge polylines on the welded mesh; the edge list is built from them
// with the chains joined, as every later rebuild makes it. Given a progress,
// its fraction follows the work and a cancel, looked at every few thousand
// triangles, throws bv::progress_exception.
std::shared_ptr<bvPolygonObject> WeldTriangles(int kind, std::vector<CFace2> triangles,
                                               bv::progress* progress = nullptr);

// As WeldTriangles, for the triangles of a mesh file, whose unit the weld
// cannot know: corners weld at the precision of their own single-precision
// coordinates (VertexHash::AtFloatPrecision, above the floor of the
// triangles' typical corner, WeldFloorOf), so that corners the file
// repeats, or its author's arithmetic left a little apart near zero, are
// joined and facets it holds apart are kept at any scale.
// `collapsed` is set to the number of triangles dropped, those two of whose
// corners are one at that precision.
std::shared_ptr<bvPolygonObject> WeldFileTriangles(int kind, std::vector<CFace2> triangles, std::size_t& collapsed,
                                                   bv::progress* progress = nullptr);

// The object of triangles and polylines the caller already has; collapsed
// triangles are dropped, the edge list is made from the polylines.
std::shared_ptr<bvPolygonObject> WeldTrianglesWithPolylines(int kind, std::vector<CFace2> triangles,
                                                            std::vector<CPolylinef> open,
                                                            std::vector<CPolylinef> closed, double tolerance);

// The edge polylines of a triangle list as WeldFileTriangles derives them
// (corners joined at their own float precision). Given a progress, a cancel
// throws bv::progress_exception.
void RebuildPolylines(std::vector<CFace2> triangles, std::vector<CPolylinef>& open, std::vector<CPolylinef>& closed,
                      bv::progress* progress = nullptr);

// The edge polylines a reopened job has for an object of these triangles:
// below the edge triangle limit, with edges shown, those found on the mesh in
// place of the ones given; otherwise the ones given, which the job keeps.
void PolylinesAsReopened(const std::vector<CFace2>& triangles, std::vector<CPolylinef>& open,
                         std::vector<CPolylinef>& closed, bv::progress* progress = nullptr);

// Runs the edge finder unless edges are switched off or the mesh has more
// triangles than the limit; false, with both lists untouched, when it does not.
bool FindEdgesIfEnabled(const std::vector<Point>& vertices, const std::vector<IndexedFace>& triples,
                        std::vector<CPolylinef>& open, std::vector<CPolylinef>& closed,
                        bv::progress* progress = nullptr);

class CPolyline2d;

// The outlines of the objects seen from above (supports left out): the
// objects are drawn into a height raster of `divisions` cells along the longer
// side of their box widened by 0.2, and the covered cells are traced. The
// drawing, which takes seconds on a part of millions of triangles, reports to
// `progress` and stops at its Cancel with no outlines.
std::vector<CPolyline2d> ComputeModelOutlines(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                                              int divisions, bv::progress* progress = nullptr);
