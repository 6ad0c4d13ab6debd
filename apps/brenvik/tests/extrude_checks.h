#pragma once
// What the extrusion command left in the document, in the terms a test checks.

#include <memory>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"

struct ExtrudedModel {
    bool is2d = false;
    std::size_t faces = 0;
    BoundingBox box;
    std::vector<CPolylinef> closed, open;
    // The edges: those that close, and those that rise from the bottom to the top.
    std::vector<CPolylinef> loops;
    std::size_t uprights = 0;
};

// The document's model as one polygon object, or false when it is something else.
inline bool SummariseModel(CBrenvikDoc* doc, ExtrudedModel& out)
{
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    if (!model || model->GetObjects().size() != 1)
        return false;
    auto object = model->GetObjects()[0];
    out.is2d = model->Is2D();
    out.faces = object->GetTriangleCount();
    out.box = object->GetBounds();
    out.closed = object->GetClosedPolylines();
    out.open = object->GetOpenPolylines();
    for (const PolygonEdge& edge : *object->GetEdges()) {
        const CPolylinef& line = edge.polyline;
        if (line.Size() > 2 && line.First() == line.Last())
            out.loops.push_back(line);
        else if (line.Size() >= 2 && line.First().z != line.Last().z)
            ++out.uprights;
    }
    return true;
}
