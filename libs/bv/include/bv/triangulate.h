#pragma once
// Delaunay triangulation of planar points by Bowyer-Watson insertion with a
// sweep in x; the relief export meshes its point grids with it.
#include "bv/Point.h"

#include <functional>
#include <vector>

struct DelaunayTriangle {
    int p1 = 0, p2 = 0, p3 = 0;  // indices into the point list
    double xc = 0, yc = 0;       // centre of the circumcircle
    double r = -1;               // its radius
    bool complete = false;
};

struct DelaunayEdge {
    int p1 = -1, p2 = -1;  // (-1, -1) marks a void edge
};

// Result of Triangulate when the open triangles reached their limit.
constexpr int kTriangulateTooManyOpen = 4;

// Result of Triangulate when `keepGoing` said no.
constexpr int kTriangulateStopped = 5;

// Triangulates `points` (x and y; z is carried along). The list is sorted by x
// and the three vertices of the enclosing triangle are appended to it. The
// triangles are appended to `triangles`, clockwise (x right, y up); `count`
// receives their number. When `edges` is given it is cleared and receives the
// boundary edges. `keepGoing`, when given, is asked every few thousand points
// with the share inserted so far, and as often in the sorts before them and in
// making the triangles after them (with 0 and 1); its no ends the work with
// nothing appended and the points, when it came in a sort, unspecified.
// Returns 0, kTriangulateTooManyOpen or kTriangulateStopped.
int Triangulate(std::vector<Point>& points, std::vector<DelaunayTriangle>& triangles, int& count,
                std::vector<DelaunayEdge>* edges = nullptr,
                const std::function<bool(double share)>& keepGoing = {});

// The circumcircle of a, b and c in x and y; false, outputs untouched, when the
// three share their y within 1e-8.
bool BuildCircumCircle(const Point& a, const Point& b, const Point& c, double& xc, double& yc,
                       double& r);
