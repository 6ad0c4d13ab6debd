#include "bv/Tessellator.h"

#include "bv/Polyline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <spdlog/spdlog.h>

#include <new>

static_assert(BV_TESS_WINDING_ODD == GLU_TESS_WINDING_ODD);
static_assert(BV_TESS_WINDING_ABS_GEQ_TWO == GLU_TESS_WINDING_ABS_GEQ_TWO);

namespace {

// The GLU tessellator object, shared by the process like the wrapper itself.
GLUtesselator* gTess = nullptr;

constexpr double kContourSimplification = 1e-4;

template <class P>
std::vector<Point> ClosedRing(const std::vector<P>& pts)
{
    std::vector<Point> ring;
    ring.reserve(pts.size());
    for (const P& p : pts)
        ring.emplace_back(p.x, p.y, p.z);
    if (ring.size() < 3)
        return {};
    // The contour closes by itself; a repeated first point would be a zero-length edge.
    if (ring.back() == ring.front())
        ring.pop_back();
    return ring;
}

template <class Poly, class P>
std::vector<P> PointsOf(const Poly& poly)
{
    std::vector<P> pts;
    pts.reserve(static_cast<std::size_t>(poly.Size()));
    for (int i = 0; i < poly.Size(); ++i)
        pts.push_back(poly.At(i));
    return pts;
}

} // namespace

Tessellator& Tessellator::Get()
{
    static Tessellator* instance = [] {
        auto* t = new Tessellator();  // kept until the process ends
        t->Init();
        return t;
    }();
    return *instance;
}

void Tessellator::Init()
{
    if (!gTess)
        gTess = gluNewTess();
    if (!gTess) {
        // Without a GLU object every polygon ends without triangles.
        spdlog::error("Tessellator: gluNewTess failed");
        return;
    }
    gluTessCallback(gTess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&Tessellator::VertexCallback));
    gluTessCallback(gTess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&Tessellator::BeginCallback));
    gluTessCallback(gTess, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(&Tessellator::Combine));
    // With an edge-flag callback GLU emits separate triangles only, never strips or fans.
    gluTessCallback(gTess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&Tessellator::EdgeFlagCallback));
    gluTessCallback(gTess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&Tessellator::ErrorCallback));
    gluTessProperty(gTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
}

void Tessellator::SetWindingRule(int rule)
{
    if (rule < BV_TESS_WINDING_ODD || rule > BV_TESS_WINDING_ABS_GEQ_TWO) {
        spdlog::error("Tessellator: winding rule {} refused", rule);
        return;
    }
    if (gTess)
        gluTessProperty(gTess, GLU_TESS_WINDING_RULE, rule);
}

void Tessellator::SetSweepDirection(double dx, double dy)
{
    sweepDx = dx;
    sweepDy = dy;
}

void Tessellator::BeginPolygon()
{
    primitive = -1;
    combined = 0;
    polygonError = 0;
    polygonBoundary.clear();
    if (gTess)
        gluTessBeginPolygon(gTess, nullptr);
}

std::vector<Point> Tessellator::PrepareContour(CPolyline outline)
{
    outline.Simplify(kContourSimplification);
    return ClosedRing(PointsOf<CPolyline, Point>(outline));
}

std::vector<Point> Tessellator::PrepareContour(CPolylinef outline)
{
    outline.Simplify(kContourSimplification);
    return ClosedRing(PointsOf<CPolylinef, Pointf>(outline));
}

void Tessellator::AddContour(CPolyline outline)
{
    AddContourPoints(PrepareContour(std::move(outline)));
}

void Tessellator::AddContour(CPolylinef outline)
{
    AddContourPoints(PrepareContour(std::move(outline)));
}

