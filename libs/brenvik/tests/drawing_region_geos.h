#pragma once
// The boundary rings of a drawing's odd-rule region as GEOS computes it: an
// engine apart from the one the part is built with, so that a rule the two
// shared could not hide a fault of either. GEOS keeps rings strictly simple
// (its polygons are valid): two parts of the region touching at a point are
// two rings, a hole touching the outline or another hole at a point a ring
// of its own.
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"

namespace drawing_region {

struct Ring {
    std::vector<Point> points;  // not closed, no point repeated
    double area = 0;            // signed: outer rings positive, inner negative
    double length = 0;
    bool inner = false;
    // How near the ring comes to itself or another ring away from its
    // corners and the points it shares with them: a corner's distance to
    // the nearest edge that does not end there. Below the mesh's weld the
    // mesh cannot keep the ring as drawn.
    double clearance = 0;
};

namespace region_detail {

// The grid the region is taken to: the doubles' rounding of turned
// coordinates leaves slivers some 1e-15 mm wide where a hole's side lies
// along the plate's, which are no part of the drawing.
constexpr double kDrawnTo = 1e-6;

inline void GeosMessage(const char* message, void* into)
{
    *static_cast<std::string*>(into) = message;
}

struct GeosContext {
    GEOSContextHandle_t h = GEOS_init_r();
    std::string error;
    GeosContext() { GEOSContext_setErrorMessageHandler_r(h, GeosMessage, &error); }
    ~GeosContext() { GEOS_finish_r(h); }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;

    GEOSGeometry* Check(GEOSGeometry* g, const char* what)
    {
        if (!g)
            throw std::runtime_error(std::string("GEOS could not ") + what + ": " + error);
        return g;
    }
};

struct GeometryDeleter {
    GEOSContextHandle_t h;
    void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(h, g); }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

struct PreparedDeleter {
    GEOSContextHandle_t h;
    void operator()(const GEOSPreparedGeometry* g) const { GEOSPreparedGeom_destroy_r(h, g); }
};

// An outline's points without repeats, closed; empty when it has fewer than three.
inline std::vector<std::pair<double, double>> ClosedPoints(const CPolyline& outline)
{
    std::vector<std::pair<double, double>> points;
    for (const Point& p : outline.points)
        if (points.empty() || points.back() != std::pair{p.x, p.y})
            points.emplace_back(p.x, p.y);
    while (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    if (points.size() < 3)
        return {};
    points.push_back(points.front());
    return points;
}

inline GEOSCoordSequence* Sequence(GeosContext& geos, const std::vector<std::pair<double, double>>& points)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos.h, static_cast<unsigned>(points.size()), 2);
    for (std::size_t i = 0; i < points.size(); ++i)
        GEOSCoordSeq_setXY_r(geos.h, seq, static_cast<unsigned>(i), points[i].first, points[i].second);
    return seq;
}

inline std::vector<Point> RingPoints(GeosContext& geos, const GEOSGeometry* ring)
{
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos.h, ring);
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(geos.h, seq, &size);
    std::vector<Point> points;
    for (unsigned i = 0; i + 1 < size; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(geos.h, seq, i, &x, &y);
        if (points.empty() || points.back().x != x || points.back().y != y)
            points.emplace_back(x, y, 0.0);
    }
    return points;
}

inline double PointToSegment(const Point& q, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

struct ClearanceQuery {
    const std::vector<Ring>* rings;
    const std::vector<std::pair<std::size_t, std::size_t>>* edges;
    Point corner;
    double nearest;
};

inline void NearerEdge(void* item, void* userdata)
{
    auto& q = *static_cast<ClearanceQuery*>(userdata);
    const auto& [r, i] = (*q.edges)[reinterpret_cast<std::size_t>(item)];
    const std::vector<Point>& ring = (*q.rings)[r].points;
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % ring.size()];
    const auto same = [](const Point& u, const Point& v) { return u.x == v.x && u.y == v.y; };
    if (same(a, q.corner) || same(b, q.corner))
        return;
    q.nearest = std::min(q.nearest, PointToSegment(q.corner, a, b));
}

