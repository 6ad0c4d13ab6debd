#include "stepimport/StepSolidMesh.h"

#include <utility>

#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"

std::size_t AddSolidMeshObject(StepSolidMesh&& mesh, CPolygonModel2& model)
{
    const std::size_t meshed = mesh.triangles.size();
    auto object = MakePolygonObject(0, std::move(mesh.triangles), std::move(mesh.open), std::move(mesh.closed));
    object->CheckModel();
    object->BuildEdges(true);
    const std::size_t kept = object->GetTriangleCount();
    model.AddObject(object);
    return meshed - kept;
}
