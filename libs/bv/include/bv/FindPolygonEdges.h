#pragma once
// Feature edges of a triangle mesh chained into polylines. A feature edge is
// a boundary edge (one triangle) or a sharp edge (two triangles whose normals
// differ by more than the angle and less than its supplement). Edges of three
// or more triangles never count. Triangles of no area (their corners in one
// line) count for no edge, and an edge with one triangle is cut at the
// vertices of the edges in line with it that lie inside it, so that a seam
// whose sides meet at different vertices is no boundary. Loops (first point
// repeated at the end) go to closedLoops, everything else to openChains; both
// are appended to.
#include <vector>

namespace bv {
class progress;
}
struct Point;
struct IndexedFace;
struct CFace2;
class CPolylinef;

// The form the system uses: vertices and index triples. Chains stop at
// junctions (vertices with more than two feature edges); an edge between two
// junctions is a chain of its own. A cancel of the progress, looked at every
// few thousand triangles or edges, throws bv::progress_exception.
void FindPolygonEdges(const std::vector<Point>& vertices, const std::vector<IndexedFace>& triangles,
                      std::vector<CPolylinef>& closedLoops, std::vector<CPolylinef>& openChains, double angle,
                      bv::progress* progress = nullptr);

// Free triangles: the corners are welded within the tolerance first, and the
// stored normals decide sharpness. Chains run through junctions along the
// flattest edge; nearly horizontal edges start chains first.
void FindPolygonEdges(const std::vector<CFace2>& triangles, std::vector<CPolylinef>& closedLoops,
                      std::vector<CPolylinef>& openChains, double angle, double tolerance);
