#include "bv/ExtrudePolygons.h"

#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/Tessellator.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"

namespace {

CFace2 OrientedFace(const Point& a, const Point& b, const Point& c, const Point& normal)
{
    CFace2 f(a, b, c, normal);
    f.FixOrder();
    return f;
}

} // namespace

std::vector<CFace2> BuildExtrusionFaces(const std::vector<CPolyline>& outlines, float top, float bottom)
{
    const double zTop = top, zBottom = bottom;

    std::vector<std::vector<Point>> rings;
    rings.reserve(outlines.size());
    for (const CPolyline& outline : outlines)
        rings.push_back(Tessellator::PrepareContour(outline));

    Tessellator& tess = Tessellator::Get();
    tess.triangles.clear();
    tess.SetWindingRule(BV_TESS_WINDING_ODD);
    tess.BeginPolygon();
    for (const auto& ring : rings)
        tess.AddContourPoints(ring);
    tess.EndPolygon();

    std::vector<CFace2> faces;
    faces.reserve(2 * tess.triangles.size());
    const Point up(0, 0, 1), down(0, 0, -1);
    for (const PointTriangle& t : tess.triangles) {
        faces.push_back(OrientedFace(Point(t.vertex0.x, t.vertex0.y, zTop), Point(t.vertex1.x, t.vertex1.y, zTop),
                                     Point(t.vertex2.x, t.vertex2.y, zTop), up));
        faces.push_back(OrientedFace(Point(t.vertex0.x, t.vertex0.y, zBottom),
                                     Point(t.vertex1.x, t.vertex1.y, zBottom),
                                     Point(t.vertex2.x, t.vertex2.y, zBottom), down));
    }
    tess.triangles.clear();

    for (const auto& ring : rings) {
        const std::size_t n = ring.size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Point& p = ring[i];
            const Point& q = ring[(i + 1) % n];
            const Point a(p.x, p.y, zTop), b(q.x, q.y, zTop);
            const Point a2(p.x, p.y, zBottom), b2(q.x, q.y, zBottom);
            Point normal = (b - a).Cross(up);
            normal.Normalize();  // stays zero for a zero-length edge
            faces.push_back(OrientedFace(a, b, a2, normal));
            faces.push_back(OrientedFace(b, b2, a2, normal));
        }
    }
    return faces;
}

std::shared_ptr<bvPolygonObject> ExtrudePolygons(const std::vector<CPolyline>& outlines, float top, float bottom)
{
    return WeldTriangles(0, BuildExtrusionFaces(outlines, top, bottom));
}