void Tessellator::AddContourPoints(const std::vector<Point>& points)
{
    if (points.empty() || !gTess)
        return;
    const bool turned = sweepDx != 0 || sweepDy != 1;
    gluTessBeginContour(gTess);
    for (const Point& p : points) {
        // GLU keeps the address until the polygon ends: the record is owned here until then.
        vertexBlocks.push_back(std::make_unique<VertexRecord>(VertexRecord{{p.x, p.y, p.z}}));
        VertexRecord* rec = vertexBlocks.back().get();
        if (turned) {
            // GLU copies the coordinates at once; it orders its sweep by the first.
            double at[3] = {sweepDy * p.x - sweepDx * p.y, sweepDx * p.x + sweepDy * p.y, p.z};
            gluTessVertex(gTess, at, rec);
        } else {
            gluTessVertex(gTess, rec->xyz, rec);
        }
    }
    gluTessEndContour(gTess);
}

void Tessellator::EndPolygon()
{
    if (gTess)
        gluTessEndPolygon(gTess);
    current.clear();
    currentFlags.clear();
    primitive = -1;
    vertexBlocks.clear();
}

void Tessellator::Release()
{
    if (gTess)
        gluDeleteTess(gTess);
    gTess = nullptr;
}

void Tessellator::AddVertex(const Point& p)
{
    if (primitive != GL_TRIANGLES) {
        spdlog::error("Tessellator: vertex outside a triangle list (primitive {})", primitive);
        return;
    }
    current.push_back(p);
    // GLU tells the edge flag when it changes, before the vertex the edge leaves.
    currentFlags.push_back(static_cast<unsigned char>(edgeFlag));
    if (current.size() == 3) {
        triangles.push_back(PointTriangle{current[0], current[1], current[2]});
        polygonBoundary.push_back(static_cast<unsigned char>(currentFlags[0] | currentFlags[1] << 1 | currentFlags[2] << 2));
        current.clear();
        currentFlags.clear();
    }
}

void Tessellator::BeginCallback(unsigned int type)
{
    Get().primitive = static_cast<int>(type);
}

void Tessellator::EdgeFlagCallback(unsigned char flag)
{
    Get().edgeFlag = flag ? 1 : 0;
}

void Tessellator::VertexCallback(void* vertexData)
{
    if (!vertexData)
        return;
    const auto* rec = static_cast<const VertexRecord*>(vertexData);
    Get().AddVertex(Point(rec->xyz[0], rec->xyz[1], rec->xyz[2]));
}

void Tessellator::ErrorCallback(unsigned int error)
{
    Tessellator& t = Get();
    if (t.polygonError == 0)
        t.polygonError = error;
}

void Tessellator::Combine(double coords[3], void* vertexData[4], float weight[4], void** outData)
{
    // GLU calls this where edges cross or vertices merge; the new vertex (z as
    // GLU interpolated it) is an ordinary vertex of the output. No exception may
    // leave a callback that GLU calls.
    Tessellator& t = Get();
    ++t.combined;
    double xyz[3] = {coords[0], coords[1], coords[2]};
    if (t.sweepDx != 0 || t.sweepDy != 1) {
        // Points GLU merges are often one point given twice: it is kept as
        // given, not turned there and back.
        const auto* first = static_cast<const VertexRecord*>(vertexData[0]);
        bool same = first != nullptr;
        for (int k = 1; k < 4 && same; ++k) {
            const auto* other = static_cast<const VertexRecord*>(vertexData[k]);
            if (other && weight[k] != 0)
                same = other->xyz[0] == first->xyz[0] && other->xyz[1] == first->xyz[1];
        }
        if (same) {
            xyz[0] = first->xyz[0];
            xyz[1] = first->xyz[1];
        } else {
            xyz[0] = t.sweepDy * coords[0] + t.sweepDx * coords[1];
            xyz[1] = t.sweepDy * coords[1] - t.sweepDx * coords[0];
        }
    }
    auto* rec = new (std::nothrow) VertexRecord{{xyz[0], xyz[1], xyz[2]}};
    if (rec) {
        try {
            t.vertexBlocks.emplace_back(rec);
        } catch (...) {
            delete rec;
            rec = nullptr;
        }
    }
    if (!rec)
        spdlog::error("Tessellator: no memory for a combined vertex");
    *outData = rec;
}

bool Tessellator::PolygonOutOfMemory() const
{
    return polygonError == GLU_OUT_OF_MEMORY;
}
