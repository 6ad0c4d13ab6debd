#pragma once
// The steps of the STEP import, on OpenCASCADE's own types.

#include <IFSelect_ReturnStatus.hxx>
#include <Message_ProgressRange.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Solid.hxx>
#include <spdlog/logger.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bv/Polyline.h"
#include "bv/Primitives.h"

class CPolygonModel2;

// Counts triangles across the whole import, so the cap holds for the file,
// and the memory the meshing of the shapes so far is expected to take.
struct StepTriangleBudget {
    std::size_t used = 0;
    std::size_t limit = 0;
    double meshBytes = 0;
    double meshBytesLimit = 0;
    bool exceeded = false;
};

// The mesher's fixed settings: linear deflection (mm) and angle (radians).
struct StepMeshSettings {
    double deflection = 0;
    double angle = 0;
};

// The triangles meshing will make and the memory it will take on the way.
struct StepMeshEstimate {
    double triangles = 0;
    double bytes = 0;
};

IFSelect_ReturnStatus ReadStepFile(const std::string& path, const Handle(TopTools_HSequenceOfShape) & shapes,
                                   const Message_ProgressRange& range, spdlog::logger& log);
// Every face of every kind counts, from its size and the mesh settings; stops
// early, with what it has, when `going` says no.
StepMeshEstimate EstimateStepMesh(const TopoDS_Shape& shape, const StepMeshSettings& mesh,
                                  const std::function<bool()>& going);
bool MeshStepShapes(const Handle(TopTools_HSequenceOfShape) & shapes, CPolygonModel2& model,
                    StepTriangleBudget& budget, const Message_ProgressRange& range, spdlog::logger& log);
bool AddSolidObject(const TopoDS_Solid& solid, CPolygonModel2& model, StepTriangleBudget& budget,
                    spdlog::logger& log);
bool ReadFaceTriangles(const TopoDS_Face& face, std::vector<CFace2>& triangles, spdlog::logger& log);
CPolylinef GetEdge(const TopoDS_Face& face, const TopoDS_Edge& edge, spdlog::logger& log);
