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
#include <IMeshTools_MeshAlgo.hxx>
#include <IMeshTools_MeshAlgoFactory.hxx>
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

// The mesher checks a free-form face's triangles against the surface by the
// distance of each edge's middle from the surface point at the middle of its
// parameters. On a flat B-spline, Bezier or extrusion face those points lie in
// the plane but off the edge wherever the parameters do not run evenly across it, so
// the check splits the face until that unevenness is below the deflection:
// 1.7 million triangles for a flat slab of 3 m whose 48 triangles already lie
// on it. A flat face is meshed without that check; curved faces keep it.
class FlatFaceAwareAlgo : public IMeshTools_MeshAlgo {
public:
    explicit FlatFaceAwareAlgo(Handle(IMeshTools_MeshAlgo) algo) : algo_(std::move(algo)) {}

    void Perform(const IMeshData::IFaceHandle& face, const IMeshTools_Parameters& parameters,
                 const Message_ProgressRange& range) override
    {
        IMeshTools_Parameters own = parameters;
        if (IsFlatStepFace(face->GetFace(), parameters.Deflection))
            own.ControlSurfaceDeflection = Standard_False;
        algo_->Perform(face, own, range);
    }

private:
    Handle(IMeshTools_MeshAlgo) algo_;
};

class StepMeshAlgoFactory : public IMeshTools_MeshAlgoFactory {
public:
    Handle(IMeshTools_MeshAlgo) GetAlgo(const GeomAbs_SurfaceType type,
                                        const IMeshTools_Parameters& parameters) const override
    {
        Handle(IMeshTools_MeshAlgo) algo = delabella_->GetAlgo(type, parameters);
        if (type != GeomAbs_Plane)
            return new FlatFaceAwareAlgo(algo);
        return algo;
    }

private:
    Handle(IMeshTools_MeshAlgoFactory) delabella_ = new BRepMesh_DelabellaMeshAlgoFactory;
};

}  // namespace

bool IsFlatStepFace(const TopoDS_Face& face, double deflection)
{
    if (BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane)
        return true;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    return !surface.IsNull() && GeomLib_IsPlanarSurface(surface, 0.1 * deflection).IsPlanar();
}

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
    Handle(BRepMesh_Context) context = new BRepMesh_Context(parameters.MeshAlgo);
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(new StepMeshAlgoFactory));
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(shape);
    mesher.ChangeParameters() = parameters;
    mesher.Perform(context, range);
}

bool MeshStepShapes(const Handle(TopTools_HSequenceOfShape) & shapes, const std::string& fileName,
                    CPolygonModel2& model, StepTriangleBudget& budget, StepProgress& progress,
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
        if (sink) {
            StepSolidMesh mesh;
            if (CollectSolidMesh(s.solid, budget, mesh, log))
                sink(std::move(mesh));
        } else {
            AddSolidObject(s.solid, model, budget, log);
        }
        if (budget.exceeded) {
            budget.message = fmt::format("{} meshes into more than {} triangles, the most a model holds.", fileName,
                                         Thousands(double(budget.limit)));
            break;
        }
    }
    return result;
}