// Each ring's clearance, the edges found near each corner by GEOS's tree.
inline void MeasureClearances(GeosContext& geos, std::vector<Ring>& rings, double measureTo)
{
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    std::vector<Geometry> boxes;
    GEOSSTRtree* tree = GEOSSTRtree_create_r(geos.h, 10);
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < rings[r].points.size(); ++i) {
            const Point& a = rings[r].points[i];
            const Point& b = rings[r].points[(i + 1) % rings[r].points.size()];
            boxes.emplace_back(geos.Check(GEOSGeom_createRectangle_r(geos.h, std::min(a.x, b.x), std::min(a.y, b.y),
                                                                     std::max(a.x, b.x), std::max(a.y, b.y)),
                                          "make an edge's box"),
                               GeometryDeleter{geos.h});
            GEOSSTRtree_insert_r(geos.h, tree, boxes.back().get(), reinterpret_cast<void*>(edges.size()));
            edges.emplace_back(r, i);
        }
    for (Ring& ring : rings) {
        ring.clearance = measureTo;
        for (const Point& p : ring.points) {
            ClearanceQuery query{&rings, &edges, p, measureTo};
            const Geometry around(geos.Check(GEOSGeom_createRectangle_r(geos.h, p.x - measureTo, p.y - measureTo,
                                                                        p.x + measureTo, p.y + measureTo),
                                             "make a corner's box"),
                                  GeometryDeleter{geos.h});
            GEOSSTRtree_query_r(geos.h, tree, around.get(), NearerEdge, &query);
            ring.clearance = std::min(ring.clearance, query.nearest);
        }
    }
    GEOSSTRtree_destroy_r(geos.h, tree);
}

}  // namespace region_detail

