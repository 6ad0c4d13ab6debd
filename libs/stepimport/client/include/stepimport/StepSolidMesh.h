#pragma once
// One meshed solid before it becomes an object: what the worker meshes and
// sends, and the program turns into an object of its model.
#include <functional>
#include <vector>

#include "bv/Polyline.h"
#include "bv/Primitives.h"

class CPolygonModel2;

// Its faces' triangles, facing out of the solid, and its edges, open and closed.
struct StepSolidMesh {
    std::vector<CFace2> triangles;
    std::vector<CPolylinef> open, closed;
};

// Where meshed solids go instead of the model, when set: the import in the
// worker hands them to the program that waits for it.
using StepSolidSink = std::function<void(StepSolidMesh&&)>;

// The solid as one object of the model, checked and with its edges built;
// false, with nothing added, when the check leaves it no triangle.
bool AddSolidMeshObject(StepSolidMesh&& mesh, CPolygonModel2& model);
