#pragma once
// The quad-edge subdivision as it was before its point location started from
// nearby vertices: every walk starts at the newest vertex. The oracle the
// faster one is compared with, triangle for triangle.
#include "bv/DelaunaySubdivision.h"

#include <deque>

namespace reference {

class Subdivision {
public:
    using DirectedEdge = quadedge::DirectedEdge;

    Subdivision(const Point& a, const Point& b, const Point& c);
    bool InsertSite(const Point& x);
    int GetTriangles(std::vector<PointTriangle>& out, bool skipCorners);

private:
    DirectedEdge* MakeEdge();
    DirectedEdge* Connect(DirectedEdge* a, DirectedEdge* b);
    void DeleteEdge(DirectedEdge* e);
    void Swap(DirectedEdge* e);
    DirectedEdge* Locate(Point& x);
    int NextRandom();
    bool IsCorner(const Point& p) const;

    DirectedEdge* startingEdge = nullptr;
    std::deque<quadedge::QuadEdge> records;
    std::shared_ptr<Point> corners[3];
    uint32_t randomState = 1;
};

} // namespace reference
