#include "stepimport/StepSolidMesh.h"

#include <utility>

#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"

void AddSolidMeshObject(StepSolidMesh&& mesh, CPolygonModel2& model)
{
    auto object = MakePolygonObject(0, std::move(mesh.triangles), std::move(mesh.open), std::move(mesh.closed));
    object->CheckModel();
    object->BuildEdges(true);
    model.AddObject(object);
}
