/*
 * Keeps a Delaunay triangulation of a growing set of sites as quad-edge records, starting from one
 * enclosing triangle. An insertion walks to the face around the site, joins the site to that
 * face's vertices and swaps edges until the in-circle test holds again. Records are never freed or
 * moved while the mesh lives, only marked deleted, so raw edge pointers stay readable and every
 * pass over the records must skip the marked ones. The newest spoke and the hint grid give later
 * walks their start.
 */
#include "bv/DelaunaySubdivision.h"

#include "DelaunayLocateHints.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace quadedge {

// A directed edge finds its record through its number: e - num is the record's first member.
static_assert(std::is_standard_layout_v<QuadEdge>);

// A lone edge: each end is alone in its origin ring, while the two dual edges follow each other
// because the same face lies on both sides.
QuadEdge::QuadEdge()
{
    for (int i = 0; i < 4; ++i)
        e[i].num = i;
    e[0].next = &e[0];
    e[1].next = &e[3];
    e[2].next = &e[2];
    e[3].next = &e[1];
}

// Only the edge and its reverse get an origin. The dual edges keep a null one, which is how the
// passes over the records tell them apart.
void EndPoints(DirectedEdge* e, std::shared_ptr<Point> org, std::shared_ptr<Point> dest)
{
    e->origin = std::move(org);
    Sym(e)->origin = std::move(dest);
}

// Joins the origin rings of a and b if they are separate and parts them if they are one, so the
// same call undoes itself. The dual edges must be fetched before the first swap, since they are
// found through the pointers being swapped.
void Splice(DirectedEdge* a, DirectedEdge* b)
{
    DirectedEdge* alpha = Rot(Onext(a));
    DirectedEdge* beta = Rot(Onext(b));
    std::swap(a->next, b->next);
    std::swap(alpha->next, beta->next);
}

// Twice the signed area, positive for a counter-clockwise turn: (0,0), (1,0), (0,1) gives 1.
double TriArea(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool CCW(const Point& a, const Point& b, const Point& c)
{
    return TriArea(a, b, c) > 0;
}

// Strict: a point on the edge's line is neither right nor left of it.
bool RightOf(const Point& x, DirectedEdge* e)
{
    return CCW(x, Dest(e), Org(e));
}

bool LeftOf(const Point& x, DirectedEdge* e)
{
    return CCW(x, Org(e), Dest(e));
}

// Whether d lies strictly inside the circle through a, b, c, given counter-clockwise. For (0,0),
// (1,0), (0,1) the point (0.5,0.5) gives 0.5 and is inside; (1,1) lies on the circle, gives 0 and
// is not, so co-circular points cause no swap.
bool InCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    return (a.x * a.x + a.y * a.y) * TriArea(b, c, d) - (b.x * b.x + b.y * b.y) * TriArea(a, c, d) +
               (c.x * c.x + c.y * c.y) * TriArea(a, b, d) - (d.x * d.x + d.y * d.y) * TriArea(a, b, c) >
           0;
}

bool OnEdge(const Point& x, DirectedEdge* e)
{
    const Point& o = Org(e);
    const Point& d = Dest(e);
    const double t1 = std::hypot(x.x - o.x, x.y - o.y);
    const double t2 = std::hypot(x.x - d.x, x.y - d.y);
    if (t1 < 1e-8 || t2 < 1e-8)
        return true;
    const double t3 = std::hypot(o.x - d.x, o.y - d.y);
    // This also turns away an edge of no length, so the division by t3 squared below is never by
    // zero.
    if (t1 > t3 || t2 > t3)
        return false;
    const double t = ((x.x - o.x) * (d.x - o.x) + (x.y - o.y) * (d.y - o.y)) / (t3 * t3);
    if (t < 0 || t > 1)
        return false;
    const double fx = o.x + t * (d.x - o.x), fy = o.y + t * (d.y - o.y);
    return std::hypot(x.x - fx, x.y - fy) < 1e-8;
}

