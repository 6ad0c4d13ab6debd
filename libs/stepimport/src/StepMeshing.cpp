// The file's solids meshed and converted one by one, after their mesh has
// been estimated whole and found to fit this computer's memory.
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message_ProgressScope.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <fmt/format.h>

#include <algorithm>

#include "StepImportCosts.h"
#include "StepImportOcc.h"
#include "brenvik/PolygonModel.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"

namespace {

std::string Thousands(double n)
{
    std::string digits = fmt::format("{:.0f}", n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

}  // namespace

void MeshStepShape(const TopoDS_Shape& shape, const Message_ProgressRange& range)
{
    IMeshTools_Parameters parameters;
    parameters.Deflection = kStepMeshSettings.deflection;
    parameters.Angle = kStepMeshSettings.angle;
    parameters.Relative = Standard_False;
    parameters.InParallel = Standard_False;
    // The default triangulator (Watson insertion) spends minutes and gigabytes
    // on a sphere's parameter plane at this deflection; Delabella makes the
    // same mesh from the same nodes in a fraction of both.
    parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(shape);
    mesher.ChangeParameters() = parameters;
    mesher.Perform(range);
}

bool MeshStepShapes(const Handle(TopTools_HSequenceOfShape) & shapes, const std::string& fileName,
                    CPolygonModel2& model, StepTriangleBudget& budget, StepProgress& progress,
                    const Message_ProgressRange& range, spdlog::logger& log)
{
    if (shapes->IsEmpty()) {
        log.error("No Shape in the HSequence!!");
        return false;
    }
    Message_ProgressScope scope(range, "Meshing", 10);
    progress.SetPhase(StepImportPhase::Estimating);
    StepMeshPlan plan;
    if (!PlanStepMesh(shapes, plan, [&] { return progress.Going(); }))
        return !plan.nullShape;
    const bool result = !plan.nullShape;
    scope.Next();
    log.info("STEP file {}: some {:.0f} triangles expected in {} solids, some {:.0f} MB to mesh them", fileName,
             plan.triangles, plan.solids.size(), plan.bytes / (1 << 20));
    try {
        bv::RequireMemory(plan.bytes, fileName, "for its mesh");
    } catch (const bv::Exception& e) {
        budget.exceeded = true;
        budget.message = e.what();
        return result;
    }
    // Refused before meshing only when the mesh will surely be too large;
    // the count of the real triangles settles the rest.
    if (plan.triangles / kStepTrianglesEstimateFactor > double(budget.limit - std::min(budget.used, budget.limit))) {
        budget.exceeded = true;
        budget.message = fmt::format("{} would mesh into some {} triangles; a model holds at most {}.", fileName,
                                     Thousands(plan.triangles), Thousands(double(budget.limit)));
        return result;
    }

    progress.SetPhase(StepImportPhase::Meshing);
    Message_ProgressScope meshing(scope.Next(9), "Meshing", std::max(1.0, plan.triangles));
    int shown = -1;
    for (const StepSolidToMesh& s : plan.solids) {
        if (!meshing.More())
            break;
        if (s.shape != shown) {
            log.info("Loading STEP Shape: {}", s.shape);
            shown = s.shape;
        }
        progress.WatchMemory();
        MeshStepShape(s.solid, meshing.Next(s.estimate.triangles));
        progress.StopWatchingMemory();
        if (progress.MemoryRanOut()) {
            budget.exceeded = true;
            budget.message = fmt::format("{} needs more than {} for its mesh, all the memory this computer had "
                                         "left when meshing began.",
                                         fileName, bv::FormatMemorySize(progress.WatchedLimit()));
            break;
        }
        if (!progress.Going())
            break;
        log.info("TopoDS_Solid");
        AddSolidObject(s.solid, model, budget, log);
        if (budget.exceeded) {
            budget.message = fmt::format("{} meshes into more than {} triangles, the most a model holds.", fileName,
                                         Thousands(double(budget.limit)));
            break;
        }
    }
    return result;
}
