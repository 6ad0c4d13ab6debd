#include "reference_triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ExactPredicates.h"

namespace reference {

namespace {

// A triangle completes only when the sweep is past its circle by more than the
// rounding of the circle itself, so that no later point can still fall inside.
constexpr double kCompleteSlack = 1e-10;

// False for a triangle without area (its three points on one line, or a point
// repeated): it would end in the output as a zero-area facet. The sides are
// judged exactly, so a triangle with area is never dropped: that would leave a
// hole that later insertions fill with overlapping triangles. When rounding
// leaves such a triangle without a finite circle, it stays open to the end.
bool MakeTriangle(const std::vector<Point>& pts, int a, int b, int c, DelaunayTriangle& t)
{
    t = DelaunayTriangle{};
    t.p1 = a;
    t.p2 = b;
    t.p3 = c;
    const Point &pa = pts[a], &pb = pts[b], &pc = pts[c];
    if (Orient2dSign(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y) == 0)
        return false;
    if (!BuildCircumCircle(pa, pb, pc, t.xc, t.yc, t.r) || !std::isfinite(t.xc) || !std::isfinite(t.yc) ||
        !std::isfinite(t.r)) {
        t.xc = (pa.x + pb.x + pc.x) / 3.0;
        t.yc = (pa.y + pb.y + pc.y) / 3.0;
        t.r = std::numeric_limits<double>::infinity();
    }
    return true;
}

bool IsComplete(const DelaunayTriangle& t, double xp)
{
    return xp - (t.xc + t.r) > kCompleteSlack * (std::fabs(t.xc) + t.r + std::fabs(xp));
}

// Strictly inside the circumcircle, judged exactly from the clockwise corners
// (the rounded circle would let neighbouring triangles disagree about a
// co-circular point, and the cavity would no longer be seen whole from it).
bool CircleHolds(const std::vector<Point>& pts, const DelaunayTriangle& t, const Point& p)
{
    const Point &a = pts[t.p1], &b = pts[t.p2], &c = pts[t.p3];
    return InCircleSign(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y) < 0;
}

bool SameEdge(const DelaunayEdge& j, const DelaunayEdge& k)
{
    return (j.p1 == k.p2 && j.p2 == k.p1) || (j.p1 == k.p1 && j.p2 == k.p2);
}

void AddInputEdges(const DelaunayTriangle& t, int n, std::vector<DelaunayEdge>& edges)
{
    const int v[3] = {t.p1, t.p2, t.p3};
    for (int i = 0; i < 3; ++i) {
        int a = v[i], b = v[(i + 1) % 3];
        if (a < n && b < n)
            edges.push_back({a, b});
    }
}

} // namespace

int Triangulate(std::vector<Point>& points, std::vector<DelaunayTriangle>& triangles, int& count,
                std::vector<DelaunayEdge>* edges)
{
    count = 0;
    if (edges)
        edges->clear();
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return 0;
    const std::size_t limit = 4 * static_cast<std::size_t>(n);

    // Ties in x are ordered by y so that the result does not depend on the sort.
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });

    double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (const Point& p : points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    double dmax = std::max(xmax - xmin, ymax - ymin);
    // All points at one place: give the enclosing triangle a size all the same.
    if (!(dmax > 0))
        dmax = 1.0;
    const double xmid = (xmax + xmin) / 2.0, ymid = (ymax + ymin) / 2.0;
    points.emplace_back(xmid - 20 * dmax, ymid - dmax, 0.0);
    points.emplace_back(xmid, ymid + 20 * dmax, 0.0);
    points.emplace_back(xmid + 20 * dmax, ymid - dmax, 0.0);

    std::vector<DelaunayTriangle> open;
    std::vector<DelaunayTriangle> done;
    open.reserve(limit);
    done.reserve(3 * static_cast<std::size_t>(n));
    {
        DelaunayTriangle first;
        MakeTriangle(points, n, n + 1, n + 2, first);
        open.push_back(first);
    }

    std::vector<DelaunayEdge> cavity;
    cavity.reserve(200);
    for (int i = 0; i < n; ++i) {
        const double xp = points[i].x;
        cavity.clear();
        // Stable compaction: triangles leave the open list without reordering the rest.
        std::size_t keep = 0;
        for (std::size_t j = 0; j < open.size(); ++j) {
            DelaunayTriangle& t = open[j];
            if (IsComplete(t, xp)) {
                t.complete = true;
                done.push_back(t);
                continue;
            }
            if (CircleHolds(points, t, points[i])) {
                cavity.push_back({t.p1, t.p2});
                cavity.push_back({t.p2, t.p3});
                cavity.push_back({t.p3, t.p1});
                continue;
            }
            open[keep++] = t;
        }
        open.resize(keep);

        for (std::size_t j = 0; j + 1 < cavity.size(); ++j)
            for (std::size_t k = j + 1; k < cavity.size(); ++k)
                if (SameEdge(cavity[j], cavity[k])) {
                    cavity[j] = DelaunayEdge{};
                    cavity[k] = DelaunayEdge{};
                }

        for (const DelaunayEdge& e : cavity) {
            if (e.p1 < 0)
                continue;
            if (open.size() >= limit)
                return kTriangulateTooManyOpen;
            DelaunayTriangle t;
            if (MakeTriangle(points, e.p1, e.p2, i, t))
                open.push_back(t);
        }
    }

    std::size_t first = triangles.size();
    triangles.insert(triangles.end(), open.begin(), open.end());
    triangles.insert(triangles.end(), done.begin(), done.end());

    std::size_t keep = first;
    for (std::size_t j = first; j < triangles.size(); ++j) {
        const DelaunayTriangle& t = triangles[j];
        if (t.p1 >= n || t.p2 >= n || t.p3 >= n) {
            if (edges)
                AddInputEdges(t, n, *edges);
            continue;
        }
        triangles[keep++] = t;
    }
    triangles.resize(keep);
    count = static_cast<int>(keep - first);
    return 0;
}

} // namespace reference
