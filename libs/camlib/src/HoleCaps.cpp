/*
 * Fills the profile loops of enabled holes with flat triangles whose normals start out pointing
 * up. Each loop is tessellated on its own, so one loop never cuts a hole into another.
 */
#include "camlib/HoleCaps.h"

#include "bv/Tessellator.h"

std::vector<CFace2> MakeHoleCaps(const std::vector<hole>& holes)
{
    std::vector<CFace2> caps;
    Tessellator& tessellator = Tessellator::Get();
    const Point up(0, 0, 1);
    for (const hole& h : holes) {
        if (!h.enabled)
            continue;
        for (const CPolylinef& loop : h.profiles) {
            // The tessellator is shared, so triangles left from an earlier loop would be added
            // again.
            tessellator.triangles.clear();
            tessellator.SetWindingRule(BV_TESS_WINDING_ODD);
            tessellator.BeginPolygon();
            tessellator.AddContour(loop);
            tessellator.EndPolygon();
            for (const PointTriangle& t : tessellator.triangles) {
                CFace2 face(t.vertex0, t.vertex1, t.vertex2, up);
                face.ComputeNormal();
                caps.push_back(face);
            }
        }
    }
    tessellator.triangles.clear();
    return caps;
}