bool TriangleFromEdges(DirectedEdge* e, DirectedEdge* f, PointTriangle& out)
{
    const Point &eo = Org(e), &ed = Dest(e), &fo = Org(f), &fd = Dest(f);
    if (!(eo == fo || eo == fd || ed == fo || ed == fd))
        return false;
    // The third corner is the end of f that e does not share.
    const Point& w = (fo == eo || fo == ed) ? fd : fo;
    out = PointTriangle{eo, ed, w};
    return true;
}

} // namespace quadedge

using namespace quadedge;

// The corners are expected counter-clockwise, with every later site inside them: the walk and the
// swaps take a face to lie left of its edges.
DelaunaySubdivision::DelaunaySubdivision(const Point& a, const Point& b, const Point& c)
    : vertices(std::make_shared<std::deque<Point>>()), hints(std::make_unique<DelaunayLocateHints>())
{
    corners[0] = NewVertex(a);
    corners[1] = NewVertex(b);
    corners[2] = NewVertex(c);
    DirectedEdge* ea = MakeEdge();
    EndPoints(ea, corners[0], corners[1]);
    DirectedEdge* eb = MakeEdge();
    Splice(Sym(ea), eb);
    EndPoints(eb, corners[1], corners[2]);
    DirectedEdge* ec = MakeEdge();
    Splice(Sym(eb), ec);
    EndPoints(ec, corners[2], corners[0]);
    Splice(Sym(ec), ea);
    startingEdge = ea;
}

// Defined here, where DelaunayLocateHints is a complete type, as the unique_ptr needs to delete
// it.
DelaunaySubdivision::~DelaunaySubdivision() = default;

// Growth adds a block and leaves the old ones in place, so pointers to edges stay valid.
QuadEdge& DelaunaySubdivision::RecordList::emplace_back()
{
    if (size_ == blocks_.size() * kBlock)
        blocks_.push_back(std::make_unique<QuadEdge[]>(kBlock));
    return (*this)[size_++];
}

DirectedEdge* DelaunaySubdivision::MakeEdge()
{
    return &records.emplace_back().e[0];
}

// Every vertex lives in one store, in insertion order, and shares the store's
// ownership: one allocation and one reference count for all of them, and the
// vertices of one region of the mesh sit together in memory.
std::shared_ptr<Point> DelaunaySubdivision::NewVertex(const Point& p)
{
    // A deque's push_back does not move its elements, so vertices handed out earlier keep their
    // addresses.
    vertices->push_back(p);
    return std::shared_ptr<Point>(vertices, &vertices->back());
}

// Adds an edge from the end of a to the start of b, so that all three have the same face on their
// left.
DirectedEdge* DelaunaySubdivision::Connect(DirectedEdge* a, DirectedEdge* b)
{
    DirectedEdge* e = MakeEdge();
    Splice(e, Lnext(a));
    Splice(Sym(e), b);
    EndPoints(e, Sym(a)->origin, b->origin);
    return e;
}

// Unhooks both ends from their rings. The record stays, since a hint may still point at it; Locate
// reads the mark.
void DelaunaySubdivision::DeleteEdge(DirectedEdge* e)
{
    Splice(e, Oprev(e));
    Splice(Sym(e), Oprev(Sym(e)));
    reinterpret_cast<QuadEdge*>(e - e->num)->deleted = true;
}

// Turns the diagonal of the quadrilateral around e into the other one. The neighbours a and b are
// fetched first because the splices change the rings. The record is reused, so an edge held
// elsewhere now has other ends.
void DelaunaySubdivision::Swap(DirectedEdge* e)
{
    DirectedEdge* a = Oprev(e);
    DirectedEdge* b = Oprev(Sym(e));
    Splice(e, a);
    Splice(Sym(e), b);
    Splice(e, Lnext(a));
    Splice(Sym(e), Lnext(b));
    EndPoints(e, Sym(a)->origin, Sym(b)->origin);
}

int DelaunaySubdivision::NextRandom()
{
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState / 65536u) % 32768u);
}

bool DelaunaySubdivision::IsCorner(const Point& p) const
{
    return p == *corners[0] || p == *corners[1] || p == *corners[2];
}

