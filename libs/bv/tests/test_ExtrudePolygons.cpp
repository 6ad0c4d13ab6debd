#include "bv/ExtrudePolygons.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/VertexHash.h"
#include "bv/PolygonObject.h"
#include "polyline_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Welds the faces' corners and checks that every directed edge appears once
// and its reverse once: a closed, consistently oriented solid.
void ExpectClosedAndConsistent(const std::vector<CFace2>& faces)
{
    VertexHash hash(0.0025, 50000);
    std::map<std::pair<int, int>, int> directed;
    for (const CFace2& f : faces) {
        int idx[3];
        for (int k = 0; k < 3; ++k)
            idx[k] = hash.FindOrAdd(Point(f.v[k].x, f.v[k].y, f.v[k].z));
        if (idx[0] == idx[1] || idx[1] == idx[2] || idx[2] == idx[0])
            continue;
        for (int k = 0; k < 3; ++k)
            ++directed[{idx[k], idx[(k + 1) % 3]}];
    }
    for (const auto& [e, n] : directed) {
        EXPECT_EQ(n, 1) << e.first << "->" << e.second;
        auto back = directed.find({e.second, e.first});
        EXPECT_TRUE(back != directed.end() && back->second == 1)
            << "open edge " << e.first << "-" << e.second;
    }
}

TEST(ExtrudePolygons, UnitSquareGivesTwelveOutwardFacesOfAClosedSolid)
{
    const auto faces = BuildExtrusionFaces({Rect(0, 0, 1, 1)}, 1.0f, 0.0f);
    ASSERT_EQ(faces.size(), 12u);
    int up = 0, down = 0, walls = 0;
    for (const CFace2& f : faces) {
        EXPECT_TRUE(f.CheckOrder());
        if (f.normal.z > 0.5f) {
            ++up;
            for (const auto& v : f.v)
                EXPECT_EQ(v.z, 1.0f);
        } else if (f.normal.z < -0.5f) {
            ++down;
            for (const auto& v : f.v)
                EXPECT_EQ(v.z, 0.0f);
        } else {
            ++walls;
            // Outward from a counter-clockwise outline: away from the square's centre.
            double cx = (f.v[0].x + f.v[1].x + f.v[2].x) / 3 - 0.5;
            double cy = (f.v[0].y + f.v[1].y + f.v[2].y) / 3 - 0.5;
            EXPECT_GT(cx * f.normal.x + cy * f.normal.y, 0);
        }
    }
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 2);
    EXPECT_EQ(walls, 8);
    ExpectClosedAndConsistent(faces);

    auto obj = ExtrudePolygons({Rect(0, 0, 1, 1)}, 1.0f, 0.0f);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->GetKind(), 0);
    EXPECT_EQ(obj->GetTriangleCount(), 12u);
}

TEST(ExtrudePolygons, RepeatedClosingPointAndDroppedPointsStillCloseTheSolid)
{
    CPolyline closed = Rect(0, 0, 2, 1);
    closed.Add(Point(0, 0, 0));
    const auto closedFaces = BuildExtrusionFaces({closed}, 3.0f, 1.0f);
    EXPECT_EQ(closedFaces.size(), 12u);
    ExpectClosedAndConsistent(closedFaces);

    // A point the simplification drops must not leave a wall vertex without a cap vertex.
    CPolyline bump;
    for (const Point& p : {Point(0, 0, 0), Point(1, 0.00001, 0), Point(2, 0, 0), Point(2, 1, 0), Point(0, 1, 0)})
        bump.Add(p);
    ExpectClosedAndConsistent(BuildExtrusionFaces({bump}, 1.0f, 0.0f));

    // A ring: outer counter-clockwise, hole clockwise, so every wall faces out of the material.
    ExpectClosedAndConsistent(BuildExtrusionFaces({Rect(0, 0, 3, 3), Rect(1, 1, 2, 2, 0, false)}, 1.0f, 0.0f));
}

TEST(ExtrudePolygons, NoOutlinesGiveAnEmptyObject)
{
    EXPECT_TRUE(BuildExtrusionFaces({}, 1.0f, 0.0f).empty());
    auto obj = ExtrudePolygons({}, 1.0f, 0.0f);
    ASSERT_TRUE(obj);
    EXPECT_TRUE(obj->IsEmpty());
}

} // namespace

