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
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "StepProgress.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "stepimport/StepImport.h"
#include "stepimport/StepSolidMesh.h"

class CPolygonModel2;

// Counts triangles across the whole import, so the cap holds for the file.
// Once exceeded, `message` tells the user why.
struct StepTriangleBudget {
    std::size_t used = 0;
    std::size_t limit = 0;
    bool exceeded = false;
    // Exceeded because an allocation failed, not by the cap or an estimate.
    bool outOfMemory = false;
    std::string message;
};


// The mesher's fixed settings: linear deflection (mm) and angle (radians).
struct StepMeshSettings {
    double deflection = 0;
    double angle = 0;
};
constexpr StepMeshSettings kStepMeshSettings{0.0025, 0.5};

// What meshing a solid will cost, known before the mesher runs: the
// triangles it makes, the memory they hold once converted (with the
// triangulation they came from), and the memory the mesher takes on top
// while it works, given back once the solid is meshed.
struct StepMeshEstimate {
    double triangles = 0;
    double keptBytes = 0;
    double meshingBytes = 0;
};

// The file's shapes, or why there are none. `message` is set when the file
// was refused (too large to read, or values no shape can have).
struct StepFileShapes {
    IFSelect_ReturnStatus status = IFSelect_RetVoid;
    StepImportStatus refusal = StepImportStatus::NoGeometry;
    std::string message;
};

// Reads the file (after asking whether its reading fits this computer's
// memory), refuses values no shape can have, and transfers its roots to
// shapes, healing them on the way. Reading, transfer and healing report to
// `progress`, whose range is split between them.
StepFileShapes ReadStepFile(const std::string& path, const Handle(TopTools_HSequenceOfShape) & shapes,
                            StepProgress& progress, const Message_ProgressRange& range, spdlog::logger& log);

// Every face of every kind counts, from its size and the mesh settings.
StepMeshEstimate EstimateStepMesh(const TopoDS_Shape& shape, const StepMeshSettings& mesh);

// Every solid of a file's shapes in the order they become objects, each with
// the estimate of its shape, and what the whole mesh needs: the triangles,
// and the memory that all solids keep plus the most that meshing one of them
// takes on top. A solid the file places more than once is estimated once:
// its meshing and triangulation are its shape's, its object each placement's.
struct StepSolidToMesh {
    int shape = 0;  // from 0, in the list's order
    TopoDS_Solid solid;
    StepMeshEstimate estimate;
};
struct StepMeshPlan {
    std::vector<StepSolidToMesh> solids;
    double triangles = 0;
    double bytes = 0;
    bool nullShape = false;  // a shape of the list was null
};

// False when `going` said stop before every solid was estimated.
bool PlanStepMesh(const Handle(TopTools_HSequenceOfShape) & shapes, StepMeshPlan& plan,
                  const std::function<bool()>& going);

// Whether a face lies in a plane, within a tenth of the deflection: whatever
// its kind of surface, no triangle on it strays further from it than that.
bool IsFlatStepFace(const TopoDS_Face& face, double deflection);

// How meshing a shape went: meshed, failed on a face (the mesher says so),
// or an allocation inside it failed.
enum class StepMeshOutcome { Meshed, Failed, OutOfMemory };
// Meshes one shape with the import's settings.
StepMeshOutcome MeshStepShape(const TopoDS_Shape& shape, const Message_ProgressRange& range);

// The solids meshing met, and those it left out: the mesher failed on them,
// or they came out without a triangle.
struct StepSolidTally {
    std::uint64_t solids = 0;
    std::uint64_t leftOut = 0;
};

// Estimates every solid of the shapes, refuses a mesh this computer cannot
// hold, then meshes and converts the solids one by one, each into an object
// of the model, counting them in `tally`. False when nothing was converted or
// the work stopped.
bool MeshStepShapes(const Handle(TopTools_HSequenceOfShape) & shapes, const std::string& fileName,
                    CPolygonModel2& model, StepTriangleBudget& budget, StepSolidTally& tally, StepProgress& progress,
                    const Message_ProgressRange& range, spdlog::logger& log, const StepSolidSink& sink = {});
bool AddSolidObject(const TopoDS_Solid& solid, CPolygonModel2& model, StepTriangleBudget& budget,
                    spdlog::logger& log);
// The first half of AddSolidObject (AddSolidMeshObject is the second): a
// meshed solid's triangles and edges (false, and the budget marked exceeded,
// past its cap; false when the solid has no triangles).
bool CollectSolidMesh(const TopoDS_Solid& solid, StepTriangleBudget& budget, StepSolidMesh& mesh,
                      spdlog::logger& log);
bool ReadFaceTriangles(const TopoDS_Face& face, std::vector<CFace2>& triangles, spdlog::logger& log);
CPolylinef GetEdge(const TopoDS_Face& face, const TopoDS_Edge& edge, spdlog::logger& log);

// "x.step needs more memory to import than this computer had left."
std::string StepOutOfMemoryMessage(const std::string& fileName);
// The words for a file the STEP reader could not read: one whose reading
// failed (`failed`: cut short or damaged) or one that is no valid STEP file.
std::string StepUnreadMessage(const std::string& fileName, bool failed);

// The whole import on the calling thread, into `model`: Cancelled as soon as
// `report` answers no.
StepImportResult ImportStepFile(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                const StepReport& report, spdlog::logger& log, const StepSolidSink& sink = {});