// Walks to an edge of the face holding x, or one ending at x. The caller's x is left at its
// shifted position, up to 5e-6 away on each axis; null means that all eleven walks failed.
DirectedEdge* DelaunaySubdivision::Locate(Point& x)
{
    const double x0 = x.x, y0 = x.y;
    // There are four directed edges a record, so a longer walk must have met one twice and would
    // circle for ever; a new shift is tried instead.
    const std::size_t limit = 4 * records.size() + 10;
    // The walk may start anywhere in the mesh; an edge near x makes it short.
    DirectedEdge* start = hints->Near(x0, y0);
    if (!start || reinterpret_cast<QuadEdge*>(start - start->num)->deleted)
        start = startingEdge;
    for (int attempt = 0; attempt < 11; ++attempt) {
        // A small shift keeps the walk off exact collinear and co-circular ties.
        const int r1 = NextRandom();
        const int r2 = NextRandom();
        x.x = x0 + r1 / 32767.0 * 1e-5 - 5e-6;
        x.y = y0 + r2 / 32767.0 * 1e-5 - 5e-6;
        DirectedEdge* e = start;
        for (std::size_t steps = 0; steps <= limit; ++steps) {
            if (x == Org(e) || x == Dest(e))
                return e;
            // Turns the edge until x is not on its right, then moves to a neighbour for which that
            // still holds. When neither neighbour does, x is in the face left of e.
            if (RightOf(x, e))
                e = Sym(e);
            else if (!RightOf(x, Onext(e)))
                e = Onext(e);
            else if (!RightOf(x, Dprev(e)))
                e = Dprev(e);
            else
                return e;
        }
    }
    return nullptr;
}

// Works on a copy so that the caller's point is not shifted; the stored vertex is.
bool DelaunaySubdivision::InsertSite(const Point& x, std::vector<PointTriangle>* out)
{
    Point copy = x;
    return InsertSite(copy, out);
}

// Returns false, with the mesh unchanged, when no place is found or x meets an existing vertex.
// Triangles are appended to out, which is not cleared.
bool DelaunaySubdivision::InsertSite(Point& x, std::vector<PointTriangle>* out)
{
    DirectedEdge* e = Locate(x);
    if (!e || x == Org(e) || x == Dest(e))
        return false;
    if (OnEdge(x, e)) {
        // The edge under x goes, and x joins the merged face. Stepping back first leaves e on that
        // face's border, with the old edge as its Onext.
        e = Oprev(e);
        DeleteEdge(Onext(e));
    }

    DirectedEdge* base = MakeEdge();
    EndPoints(base, e->origin, NewVertex(x));
    Splice(base, e);
    startingEdge = base;
    hints->Add(x.x, x.y, base);
    // Adds the remaining spokes around the face: two more in a triangle, three in the
    // quadrilateral left by a deleted edge.
    do {
        base = Connect(e, Sym(base));
        e = Oprev(base);
    } while (Lnext(e) != startingEdge);

    for (;;) {
        DirectedEdge* t = Oprev(e);
        // Dest(t) is the far corner of the triangle across e. If x is inside that triangle's
        // circle, e becomes a spoke and the two edges behind it must be tested too.
        if (RightOf(Dest(t), e) && InCircle(Org(e), Dest(t), Dest(e), x)) {
            Swap(e);
            e = Oprev(e);
        } else if (Onext(e) == startingEdge) {
            break;
        } else {
            e = Lprev(Onext(e));
        }
    }

    if (out) {
        // Circles x once the swaps are done, so only final triangles are listed. They turn
        // clockwise, unlike the left-hand faces of GetTriangles.
        DirectedEdge* first = Sym(startingEdge);
        e = first;
        for (;;) {
            DirectedEdge* t = Oprev(e);
            out->push_back(PointTriangle{Org(e), Dest(e), Dest(t)});
            if (t == first)
                break;
            e = t;
        }
    }
    return true;
}

