#pragma once
// A Delaunay triangulation that grows one point at a time, kept on the
// quad-edge structure of Guibas and Stolfi. Only x and y take part in the
// geometry; z rides along with every vertex.
#include "bv/Point.h"
#include "bv/PointTriangle.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quadedge {

struct DirectedEdge {
    int num = 0;  // place in its QuadEdge
    bool rightVisited = false;
    bool leftVisited = false;
    DirectedEdge* next = nullptr;   // next edge counter-clockwise about the origin
    std::shared_ptr<Point> origin;  // empty on the two dual directions
};

struct QuadEdge {
    QuadEdge();
    QuadEdge(const QuadEdge&) = delete;
    QuadEdge& operator=(const QuadEdge&) = delete;

    DirectedEdge e[4];  // e[0], e[2]: the edge both ways; e[1], e[3]: its dual
    bool deleted = false;
};

inline DirectedEdge* Rot(DirectedEdge* e) { return e - e->num + (e->num + 1) % 4; }
inline DirectedEdge* InvRot(DirectedEdge* e) { return e - e->num + (e->num + 3) % 4; }
inline DirectedEdge* Sym(DirectedEdge* e) { return e - e->num + (e->num + 2) % 4; }
inline DirectedEdge* Onext(DirectedEdge* e) { return e->next; }
inline DirectedEdge* Oprev(DirectedEdge* e) { return Rot(Onext(Rot(e))); }
inline DirectedEdge* Lnext(DirectedEdge* e) { return Rot(Onext(InvRot(e))); }
inline DirectedEdge* Lprev(DirectedEdge* e) { return Sym(Onext(e)); }
inline DirectedEdge* Rnext(DirectedEdge* e) { return InvRot(Onext(Rot(e))); }
inline DirectedEdge* Rprev(DirectedEdge* e) { return Onext(Sym(e)); }
inline DirectedEdge* Dprev(DirectedEdge* e) { return InvRot(Onext(InvRot(e))); }
inline const Point& Org(DirectedEdge* e) { return *e->origin; }
inline const Point& Dest(DirectedEdge* e) { return *Sym(e)->origin; }

void EndPoints(DirectedEdge* e, std::shared_ptr<Point> org, std::shared_ptr<Point> dest);
void Splice(DirectedEdge* a, DirectedEdge* b);

// Predicates in x and y, plain floating point.
double TriArea(const Point& a, const Point& b, const Point& c);
bool CCW(const Point& a, const Point& b, const Point& c);
bool RightOf(const Point& x, DirectedEdge* e);
bool LeftOf(const Point& x, DirectedEdge* e);
// d strictly inside the circle through a, b, c (counter-clockwise).
bool InCircle(const Point& a, const Point& b, const Point& c, const Point& d);
bool OnEdge(const Point& x, DirectedEdge* e);

// The triangle of two edges that share an end point.
bool TriangleFromEdges(DirectedEdge* e, DirectedEdge* f, PointTriangle& out);

} // namespace quadedge

class DelaunayLocateHints;

class DelaunaySubdivision {
public:
    using DirectedEdge = quadedge::DirectedEdge;

    // a, b, c counter-clockwise, enclosing every point to be inserted.
    DelaunaySubdivision(const Point& a, const Point& b, const Point& c);
    DelaunaySubdivision(const DelaunaySubdivision&) = delete;
    DelaunaySubdivision& operator=(const DelaunaySubdivision&) = delete;
    ~DelaunaySubdivision();

    DirectedEdge* MakeEdge();
    DirectedEdge* Connect(DirectedEdge* a, DirectedEdge* b);
    void DeleteEdge(DirectedEdge* e);
    void Swap(DirectedEdge* e);

    // An edge on whose left face x lies, or on which it lies; null when the walk
    // does not settle. x is moved by up to 5e-6 in x and y.
    DirectedEdge* Locate(Point& x);
    // Inserts x (which keeps the shift Locate gave it); false when x is already
    // a vertex or cannot be located. The triangles at the new vertex are
    // appended to `out` when given.
    bool InsertSite(Point& x, std::vector<PointTriangle>* out = nullptr);
    bool InsertSite(const Point& x, std::vector<PointTriangle>* out = nullptr);
    // Inserts points where existing edges cross the segment a-b; their number.
    int InsertEdge(const Point& a, const Point& b, std::vector<PointTriangle>* out = nullptr);

    // Every directed edge that does not touch a corner, so each edge twice.
    void ForEachEdge(const std::function<void(const Point&, const Point&)>& callback);
    // Every triangle once, counter-clockwise; returns the size of `out`.
    int GetTriangles(std::vector<PointTriangle>& out, bool skipCorners);

    std::size_t RecordCount() const { return records.size(); }

private:
    bool IsCorner(const Point& p) const;
    int NextRandom();
    std::shared_ptr<Point> NewVertex(const Point& p);

    DirectedEdge* startingEdge = nullptr;
    // Records live in fixed blocks, so each stays in place as the list grows
    // and neighbours in creation order are neighbours in memory.
    class RecordList {
    public:
        static constexpr std::size_t kBlock = 4096;
        quadedge::QuadEdge& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
        std::size_t size() const { return size_; }
        quadedge::QuadEdge& emplace_back();

    private:
        std::vector<std::unique_ptr<quadedge::QuadEdge[]>> blocks_;
        std::size_t size_ = 0;
    };
    RecordList records;
    std::shared_ptr<std::deque<Point>> vertices;
    std::unique_ptr<DelaunayLocateHints> hints;
    std::shared_ptr<Point> corners[3];
    // The jitter of Locate comes from a generator of its own (the C library's
    // sample generator, seed 1), so results repeat on every platform and run.
    uint32_t randomState = 1;
};
