#pragma once
// What region a drawing's line-work bounds, answered by GEOS: the pieces noded
// (after snapping each piece's vertices onto the others within a tolerance)
// and polygonized; each face's outer ring counts once under the odd rule, so
// that a ring nested in a face is a hole and faces side by side are their
// union. And the odd-rule region of closed outlines, by GEOS as well.

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bv/Polyline.h"

class GeosLinework {
public:
    GeosLinework() : ctx(GEOS_init_r()) {}
    ~GeosLinework() { GEOS_finish_r(ctx); }
    GeosLinework(const GeosLinework&) = delete;
    GeosLinework& operator=(const GeosLinework&) = delete;

    struct Region {
        double area = 0;
        int rings = 0;
        GEOSGeometry* geometry = nullptr;
    };

    // The faces of the noded pieces, each face's outer ring taken once under
    // the odd rule, and closed rings besides.
    Region Polygonized(const std::vector<CPolyline>& pieces, double snap, const std::vector<CPolyline>& rings = {})
    {
        std::vector<GEOSGeometry*> lines;
        for (const CPolyline& p : pieces)
            lines.push_back(Line(p.points, false));
        GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(),
                                                        static_cast<unsigned>(lines.size()));
        GEOSGeometry* snapped = GEOSSnap_r(ctx, all, all, snap);
        GEOSGeometry* noded = GEOSNode_r(ctx, snapped);
        GEOSGeom_destroy_r(ctx, all);
        GEOSGeom_destroy_r(ctx, snapped);
        const GEOSGeometry* input[] = {noded};
        GEOSGeometry* faces = GEOSPolygonize_r(ctx, input, 1);
        GEOSGeom_destroy_r(ctx, noded);
        GEOSGeometry* region = GEOSGeom_createEmptyPolygon_r(ctx);
        for (int i = 0; i < GEOSGetNumGeometries_r(ctx, faces); ++i) {
            const GEOSGeometry* face = GEOSGetGeometryN_r(ctx, faces, i);
            GEOSGeometry* shell = GEOSGeom_clone_r(ctx, GEOSGetExteriorRing_r(ctx, face));
            GEOSGeometry* polygon = GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0);
            region = Xor(region, polygon);
        }
        GEOSGeom_destroy_r(ctx, faces);
        for (const CPolyline& ring : rings)
            region = Xor(region, GEOSGeom_createPolygon_r(ctx, Line(ring.points, true), nullptr, 0));
        return Measure(region);
    }

    // The odd-rule region of closed outlines (their last point not repeated).
    Region OddRule(const std::vector<CPolyline>& outlines)
    {
        GEOSGeometry* region = GEOSGeom_createEmptyPolygon_r(ctx);
        for (const CPolyline& o : outlines) {
            if (o.Size() < 3)
                continue;
            GEOSGeometry* shell = Line(o.points, true);
            GEOSGeometry* polygon = GEOSGeom_createPolygon_r(ctx, shell, nullptr, 0);
            if (!GEOSisValid_r(ctx, polygon)) {
                GEOSGeometry* valid = GEOSMakeValid_r(ctx, polygon);
                GEOSGeom_destroy_r(ctx, polygon);
                polygon = valid;
            }
            region = Xor(region, polygon);
        }
        return Measure(region);
    }

    double XorArea(const Region& a, const Region& b)
    {
        GEOSGeometry* x = GEOSSymDifference_r(ctx, a.geometry, b.geometry);
        // Regions whose boundaries run within a rounding of each other may
        // defeat the exact overlay: then on a fine grid.
        if (!x) {
            GEOSGeometry* va = GEOSBuffer_r(ctx, a.geometry, 0, 8);
            GEOSGeometry* vb = GEOSBuffer_r(ctx, b.geometry, 0, 8);
            for (const double grid : {1e-6, 1e-5, 1e-4})
                if (va && vb && !x)
                    x = GEOSSymDifferencePrec_r(ctx, va, vb, grid);
            if (va)
                GEOSGeom_destroy_r(ctx, va);
            if (vb)
                GEOSGeom_destroy_r(ctx, vb);
        }
        EXPECT_TRUE(x) << "GEOS could not compare two regions";
        if (!x)
            return a.area + b.area;
        double area = 0;
        GEOSArea_r(ctx, x, &area);
        GEOSGeom_destroy_r(ctx, x);
        return area;
    }

    void Free(Region& r)
    {
        if (r.geometry)
            GEOSGeom_destroy_r(ctx, r.geometry);
        r.geometry = nullptr;
    }

private:
    GEOSGeometry* Line(const std::vector<Point>& points, bool ring)
    {
        // Closed exactly: Point's own equality allows 1e-5, and GEOS takes a
        // ring only when its ends are the same coordinates.
        const bool closed = points.front().x == points.back().x && points.front().y == points.back().y;
        const std::size_t n = points.size() + (ring && !closed ? 1 : 0);
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(n), 2);
        for (std::size_t i = 0; i < n; ++i) {
            const Point& p = points[i % points.size()];
            GEOSCoordSeq_setXY_r(ctx, seq, static_cast<unsigned>(i), p.x, p.y);
        }
        return ring ? GEOSGeom_createLinearRing_r(ctx, seq) : GEOSGeom_createLineString_r(ctx, seq);
    }

    GEOSGeometry* Xor(GEOSGeometry* a, GEOSGeometry* b)
    {
        EXPECT_TRUE(a && b) << "GEOS refused an outline";
        if (!a || !b)
            return a ? a : b ? b : GEOSGeom_createEmptyPolygon_r(ctx);
        GEOSGeometry* x = GEOSSymDifference_r(ctx, a, b);
        GEOSGeom_destroy_r(ctx, a);
        GEOSGeom_destroy_r(ctx, b);
        EXPECT_TRUE(x) << "GEOS could not combine two outlines";
        return x ? x : GEOSGeom_createEmptyPolygon_r(ctx);
    }

    Region Measure(GEOSGeometry* region)
    {
        Region r;
        r.geometry = region;
        GEOSArea_r(ctx, region, &r.area);
        for (int i = 0; i < GEOSGetNumGeometries_r(ctx, region); ++i) {
            const GEOSGeometry* g = GEOSGetGeometryN_r(ctx, region, i);
            if (GEOSGeomTypeId_r(ctx, g) == GEOS_POLYGON && !GEOSisEmpty_r(ctx, g))
                r.rings += 1 + GEOSGetNumInteriorRings_r(ctx, g);
        }
        return r;
    }

    GEOSContextHandle_t ctx;
};

// The seeds a line-work generator tries: 1 to FIGURE_SEEDS, else to 200;
// FIGURE_SEED alone tries that one (to look at a drawing a failure names),
// and with FIGURE_SEEDS from it to FIGURE_SEEDS.
inline std::pair<unsigned, unsigned> FigureSeeds()
{
    const char* last = std::getenv("FIGURE_SEEDS");
    const char* first = std::getenv("FIGURE_SEED");
    const unsigned from = first ? static_cast<unsigned>(std::atoi(first)) : 1;
    return {from, last ? static_cast<unsigned>(std::atoi(last)) : first ? from : 200};
}
