#include "stepimport/StepSolidMesh.h"

#include <utility>

#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"

bool AddSolidMeshObject(StepSolidMesh&& mesh, CPolygonModel2& model)
{
    auto object = MakePolygonObject(0, std::move(mesh.triangles), std::move(mesh.open), std::move(mesh.closed));
    object->CheckModel();
    // A solid whose every triangle the check drops (a part far smaller than
    // the float steps where it lies) would be an object of nothing: a part
    // with no box that every later step has to pass over.
    if (object->GetTriangleCount() == 0)
        return false;
    object->BuildEdges(true);
    model.AddObject(object);
    return true;
}