// Adds a site where the segment a-b crosses an edge, and returns how many were added. The ends a
// and b are not inserted. Crossings are found with z set to 0.
int DelaunaySubdivision::InsertEdge(const Point& a, const Point& b, std::vector<PointTriangle>* out)
{
    const Point A(a.x, a.y, 0.0), B(b.x, b.y, 0.0);
    int count = 0;
    // Records made by the insertions join the walk: the length is re-read each time.
    for (std::size_t i = 0; i < records.size(); ++i) {
        QuadEdge* q = &records[i];
        // The mark is read again for each k because an insertion may delete this very record.
        for (int k = 0; k < 4 && !q->deleted; ++k) {
            DirectedEdge* de = &q->e[k];
            if (!de->origin)
                continue;
            const Point s = Org(de), d = Dest(de);
            const Point S(s.x, s.y, 0.0), D(d.x, d.y, 0.0);
            double t = 0, v = 0;
            Point X;
            if (!A.ClosestPointsOfLines(B, S, D, t, v, X))
                continue;
            if (!(t > 0 && t < 1 && v > 0 && v < 1))
                continue;
            // A crossing this close to an end adds nothing, which also keeps spokes of a site just
            // added from being cut again close beside it.
            if (X.Distance(A) < 1e-4 || X.Distance(B) < 1e-4 || X.Distance(S) < 1e-4 ||
                X.Distance(D) < 1e-4)
                continue;
            double u = -1;
            if (s.x != d.x)
                u = (X.x - s.x) / (d.x - s.x);
            else if (s.y != d.y)
                u = (X.y - s.y) / (d.y - s.y);
            if (u > 0 && u < 1) {
                // Height comes from the mesh edge: from (0,0,0) to (10,0,4), a crossing at x = 5
                // has u = 0.5 and z = 2.
                Point p = s + (d - s) * u;
                if (InsertSite(p, out))
                    ++count;
            }
        }
    }
    return count;
}

// Each edge is reported twice, once in each direction, unless it touches a corner of the enclosing
// triangle.
void DelaunaySubdivision::ForEachEdge(const std::function<void(const Point&, const Point&)>& callback)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        QuadEdge* q = &records[i];
        if (q->deleted)
            continue;
        for (DirectedEdge& de : q->e) {
            if (!de.origin)
                continue;
            const Point& o = Org(&de);
            const Point& d = Dest(&de);
            if (IsCorner(o) || IsCorner(d))
                continue;
            callback(o, d);
        }
    }
}

int DelaunaySubdivision::GetTriangles(std::vector<PointTriangle>& out, bool skipCorners)
{
    // Marks left by an earlier call would hide faces, so they are cleared first.
    for (std::size_t i = 0; i < records.size(); ++i) {
        QuadEdge& q = records[i];
        if (q.deleted)
            continue;
        for (DirectedEdge& de : q.e)
            de.rightVisited = de.leftVisited = false;
    }
    // A face has three edges and an edge two faces, so 30 records mean about 20 triangles.
    out.reserve(out.size() + records.size() * 2 / 3 + 2);
    // Each face is taken from the edges that have it on their left. Walking the
    // faces on the right as well would list each face again with its first
    // vertex repeated: zero-area facets in an exported mesh.
    for (std::size_t i = 0; i < records.size(); ++i) {
        QuadEdge& q = records[i];
        if (q.deleted)
            continue;
        for (DirectedEdge& de : q.e) {
            DirectedEdge* e = &de;
            if (!e->origin || e->leftVisited)
                continue;
            const Point& p = Org(e);
            const Point& qd = Dest(e);
            DirectedEdge* ln = Lnext(e);
            DirectedEdge* lp = Lprev(e);
            const Point& r = Dest(ln);
            const bool corner = skipCorners && (IsCorner(p) || IsCorner(qd) || IsCorner(r));
            if (!ln->leftVisited && !lp->leftVisited && !corner)
                out.push_back(PointTriangle{p, qd, r});
            // Marked even when the face is skipped, so its other two edges do not bring it up
            // again.
            e->leftVisited = ln->leftVisited = lp->leftVisited = true;
        }
    }
    // Counts what out already held as well.
    return static_cast<int>(out.size());
}
