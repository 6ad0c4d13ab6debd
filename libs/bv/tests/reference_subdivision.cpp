/*
 * Builds a Delaunay triangulation one site at a time inside a starting triangle, on quad-edge
 * records. An insertion finds the edge or triangle holding the site, joins the site to the corners
 * around it, then flips the surrounding edges that fail the circle test. The newest spoke becomes
 * the start of the next search, so both the order of sites and the random state carried between
 * calls shape the result. Triangles are read off at the end by walking the edges that are still
 * alive.
 */
#include "reference_subdivision.h"

using namespace quadedge;

namespace reference {

Subdivision::Subdivision(const Point& a, const Point& b, const Point& c)
{
    corners[0] = std::make_shared<Point>(a);
    corners[1] = std::make_shared<Point>(b);
    corners[2] = std::make_shared<Point>(c);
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

DirectedEdge* Subdivision::MakeEdge()
{
    // A deque never moves its elements when it grows at the end, so edge pointers held elsewhere
    // stay valid.
    records.emplace_back();
    return &records.back().e[0];
}

// Adds an edge from the end of a to the start of b, closing off a face to the left of all three.
DirectedEdge* Subdivision::Connect(DirectedEdge* a, DirectedEdge* b)
{
    DirectedEdge* e = MakeEdge();
    Splice(e, Lnext(a));
    Splice(Sym(e), b);
    EndPoints(e, Sym(a)->origin, b->origin);
    return e;
}

void Subdivision::DeleteEdge(DirectedEdge* e)
{
    Splice(e, Oprev(e));
    Splice(Sym(e), Oprev(Sym(e)));
    // The record stays in the deque, only marked. Stepping back by num reaches its first edge,
    // which is taken as the address of the record itself.
    reinterpret_cast<QuadEdge*>(e - e->num)->deleted = true;
}

// Turns the diagonal of the quadrilateral formed by the two triangles beside e: it is unhooked at
// both ends, then joined to the two opposite corners.
void Subdivision::Swap(DirectedEdge* e)
{
    DirectedEdge* a = Oprev(e);
    DirectedEdge* b = Oprev(Sym(e));
    Splice(e, a);
    Splice(Sym(e), b);
    Splice(e, Lnext(a));
    Splice(Sym(e), Lnext(b));
    EndPoints(e, Sym(a)->origin, Sym(b)->origin);
}

int Subdivision::NextRandom()
{
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState / 65536u) % 32768u);
}

bool Subdivision::IsCorner(const Point& p) const
{
    return p == *corners[0] || p == *corners[1] || p == *corners[2];
}

DirectedEdge* Subdivision::Locate(Point& x)
{
    const double x0 = x.x, y0 = x.y;
    const std::size_t limit = 4 * records.size() + 10;
    for (int attempt = 0; attempt < 11; ++attempt) {
        const int r1 = NextRandom();
        const int r2 = NextRandom();
        // Shifts each coordinate by at most 5e-6: a draw of 0 gives -5e-6, 32767 gives +5e-6. The
        // caller's point is changed, and each attempt shifts from the original position, so shifts
        // do not add up.
        x.x = x0 + r1 / 32767.0 * 1e-5 - 5e-6;
        x.y = y0 + r2 / 32767.0 * 1e-5 - 5e-6;
        DirectedEdge* e = startingEdge;
        // The step limit ends a walk that circles; another shift is then tried, and null comes
        // back after 11 failed attempts.
        for (std::size_t steps = 0; steps <= limit; ++steps) {
            if (x == Org(e) || x == Dest(e))
                return e;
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

bool Subdivision::InsertSite(const Point& site)
{
    Point x = site;
    DirectedEdge* e = Locate(x);
    if (!e || x == Org(e) || x == Dest(e))
        return false;
    // A site on an edge belongs to both triangles beside it. Removing the edge leaves one
    // four-sided hole, which the loop below fills with four spokes instead of three.
    if (OnEdge(x, e)) {
        e = Oprev(e);
        DeleteEdge(Onext(e));
    }
    DirectedEdge* base = MakeEdge();
    EndPoints(base, e->origin, std::make_shared<Point>(x));
    Splice(base, e);
    startingEdge = base;
    do {
        base = Connect(e, Sym(base));
        e = Oprev(base);
    } while (Lnext(e) != startingEdge);
    // Goes round the edges facing the new site. After a flip, e steps to an edge newly exposed to
    // the site, which must be tested as well; the round ends on reaching the first spoke.
    for (;;) {
        DirectedEdge* t = Oprev(e);
        if (RightOf(Dest(t), e) && InCircle(Org(e), Dest(t), Dest(e), x)) {
            Swap(e);
            e = Oprev(e);
        } else if (Onext(e) == startingEdge) {
            break;
        } else {
            e = Lprev(Onext(e));
        }
    }
    return true;
}

int Subdivision::GetTriangles(std::vector<PointTriangle>& out, bool skipCorners)
{
    // Marks from an earlier call would hide triangles, so they are cleared first.
    for (auto& q : records)
        for (DirectedEdge& de : q.e)
            de.leftVisited = false;
    for (auto& q : records) {
        if (q.deleted)
            continue;
        for (DirectedEdge& de : q.e) {
            DirectedEdge* e = &de;
            if (!e->origin || e->leftVisited)
                continue;
            DirectedEdge* ln = Lnext(e);
            DirectedEdge* lp = Lprev(e);
            const Point &p = Org(e), &qd = Dest(e), &r = Dest(ln);
            const bool corner = skipCorners && (IsCorner(p) || IsCorner(qd) || IsCorner(r));
            if (!ln->leftVisited && !lp->leftVisited && !corner)
                out.push_back(PointTriangle{p, qd, r});
            // Marking all three sides lets a triangle be reported once, not once for each edge.
            e->leftVisited = ln->leftVisited = lp->leftVisited = true;
        }
    }
    return static_cast<int>(out.size());
}

} // namespace reference