namespace {

double TopCapArea(const std::vector<CFace2>& faces)
{
    double area = 0;
    for (const CFace2& f : faces)
        if (f.normal.z > 0.5f) {
            const Pointf a = f.v[1] - f.v[0], b = f.v[2] - f.v[0];
            area += 0.5 * std::fabs(a.x * b.y - a.y * b.x);
        }
    return area;
}

// `count` bars across and `count` bars down, 2 * count + 1 long and 1 wide,
// each crossing every bar of the other kind at four points and touching none.
std::vector<CPolyline> Lattice(int count)
{
    std::vector<CPolyline> bars;
    const double end = 2.0 * count;
    for (int i = 0; i < count; ++i) {
        bars.push_back(Rect(-1, 2.0 * i + 0.5, end, 2.0 * i + 1.5));
        bars.push_back(Rect(2.0 * i + 0.5, -1, 2.0 * i + 1.5, end));
    }
    return bars;
}

}  // namespace

// Outlines that cross are made into outlines that only meet before the caps
// are tessellated: the caps cover what the odd rule covers (the overlap of two
// squares is left open).
TEST(ExtrudePolygons, CrossingOutlinesGiveTheOddRuleRegionAsAClosedSolid)
{
    ExtrusionLoad load;
    const std::vector<CFace2> faces = BuildExtrusionFaces({Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)}, 1.0f, 0.0f, &load);
    EXPECT_EQ(load.fit, ExtrusionFit::kFits);
    EXPECT_EQ(load.crossings, 2u);
    EXPECT_NEAR(TopCapArea(faces), 16 + 16 - 2 * 4, 1e-3);

    // Seventy bars each way cross 19,600 times, each overlap left open.
    const std::vector<CFace2> lattice = BuildExtrusionFaces(Lattice(70), 1.0f, 0.0f, &load);
    EXPECT_EQ(load.fit, ExtrusionFit::kFits);
    EXPECT_EQ(load.crossings, 4u * 70 * 70);
    EXPECT_NEAR(TopCapArea(lattice), 2 * 70 * 141.0 - 2 * 70 * 70, 1e-2);
}

// What the tessellator is asked is measured before it starts: outlines with
// more points, or more crossings, than a part can have give no faces and say
// which; those just inside the bounds fit. The measuring itself is bounded:
// nested outlines far closer together than their edges are long cannot make
// it compare every edge with every other.
TEST(ExtrudePolygons, OutlinesPastWhatAPartCanHaveAreRefusedBeforeTessellating)
{
    std::vector<CPolyline> nested;
    for (int i = 0; i < 3000; ++i)
        nested.push_back(Rect(-1 - 0.01 * i, -1 - 0.01 * i, 1 + 0.01 * i, 1 + 0.01 * i));
    const auto squares = [](std::size_t points) {
        std::vector<CPolyline> all;
        for (std::size_t i = 0; i < points / 4; ++i)
            all.push_back(Rect(3.0 * (i % 1000), 3.0 * (i / 1000), 3.0 * (i % 1000) + 1, 3.0 * (i / 1000) + 1));
        return all;
    };
    const struct {
        const char* what;
        std::vector<CPolyline> outlines;
        ExtrusionFit fit;
    } cases[] = {
        {"bars crossing just within the bound", Lattice(70), ExtrusionFit::kFits},
        {"bars crossing past the bound", Lattice(75), ExtrusionFit::kTooManyCrossings},
        {"3000 nested squares", nested, ExtrusionFit::kFits},
        {"points just within the bound", squares(kMaxExtrusionPoints), ExtrusionFit::kFits},
        {"points past the bound", squares(kMaxExtrusionPoints + 4), ExtrusionFit::kTooManyPoints},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<Point>> rings;
        for (const CPolyline& outline : c.outlines)
            rings.push_back(outline.points);
        EXPECT_EQ(MeasureExtrusion(rings).fit, c.fit);
        if (c.fit != ExtrusionFit::kFits) {
            ExtrusionLoad load;
            EXPECT_TRUE(BuildExtrusionFaces(c.outlines, 1.0f, 0.0f, &load).empty());
            EXPECT_EQ(load.fit, c.fit);
        }
    }
}
