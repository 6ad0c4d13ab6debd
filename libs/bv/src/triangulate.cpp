#include "bv/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "ExactPredicates.h"
#include "InternalCheck.h"
#include "bv/PolledSort.h"

// Bowyer-Watson insertion into the triangulation of the enclosing triangle, as
// the sweep did, but each point is found by walking from the last triangle made
// and its cavity grows only across neighbouring triangles. The points go in
// along a Hilbert curve, so each walk is short and the whole run is close to
// linear after the sort. The Delaunay triangulation of the points and the three
// enclosing vertices is unique for points in general position, so the triangles
// are the sweep's; on grid and co-circular points the exact predicates keep it a
// triangulation.

namespace {

constexpr double kEps = 1e-8;
// A triangle counts as complete only when the sweep position is past its circle
// by more than the rounding of the circle itself.
constexpr double kCompleteSlack = 1e-10;

struct XY {
    double x, y;
};

// Counter-clockwise corners; nbr[i] lies across the edge opposite corner i.
struct Tri {
    int v[3];
    int nbr[3];
};

class Mesh {
public:
    // `xy` holds the points in insertion order, the enclosing vertices last, so
    // that the walks and cavities of neighbouring insertions touch neighbouring memory.
    Mesh(std::vector<XY> xy, int n) : xy_(std::move(xy)), n_(n)
    {
        tris_.reserve(2 * static_cast<std::size_t>(n) + 16);
        stamp_.reserve(tris_.capacity());
        startOf_.assign(static_cast<std::size_t>(n) + 3, -1);
        endOf_.assign(static_cast<std::size_t>(n) + 3, -1);
        // The enclosing triangle is listed clockwise: keep it counter-clockwise here.
        last_ = NewTri(n, n + 2, n + 1, -1, -1, -1);
    }

    void Insert(int p);

    template <class F> void ForEachTriangle(F&& f) const
    {
        for (std::size_t t = 0; t < tris_.size(); ++t)
            if (stamp_[t] != kDead)
                f(tris_[t]);
    }

private:
    static constexpr int kDead = std::numeric_limits<int>::min();