inline double DistanceToRing(const Point& q, const std::vector<Point>& ring)
{
    double best = HUGE_VAL;
    for (std::size_t i = 0; i < ring.size(); ++i)
        best = std::min(best, region_detail::PointToSegment(q, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

// The region where a point lies inside an odd number of the outlines, as
// drawn to a millionth of a millimetre (the doubles' own rounding of turned
// or read coordinates, far finer than any tolerance of the part), each ring
// with its clearance measured up to `measureTo` (nearer ones exactly, the
// rest given as `measureTo`). `holes`, when given, takes the holes: the
// parts of the plane outside the region and bounded by it, which rings of
// the region touching at points may bound together, clockwise.
//
// The outlines' lines noded where they meet, on the grid (noded as they are,
// lines a rounding apart leave rings the faces' finder drops, and their
// faces with them), and the faces they bound; a face
// is of the region where a point inside it lies inside an odd number of the
// outlines (GEOS's point location counts the crossings of a ray, so a
// self-crossing outline counts as the odd rule counts it); the faces of the
// region merged, and taken to the grid.
inline std::vector<Ring> OddRuleRings(const std::vector<CPolyline>& outlines, double measureTo,
                                      std::vector<Ring>* holes = nullptr)
{
    region_detail::GeosContext geos;
    std::vector<GEOSGeometry*> lines;
    std::vector<std::unique_ptr<const GEOSPreparedGeometry, region_detail::PreparedDeleter>> areas;
    std::vector<region_detail::Geometry> shells;
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> areaBoxes;
    for (const CPolyline& outline : outlines) {
        const auto points = region_detail::ClosedPoints(outline);
        if (points.empty())
            continue;
        lines.push_back(geos.Check(GEOSGeom_createLineString_r(geos.h, region_detail::Sequence(geos, points)), "make a line"));
        GEOSGeometry* shell = geos.Check(GEOSGeom_createLinearRing_r(geos.h, region_detail::Sequence(geos, points)), "make a ring");
        shells.emplace_back(geos.Check(GEOSGeom_createPolygon_r(geos.h, shell, nullptr, 0), "make a polygon"),
                            region_detail::GeometryDeleter{geos.h});
        areas.emplace_back(GEOSPrepare_r(geos.h, shells.back().get()), region_detail::PreparedDeleter{geos.h});
        Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const auto& [x, y] : points)
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        areaBoxes.push_back(box);
    }
    if (lines.empty())
        return {};
    const region_detail::Geometry linework(
        geos.Check(GEOSGeom_createCollection_r(geos.h, GEOS_MULTILINESTRING, lines.data(),
                                               static_cast<unsigned>(lines.size())),
                   "collect the lines"),
        region_detail::GeometryDeleter{geos.h});
    const region_detail::Geometry noded(geos.Check(GEOSUnaryUnionPrec_r(geos.h, linework.get(), region_detail::kDrawnTo), "node the lines"),
                         region_detail::GeometryDeleter{geos.h});
    // Every line bounds faces on both sides: a ring the finder drops as
    // invalid would drop its faces, and it is refused.
    GEOSGeometry *cuts = nullptr, *dangles = nullptr, *invalid = nullptr;
    const region_detail::Geometry faces(
        geos.Check(GEOSPolygonize_full_r(geos.h, noded.get(), &cuts, &dangles, &invalid), "find the faces"),
        region_detail::GeometryDeleter{geos.h});
    const region_detail::Geometry dropped(invalid, region_detail::GeometryDeleter{geos.h});
    for (GEOSGeometry* g : {cuts, dangles})
        if (g)
            GEOSGeom_destroy_r(geos.h, g);
    if (dropped && !GEOSisEmpty_r(geos.h, dropped.get()))
        throw std::runtime_error("GEOS found rings of no face among the noded lines");
    std::vector<GEOSGeometry*> inside;
    const int faceCount = GEOSGetNumGeometries_r(geos.h, faces.get());
    for (int f = 0; f < faceCount; ++f) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(geos.h, faces.get(), f);
        const region_detail::Geometry at(geos.Check(GEOSPointOnSurface_r(geos.h, face), "find a point in a face"),
                          region_detail::GeometryDeleter{geos.h});
        double x = 0, y = 0;
        GEOSGeomGetX_r(geos.h, at.get(), &x);
        GEOSGeomGetY_r(geos.h, at.get(), &y);
        bool odd = false;
        for (std::size_t o = 0; o < areas.size(); ++o) {
            const Box& b = areaBoxes[o];
            if (x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1)
                continue;
            const char contains = GEOSPreparedContains_r(geos.h, areas[o].get(), at.get());
            if (contains == 2)
                throw std::runtime_error("GEOS could not locate a point: " + geos.error);
            odd = odd != (contains == 1);
        }
        if (odd)
            inside.push_back(GEOSGeom_clone_r(geos.h, face));
    }
    if (inside.empty())
        return {};
    const region_detail::Geometry pieces(geos.Check(GEOSGeom_createCollection_r(geos.h, GEOS_MULTIPOLYGON, inside.data(),
                                                                 static_cast<unsigned>(inside.size())),
                                     "collect the faces"),
                          region_detail::GeometryDeleter{geos.h});
    const region_detail::Geometry region(
        geos.Check(GEOSUnaryUnionPrec_r(geos.h, pieces.get(), region_detail::kDrawnTo), "merge the faces"),
        region_detail::GeometryDeleter{geos.h});
    std::vector<Ring> rings;
    const auto add = [&](const GEOSGeometry* line, bool inner) {
        Ring ring;
        ring.points = region_detail::RingPoints(geos, line);
        if (ring.points.size() < 3)
            return;
        const std::size_t n = ring.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring.points[i];
            const Point& b = ring.points[(i + 1) % n];
            ring.area += ((a.x - ring.points[0].x) * (b.y - ring.points[0].y) -
                          (b.x - ring.points[0].x) * (a.y - ring.points[0].y)) / 2;
            ring.length += std::hypot(b.x - a.x, b.y - a.y);
        }
        // Outer rings counter-clockwise, inner ones clockwise.
        if ((ring.area < 0) != inner) {
            std::reverse(ring.points.begin(), ring.points.end());
            ring.area = -ring.area;
        }
        ring.inner = inner;
        rings.push_back(std::move(ring));
    };
    const int polygons = GEOSGetNumGeometries_r(geos.h, region.get());
    for (int p = 0; p < polygons; ++p) {
        const GEOSGeometry* polygon = GEOSGetGeometryN_r(geos.h, region.get(), p);
        if (GEOSGeomTypeId_r(geos.h, polygon) != GEOS_POLYGON || GEOSisEmpty_r(geos.h, polygon))
            continue;
        add(GEOSGetExteriorRing_r(geos.h, polygon), false);
        const int holes = GEOSGetNumInteriorRings_r(geos.h, polygon);
        for (int k = 0; k < holes; ++k)
            add(GEOSGetInteriorRingN_r(geos.h, polygon, k), true);
    }
    const std::size_t boundary = rings.size();
    // The holes: the parts of the plane outside the region that it bounds,
    // each however the region's parts about it touch.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GEOSGeom_getXMin_r(geos.h, region.get(), &x0);
    GEOSGeom_getYMin_r(geos.h, region.get(), &y0);
    GEOSGeom_getXMax_r(geos.h, region.get(), &x1);
    GEOSGeom_getYMax_r(geos.h, region.get(), &y1);
    const double margin = 1 + (x1 - x0) + (y1 - y0);
    const region_detail::Geometry frame(
        geos.Check(GEOSGeom_createRectangle_r(geos.h, x0 - margin, y0 - margin, x1 + margin, y1 + margin),
                   "make a frame"),
        region_detail::GeometryDeleter{geos.h});
    const region_detail::Geometry outside(
        geos.Check(GEOSDifferencePrec_r(geos.h, frame.get(), region.get(), region_detail::kDrawnTo),
                   "find the outside"),
        region_detail::GeometryDeleter{geos.h});
    const int parts = GEOSGetNumGeometries_r(geos.h, outside.get());
    for (int p = 0; p < parts; ++p) {
        const GEOSGeometry* polygon = GEOSGetGeometryN_r(geos.h, outside.get(), p);
        if (GEOSGeomTypeId_r(geos.h, polygon) != GEOS_POLYGON || GEOSisEmpty_r(geos.h, polygon))
            continue;
        double left = 0;
        GEOSGeom_getXMin_r(geos.h, polygon, &left);
        if (left > x0 - margin / 2)
            add(GEOSGetExteriorRing_r(geos.h, polygon), true);
    }
    region_detail::MeasureClearances(geos, rings, measureTo);
    if (holes)
        holes->assign(rings.begin() + static_cast<std::ptrdiff_t>(boundary), rings.end());
    rings.resize(boundary);
    return rings;
}

}  // namespace drawing_region
