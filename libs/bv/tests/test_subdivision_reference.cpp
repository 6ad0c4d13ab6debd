// The quad-edge subdivision against the plain one it grew from, and the empty
// circle property judged exactly over a large run.
#include "bv/DelaunaySubdivision.h"
#include "../src/ExactPredicates.h"
#include "reference_subdivision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Vertex = std::tuple<double, double, double>;
using Face = std::array<Vertex, 3>;

Vertex V(const Point& p) { return {p.x, p.y, p.z}; }

// Faces rotated to start at their smallest vertex, so the turning sense counts.
std::set<Face> FaceSet(const std::vector<PointTriangle>& tris)
{
    std::set<Face> s;
    for (const auto& t : tris) {
        Face f{V(t.vertex0), V(t.vertex1), V(t.vertex2)};
        std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
        s.insert(f);
    }
    return s;
}

std::vector<Point> RandomSites(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-90, 90), h(0, 5);
    std::vector<Point> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(u(gen), u(gen) * 0.5, h(gen));
    return p;
}

const Point kA(-1000, -1000, 0), kB(1000, -1000, 0), kC(0, 1000, 0);

TEST(SubdivisionReference, RandomSitesGiveTheSameTrianglesAsWalkingFromTheNewestVertex)
{
    DelaunaySubdivision fast(kA, kB, kC);
    reference::Subdivision plain(kA, kB, kC);
    for (const Point& p : RandomSites(10000, 3)) {
        ASSERT_EQ(fast.InsertSite(p), plain.InsertSite(p));
    }
    for (bool skipCorners : {true, false}) {
        std::vector<PointTriangle> a, b;
        fast.GetTriangles(a, skipCorners);
        plain.GetTriangles(b, skipCorners);
        EXPECT_EQ(a.size(), b.size());
        EXPECT_EQ(FaceSet(a), FaceSet(b));
    }
}

// Across every inner edge, the far corner of one face lies on or outside the
// circle of the other, judged in exact arithmetic.
TEST(SubdivisionReference, LargeRunKeepsEveryEdgeDelaunay)
{
    DelaunaySubdivision sub(kA, kB, kC);
    for (const Point& p : RandomSites(100000, 4))
        sub.InsertSite(p);
    std::vector<PointTriangle> tris;
    sub.GetTriangles(tris, false);
    std::map<std::pair<Vertex, Vertex>, Vertex> across;  // directed edge -> the third corner of its face
    for (const auto& t : tris) {
        const Vertex v[3] = {V(t.vertex0), V(t.vertex1), V(t.vertex2)};
        for (int i = 0; i < 3; ++i)
            across[{v[i], v[(i + 1) % 3]}] = v[(i + 2) % 3];
    }
    std::size_t checked = 0;
    for (const auto& t : tris) {
        const Point* c[3] = {&t.vertex0, &t.vertex1, &t.vertex2};
        // The outer face is listed clockwise; only real faces are judged.
        if (Orient2dSign(c[0]->x, c[0]->y, c[1]->x, c[1]->y, c[2]->x, c[2]->y) <= 0)
            continue;
        for (int i = 0; i < 3; ++i) {
            auto it = across.find({V(*c[(i + 1) % 3]), V(*c[i])});
            if (it == across.end())
                continue;
            const auto& [dx, dy, dz] = it->second;
            ASSERT_LE(InCircleSign(c[0]->x, c[0]->y, c[1]->x, c[1]->y, c[2]->x, c[2]->y, dx, dy), 0);
            ++checked;
        }
    }
    EXPECT_GT(checked, 500000u);
}

} // namespace