    double Orient(int a, int b, int c) const
    {
        const XY &pa = xy_[a], &pb = xy_[b], &pc = xy_[c];
        return Orient2dSign(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
    }
    bool CircleHolds(const Tri& t, int p) const
    {
        const XY &a = xy_[t.v[0]], &b = xy_[t.v[1]], &c = xy_[t.v[2]], &d = xy_[p];
        return InCircleSign(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y) > 0;
    }

    int NewTri(int a, int b, int c, int na, int nb, int nc)
    {
        int t;
        if (!free_.empty()) {
            t = free_.back();
            free_.pop_back();
        } else {
            t = static_cast<int>(tris_.size());
            tris_.push_back({});
            stamp_.push_back(0);
        }
        tris_[t] = Tri{{a, b, c}, {na, nb, nc}};
        stamp_[t] = 0;
        return t;
    }

    int Locate(int p);
    int LocateByScan(int p) const;

    const std::vector<XY> xy_;
    const int n_;
    std::vector<Tri> tris_;
    // Per triangle: kDead for a free slot; s when insertion s took it into its
    // cavity, -s - 1 when insertion s tested it and left it out.
    std::vector<int> stamp_;
    std::vector<int> free_;
    std::vector<int> startOf_, endOf_;  // new triangles by the first and second vertex of their outer edge
    std::vector<int> stack_, cavity_;
    struct Rim {
        int a, b, outside;
    };
    std::vector<Rim> rim_;
    int last_ = 0;
    uint32_t turn_ = 0;
    int serial_ = 0;
};

// The visibility walk ends in a Delaunay triangulation; the step limit and the
// scan behind it only guard against a broken invariant.
int Mesh::Locate(int p)
{
    int t = last_;
    const std::size_t limit = 4 * tris_.size() + 16;
    for (std::size_t step = 0; step < limit; ++step) {
        const Tri& tri = tris_[t];
        // Turning the first edge tried keeps the walk from circling on ties.
        const int start = static_cast<int>(turn_++ % 3);
        int across = -1;
        for (int k = 0; k < 3 && across < 0; ++k) {
            const int i = (start + k) % 3;
            if (Orient(tri.v[(i + 1) % 3], tri.v[(i + 2) % 3], p) < 0)
                across = i;
        }
        if (across < 0)
            return t;
        t = tri.nbr[across];
        if (t < 0)
            return -1;  // outside the enclosing triangle
    }
    BV_VERIFY(false, "Triangulate: point location did not settle");
    return LocateByScan(p);
}

int Mesh::LocateByScan(int p) const
{
    for (std::size_t t = 0; t < tris_.size(); ++t) {
        if (stamp_[t] == kDead)
            continue;
        const Tri& tri = tris_[t];
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i)
            inside = Orient(tri.v[(i + 1) % 3], tri.v[(i + 2) % 3], p) >= 0;
        if (inside)
            return static_cast<int>(t);
    }
    return -1;
}

void Mesh::Insert(int p)
{
    const int first = Locate(p);
    // A point outside the enclosing triangle cannot happen; a repeated point lies
    // on the circles of the triangles around it and opens no cavity.
    if (first < 0 || !CircleHolds(tris_[first], p))
        return;

    const int mark = ++serial_;
    cavity_.clear();
    rim_.clear();
    stack_.assign(1, first);
    stamp_[first] = mark;
    while (!stack_.empty()) {
        const int t = stack_.back();
        stack_.pop_back();
        cavity_.push_back(t);
        const Tri& tri = tris_[t];
        for (int i = 0; i < 3; ++i) {
            const int a = tri.v[(i + 1) % 3], b = tri.v[(i + 2) % 3];
            const int nb = tri.nbr[i];
            if (nb >= 0 && stamp_[nb] == mark)
                continue;
            if (nb >= 0 && stamp_[nb] != -mark - 1 && CircleHolds(tris_[nb], p)) {
                stamp_[nb] = mark;
                stack_.push_back(nb);
                continue;
            }
            if (nb >= 0)
                stamp_[nb] = -mark - 1;
            rim_.push_back({a, b, nb});
        }
    }

    for (int t : cavity_) {
        stamp_[t] = kDead;
        free_.push_back(t);
    }
    // The cavity is star-shaped from p, so every rim edge sees it on its left.
    for (const Rim& r : rim_) {
        BV_VERIFY(Orient(r.a, r.b, p) > 0, "Triangulate: cavity not seen from the new point");
        const int t = NewTri(r.a, r.b, p, -1, -1, r.outside);
        startOf_[r.a] = t;
        endOf_[r.b] = t;
        if (r.outside >= 0) {
            Tri& o = tris_[r.outside];
            for (int i = 0; i < 3; ++i)
                if (o.v[(i + 1) % 3] == r.b && o.v[(i + 2) % 3] == r.a)
                    o.nbr[i] = t;
        }
    }
    for (const Rim& r : rim_) {
        const int t = startOf_[r.a];
        tris_[t].nbr[0] = startOf_[r.b];  // across b-p: the triangle whose rim starts at b
        tris_[t].nbr[1] = endOf_[r.a];    // across p-a: the one whose rim ends at a
        last_ = t;
    }
}

// Position along a Hilbert curve over a 2^16 grid.
uint64_t HilbertIndex(uint32_t x, uint32_t y)
{
    constexpr uint32_t side = 1u << 16;
    uint64_t d = 0;
    for (uint32_t s = side / 2; s > 0; s /= 2) {
        const uint32_t rx = (x & s) ? 1 : 0;
        const uint32_t ry = (y & s) ? 1 : 0;
        d += static_cast<uint64_t>(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = side - 1 - x;
                y = side - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// Around the insertions, which ask between points, the sorts and loops over
// every point or triangle are told of their work: on millions of points each
// takes as long as the insertions of a great many asks.
constexpr std::size_t kWorkPerAsk = std::size_t(1) << 20;  // comparisons
constexpr std::size_t kItemWork = 16;                       // a point keyed or a triangle made, in comparisons

// Empty when `stopped` ended it.
std::vector<int> HilbertOrder(const std::vector<Point>& pts, int n, double xmin, double ymin, double dmax,
                              bv::detail::PollEvery& every, const bool& stopped)
{
    // Filled as it is reserved, so that the pages of millions of items are
    // touched between asks rather than all at once.
    std::vector<std::pair<uint64_t, int>> keyed;
    keyed.reserve(static_cast<std::size_t>(n));
    const double scale = 65535.0 / dmax;
    for (int i = 0; i < n && !stopped; ++i) {
        const double fx = std::clamp((pts[i].x - xmin) * scale, 0.0, 65535.0);
        const double fy = std::clamp((pts[i].y - ymin) * scale, 0.0, 65535.0);
        keyed.emplace_back(HilbertIndex(static_cast<uint32_t>(fx), static_cast<uint32_t>(fy)), i);
        every.Done(kItemWork);
    }
    if (stopped || !bv::detail::PolledSort(keyed.begin(), keyed.end(), std::less<>(), every, stopped))
        return {};
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n) + 3);
    for (int i = 0; i < n && !stopped; ++i) {
        order.push_back(keyed[i].second);
        every.Done(1);
    }
    return order;
}

DelaunayTriangle MakeOutputTriangle(const std::vector<Point>& pts, int a, int b, int c, double xLast)
{
    DelaunayTriangle t;
    t.p1 = a;
    t.p2 = b;
    t.p3 = c;
    const Point &pa = pts[a], &pb = pts[b], &pc = pts[c];
    if (!BuildCircumCircle(pa, pb, pc, t.xc, t.yc, t.r) || !std::isfinite(t.xc) || !std::isfinite(t.yc) ||
        !std::isfinite(t.r)) {
        t.xc = (pa.x + pb.x + pc.x) / 3.0;
        t.yc = (pa.y + pb.y + pc.y) / 3.0;
        t.r = std::numeric_limits<double>::infinity();
    }
    // The sweep had set aside every triangle whose circle the last point had passed.
    t.complete = xLast - (t.xc + t.r) > kCompleteSlack * (std::fabs(t.xc) + t.r + std::fabs(xLast));
    return t;
}

} // namespace

bool BuildCircumCircle(const Point& a, const Point& b, const Point& c, double& xc, double& yc,
                       double& r)
{
    if (std::fabs(a.y - b.y) < kEps && std::fabs(b.y - c.y) < kEps)
        return false;
    double cx, cy;
    if (std::fabs(b.y - a.y) < kEps) {
        double m2 = -(c.x - b.x) / (c.y - b.y);
        cx = (a.x + b.x) / 2.0;
        cy = m2 * (cx - (b.x + c.x) / 2.0) + (b.y + c.y) / 2.0;
    } else if (std::fabs(c.y - b.y) < kEps) {
        double m1 = -(b.x - a.x) / (b.y - a.y);
        cx = (b.x + c.x) / 2.0;
        cy = m1 * (cx - (a.x + b.x) / 2.0) + (a.y + b.y) / 2.0;
    } else {
        double m1 = -(b.x - a.x) / (b.y - a.y);
        double m2 = -(c.x - b.x) / (c.y - b.y);
        double mx1 = (a.x + b.x) / 2.0, mx2 = (b.x + c.x) / 2.0;
        double my1 = (a.y + b.y) / 2.0, my2 = (b.y + c.y) / 2.0;
        cx = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
        cy = m1 * (cx - mx1) + my1;
    }
    xc = cx;
    yc = cy;
    r = std::hypot(b.x - cx, b.y - cy);
    return true;
}

int Triangulate(std::vector<Point>& points, std::vector<DelaunayTriangle>& triangles, int& count,
                std::vector<DelaunayEdge>* edges, const std::function<bool(double share)>& keepGoing)
{
    count = 0;
    if (edges)
        edges->clear();
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return 0;

    bool stopped = false;
    double share = 0.0;  // of the points inserted
    bv::detail::PollEvery every(
        [&] {
            if (keepGoing && !stopped)
                stopped = !keepGoing(share);
        },
        kWorkPerAsk);
    // Ties in x are ordered by y so that the result does not depend on the sort.
    if (!bv::detail::PolledSort(
            points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }, every, stopped))
        return kTriangulateStopped;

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

