#pragma once
// Shapes for the display objects, appended to a caller's list of triangles
// or polylines. Computed in double, stored in single precision. Circular
// shapes are sampled with the caller's segment count; coincident end points
// or a zero normal throw the text of Point::MakeUnit.

#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"

// One closed outline p0, p0 + dx, p1, p0 + dy, p0; the two side corners take p0's z.
void AddRectangleOutline(const Point& p0, const Point& p1, std::vector<CPolylinef>& list);
// The outline and its two centre lines.
void AddRectangleWithCross(const Point& p0, const Point& p1, std::vector<CPolylinef>& list);
// Two triangles facing +z.
void AddQuad(const Point& p0, const Point& p1, std::vector<CFace2>& list);
// The twelve edges: top and bottom rectangles, then four uprights.
void AddStockBox(const Point& lo, const Point& hi, std::vector<CPolylinef>& list);
// Twelve triangles with outward normals.
void AddCube(const Point& centre, double edge, std::vector<CFace2>& list);
// Side and both end discs of a cone frustum; returns n.
int AddFrustum(const Point& p0, const Point& p1, double r0, double r1, int n, std::vector<CFace2>& list);
void MakeCylinder(const Point& p0, const Point& p1, double r, int n, std::vector<CFace2>& list);
void AddDisc(const Point& centre, const Point& normal, double r, int n, std::vector<CFace2>& list);
void AddFrustumSector(const Point& p0, const Point& p1, double r0, double r1, int n, double startDeg, double endDeg,
                      std::vector<CFace2>& list);
void AddFan(const Point& centre, const Point& normal, double r, int n, double startDeg, double endDeg,
            std::vector<CFace2>& list);
// Shaft of radius r over four fifths of the way, then a head twice as wide.
void AddArrow(const Point& start, const Point& end, double r, std::vector<CFace2>& list);
