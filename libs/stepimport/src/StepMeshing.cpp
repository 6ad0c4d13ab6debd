// The file's solids meshed and converted one by one, after their mesh has
// been estimated whole and found to fit this computer's memory.
#include <BRepAdaptor_Surface.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_DelabellaMeshAlgoFactory.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <IMeshData_Face.hxx>
#include <IMeshData_Status.hxx>
#include <IMeshTools_MeshAlgo.hxx>
#include <IMeshTools_MeshAlgoFactory.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message_ProgressScope.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "StepImportCosts.h"
#include "StepImportOcc.h"
#include "brenvik/PolygonModel.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "stepimport/StepCountText.h"

namespace {

// The mesher checks a free-form face's triangles against the surface by the
// distance of each edge's middle from the surface point at the middle of its
// parameters. On a flat B-spline, Bezier or extrusion face those points lie in
// the plane but off the edge wherever the parameters do not run evenly across it, so
// the check splits the face until that unevenness is below the deflection:
// 1.7 million triangles for a flat slab of 3 m whose 48 triangles already lie
// on it. A flat face is meshed without that check; curved faces keep it.
// The mesher takes an allocation that fails in a face for a face it could not
// mesh, and goes on without it: the failure is noted here first, so that the
// import names memory instead of returning the solid short of that face.
class StepFaceAlgo : public IMeshTools_MeshAlgo {
public:
    StepFaceAlgo(Handle(IMeshTools_MeshAlgo) algo, bool curved, std::atomic<bool>& outOfMemory)
        : algo_(std::move(algo)), curved_(curved), outOfMemory_(outOfMemory)
    {
    }

    void Perform(const IMeshData::IFaceHandle& face, const IMeshTools_Parameters& parameters,
                 const Message_ProgressRange& range) override
    {
        IMeshTools_Parameters own = parameters;
        try {
            if (curved_ && IsFlatStepFace(face->GetFace(), parameters.Deflection))
                own.ControlSurfaceDeflection = Standard_False;
            algo_->Perform(face, own, range);
        } catch (const Standard_OutOfMemory&) {
            outOfMemory_.store(true);
            throw;
        } catch (const std::bad_alloc&) {
            outOfMemory_.store(true);
            throw;
        }
    }

private:
    Handle(IMeshTools_MeshAlgo) algo_;
    bool curved_;
    std::atomic<bool>& outOfMemory_;
};

class StepMeshAlgoFactory : public IMeshTools_MeshAlgoFactory {
public:
    explicit StepMeshAlgoFactory(std::atomic<bool>& outOfMemory) : outOfMemory_(outOfMemory) {}

    Handle(IMeshTools_MeshAlgo) GetAlgo(const GeomAbs_SurfaceType type,
                                        const IMeshTools_Parameters& parameters) const override
    {
        return new StepFaceAlgo(delabella_->GetAlgo(type, parameters), type != GeomAbs_Plane, outOfMemory_);
    }

private:
    Handle(IMeshTools_MeshAlgoFactory) delabella_ = new BRepMesh_DelabellaMeshAlgoFactory;
    std::atomic<bool>& outOfMemory_;
};

}  // namespace

bool IsFlatStepFace(const TopoDS_Face& face, double deflection)
{
    if (BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane)
        return true;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    return !surface.IsNull() && GeomLib_IsPlanarSurface(surface, 0.1 * deflection).IsPlanar();
}

StepMeshOutcome MeshStepShape(const TopoDS_Shape& shape, const Message_ProgressRange& range)
{
    std::atomic<bool> outOfMemory{false};
    IMeshTools_Parameters parameters;
    parameters.Deflection = kStepMeshSettings.deflection;
    parameters.Angle = kStepMeshSettings.angle;
    parameters.Relative = Standard_False;
    parameters.InParallel = Standard_False;
    // The default triangulator (Watson insertion) spends minutes and gigabytes
    // on a sphere's parameter plane at this deflection; Delabella makes the
    // same mesh from the same nodes in a fraction of both.
    parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    Handle(BRepMesh_Context) context = new BRepMesh_Context(parameters.MeshAlgo);
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(new StepMeshAlgoFactory(outOfMemory)));
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(shape);
    mesher.ChangeParameters() = parameters;
    mesher.Perform(context, range);
    if (outOfMemory.load())
        return StepMeshOutcome::OutOfMemory;
    return (mesher.GetStatusFlags() & IMeshData_Failure) ? StepMeshOutcome::Failed : StepMeshOutcome::Meshed;
}

bool MeshStepShapes(const Handle(TopTools_HSequenceOfShape) & shapes, const std::string& fileName,
                    CPolygonModel2& model, StepTriangleBudget& budget, StepSolidTally& tally, StepProgress& progress,
                    const Message_ProgressRange& range, spdlog::logger& log, const StepSolidSink& sink)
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
    tally.solids = plan.solids.size();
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
                                     StepCountText(plan.triangles), StepCountText(double(budget.limit)));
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
        const StepMeshOutcome meshed = MeshStepShape(s.solid, meshing.Next(s.estimate.triangles));
        progress.StopWatchingMemory();
        // A solid the mesher failed on is never returned short of its faces.
        if (meshed == StepMeshOutcome::OutOfMemory) {
            budget.exceeded = true;
            budget.outOfMemory = true;
            budget.message = StepOutOfMemoryMessage(fileName);
            break;
        }
        if (progress.MemoryRanOut()) {
            budget.exceeded = true;
            budget.message = fmt::format("{} needs more than {} for its mesh, all the memory this computer had "
                                         "left when meshing began.",
                                         fileName, bv::FormatMemorySize(progress.WatchedLimit()));
            break;
        }
        if (!progress.Going())
            break;
        // The rest of the file is still worth having; the count tells the
        // user what it goes without.
        if (meshed == StepMeshOutcome::Failed) {
            log.warn("STEP file {}: a solid of shape {} could not be meshed and is left out", fileName, s.shape);
            ++tally.leftOut;
            continue;
        }
        log.info("TopoDS_Solid");
        bool made = false;
        if (sink) {
            StepSolidMesh mesh;
            made = CollectSolidMesh(s.solid, budget, mesh, log);
            if (made)
                sink(std::move(mesh));
        } else {
            made = AddSolidObject(s.solid, model, budget, log);
        }
        if (budget.exceeded) {
            budget.message = fmt::format("{} meshes into more than {} triangles, the most a model holds.", fileName,
                                         StepCountText(double(budget.limit)));
            break;
        }
        if (!made) {
            log.warn("STEP file {}: a solid of shape {} has no triangles and is left out", fileName, s.shape);
            ++tally.leftOut;
        }
    }
    return result;
}