    // The mesh numbers the points in insertion order; `order` maps them back.
    std::vector<int> order = HilbertOrder(points, n, xmin, ymin, dmax, every, stopped);
    if (order.empty())
        return kTriangulateStopped;
    for (int i = n; i < n + 3; ++i)
        order.push_back(i);
    std::vector<XY> xy;
    xy.reserve(order.size());
    for (std::size_t i = 0; i < order.size() && !stopped; ++i) {
        xy.push_back({points[order[i]].x, points[order[i]].y});
        every.Done(kItemWork);
    }
    if (stopped)
        return kTriangulateStopped;
    Mesh mesh(std::move(xy), n);
    // A few million points take seconds: whoever waits may stop it between them.
    constexpr int kPointsPerAsk = 4096;
    for (int p = 0; p < n; ++p) {
        if (keepGoing && p % kPointsPerAsk == 0 && !keepGoing(static_cast<double>(p) / n))
            return kTriangulateStopped;
        mesh.Insert(p);
    }
    share = 1.0;

    // Every triangulation of m points with a three-sided hull has 2m - 5
    // triangles, so the sweep's limit of 4n open triangles is never reached with
    // exact predicates: kTriangulateTooManyOpen stays for callers that check it.
    const double xLast = points[n - 1].x;
    const std::size_t first = triangles.size();
    triangles.reserve(first + 2 * static_cast<std::size_t>(n));
    mesh.ForEachTriangle([&](const Tri& t) {
        if (stopped)
            return;
        every.Done(kItemWork);
        // Clockwise, as the enclosing triangle is given.
        const int v[3] = {order[t.v[0]], order[t.v[2]], order[t.v[1]]};
        if (v[0] >= n || v[1] >= n || v[2] >= n) {
            if (edges)
                for (int i = 0; i < 3; ++i)
                    if (v[i] < n && v[(i + 1) % 3] < n)
                        edges->push_back({v[i], v[(i + 1) % 3]});
            return;
        }
        triangles.push_back(MakeOutputTriangle(points, v[0], v[1], v[2], xLast));
    });
    if (stopped) {
        triangles.resize(first);
        if (edges)
            edges->clear();
        return kTriangulateStopped;
    }
    count = static_cast<int>(triangles.size() - first);
    return 0;
}
