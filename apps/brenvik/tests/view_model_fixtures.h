#pragma once
// Small models for the view's tests: square plates with or without edge
// outlines, and a flat relief.

#include <memory>
#include <vector>

#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "view/SceneShapes.h"

// The closed outline of the square lo..hi at height z.
inline CPolylinef SquareOutline(double x0, double y0, double x1, double y1, double z)
{
    CPolylinef p;
    for (const Point& q : {Point(x0, y0, z), Point(x1, y0, z), Point(x1, y1, z), Point(x0, y1, z), Point(x0, y0, z)})
        p.points.emplace_back(q);
    return p;
}

// A flat square, with its outline as the one edge when withEdge; the outline
// may lie above the face (edgeLift), where nothing of the face covers it.
inline std::shared_ptr<bvPolygonObject> SquareObject(double x0, double y0, double x1, double y1, double z, bool withEdge,
                                                     double edgeLift = 0.0)
{
    std::vector<CFace2> faces;
    AddQuad(Point(x0, y0, z), Point(x1, y1, z), faces);
    std::vector<CPolylinef> closed;
    if (withEdge)
        closed.push_back(SquareOutline(x0, y0, x1, y1, z + edgeLift));
    return std::make_shared<bvPolygonObject>(kPolygonPart, faces, std::vector<CPolylinef>{}, closed);
}
