// A meshed solid into one polygon object: its faces' triangles, facing out
// of the solid, and its edges as polylines.
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <utility>

#include "StepImportOcc.h"

namespace {

const char* SurfaceKind(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane: return "PLANE";
    case GeomAbs_Cylinder: return "CYL";
    case GeomAbs_Cone: return "CONE";
    case GeomAbs_Sphere: return "SPHERE";
    default: return "OTHER";
    }
}

// Nodes are numbered from 1 and stored in the face's own frame; the location carries them to where
// the face lies in the solid.
Point NodeAt(const Handle(Poly_Triangulation) & mesh, int index, const TopLoc_Location& location)
{
    gp_Pnt p = mesh->Node(index);
    if (!location.IsIdentity())
        p.Transform(location.Transformation());
    return Point(p.X(), p.Y(), p.Z());
}

}  // namespace

// Appends to what `triangles` already holds; false, with nothing appended, when the face carries
// no mesh.
bool ReadFaceTriangles(const TopoDS_Face& face, std::vector<CFace2>& triangles, spdlog::logger& log)
{
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE);
    if (mesh.IsNull())
        return false;
    log.debug("CMDOpenStepFile Read Face.  Type: {}", SurfaceKind(BRepAdaptor_Surface(face, true).GetType()));
    // A reversed face's outside is the other side of its surface, so its
    // triangles are turned round to face out of the solid.
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int t = 1; t <= mesh->NbTriangles(); ++t) {
        int i1 = 0, i2 = 0, i3 = 0;
        mesh->Triangle(t).Get(i1, i2, i3);
        // Swapped before the points are read, so that winding and normal turn together: corners
        // (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1), and after the swap (0,0,-1).
        if (reversed)
            std::swap(i2, i3);
        const Point p1 = NodeAt(mesh, i1, location);
        const Point p2 = NodeAt(mesh, i2, location);
        const Point p3 = NodeAt(mesh, i3, location);
        // Not scaled to unit length here: it is twice the triangle's area long, and zero when the
        // corners lie on one line.
        const Point normal = (p2 - p1).Cross(p3 - p1);
        triangles.emplace_back(p1, p2, p3, normal);
    }
    return true;
}

CPolylinef GetEdge(const TopoDS_Face& face, const TopoDS_Edge& edge, spdlog::logger& log)
{
    CPolylinef polyline;
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE);
    if (mesh.IsNull())
        return polyline;
    // The polygon is looked up by this triangulation and the location filled in with it, so both
    // must come from the same face. It holds node numbers of that triangulation, so the polyline
    // runs exactly through triangle corners.
    const Handle(Poly_PolygonOnTriangulation) nodes = BRep_Tool::PolygonOnTriangulation(edge, mesh, location);
    if (nodes.IsNull()) {
        log.debug("CMDOpenStepFile GetEdge() -> edgeMesh isNull");
        return polyline;
    }
    const TColStd_Array1OfInteger& numbers = nodes->Nodes();
    for (int i = numbers.Lower(); i <= numbers.Upper(); ++i)
        polyline.Add(NodeAt(mesh, numbers(i), location));
    return polyline;
}

// False means either that the budget is exceeded, which `budget.exceeded` tells, or that no face
// has a triangle. When the budget stops it, the faces read before stay in `mesh` and in
// `budget.used`.
bool CollectSolidMesh(const TopoDS_Solid& solid, StepTriangleBudget& budget, StepSolidMesh& mesh,
                      spdlog::logger& log)
{
    std::size_t count = 0;
    for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation =
            BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE);
        if (triangulation.IsNull())
            continue;
        const auto n = static_cast<std::size_t>(triangulation->NbTriangles());
        // Checked before the face is copied: with a limit of 100 and 90 used, a face of 10
        // triangles still passes and one of 12 stops the solid.
        if (budget.used + n > budget.limit) {
            budget.exceeded = true;
            return false;
        }
        budget.used += n;
        count += n;
        ReadFaceTriangles(face, mesh.triangles, log);
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next()) {
            CPolylinef polyline = GetEdge(face, TopoDS::Edge(edges.Current()), log);
            if (polyline.points.size() < 2)
                continue;
            const bool isClosed = polyline.points.front().Distance(polyline.points.back()) < 1e-8;
            (isClosed ? mesh.closed : mesh.open).push_back(std::move(polyline));
        }
    }
    return count > 0;
}

// The model is touched only once the whole solid has been collected within the budget.
bool AddSolidObject(const TopoDS_Solid& solid, CPolygonModel2& model, StepTriangleBudget& budget,
                    spdlog::logger& log)
{
    StepSolidMesh mesh;
    if (!CollectSolidMesh(solid, budget, mesh, log))
        return false;
    return AddSolidMeshObject(std::move(mesh), model);
}
