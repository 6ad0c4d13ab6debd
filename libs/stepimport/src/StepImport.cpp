#include "stepimport/StepImport.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <OSD.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <mutex>

#include <unistd.h>

#include "StepImportOcc.h"
#include "StepWorker.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"

namespace {

// The memory the process holds, from the kernel's count of resident pages.
double ResidentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(file, "%llu %llu", &size, &resident) == 2;
    std::fclose(file);
    return read ? double(resident) * double(::sysconf(_SC_PAGESIZE)) : 0.0;
}

// Hands OpenCASCADE's progress to the caller's thread, and the caller's
// cancel back as the library's user break. The estimate made before meshing
// cannot foresee every free-form surface, so the break also ends meshing that
// holds more memory than the whole import may take, as a file too large.
class WorkProgress : public Message_ProgressIndicator {
public:
    WorkProgress(StepWorkState& state, StepTriangleBudget& budget)
        : state_(state), budget_(budget), startBytes_(ResidentBytes())
    {
    }
    Standard_Boolean UserBreak() override
    {
        // The library may ask many times a millisecond; the memory is read
        // at most every few milliseconds.
        const auto now = std::chrono::steady_clock::now();
        if (!budget_.exceeded && now - lastLook_ >= kMemoryLookInterval) {
            lastLook_ = now;
            budget_.exceeded = ResidentBytes() - startBytes_ > budget_.meshBytesLimit;
        }
        return state_.stop || budget_.exceeded;
    }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override { state_.fraction = GetPosition(); }

private:
    StepWorkState& state_;
    static constexpr std::chrono::milliseconds kMemoryLookInterval{5};
    StepTriangleBudget& budget_;
    const double startBytes_;
    std::chrono::steady_clock::time_point lastLook_{};
};

const char* SurfaceKind(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane: return "PLANE";
    case GeomAbs_Cylinder: return "CYL";
    case GeomAbs_Cone: return "CONE";
    case GeomAbs_Sphere: return "SPHERE";
    default: return "OTHER";
    }
}

Point NodeAt(const Handle(Poly_Triangulation) & mesh, int index, const TopLoc_Location& location)
{
    gp_Pnt p = mesh->Node(index);
    if (!location.IsIdentity())
        p.Transform(location.Transformation());
    return Point(p.X(), p.Y(), p.Z());
}

// The fault signals, with the handler each had before and OpenCASCADE's own.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction before[std::size(kFaults)];
struct sigaction library[std::size(kFaults)];

// Within OpenCASCADE's error handler (OCC_CATCH_SIGNALS, on this thread) the
// fault is the library's to turn into an exception; anywhere else the handler
// from before takes it: back in place, it meets the fault again as the faulting
// instruction is run again on return.
void DispatchFault(int signal, siginfo_t* info, void* context)
{
    for (std::size_t i = 0; i < std::size(kFaults); ++i) {
        if (kFaults[i] != signal)
            continue;
        if (Standard_ErrorHandler::IsInTryBlock()) {
            if (library[i].sa_flags & SA_SIGINFO)
                library[i].sa_sigaction(signal, info, context);
            else if (library[i].sa_handler != SIG_DFL && library[i].sa_handler != SIG_IGN)
                library[i].sa_handler(signal);
        }
        ::sigaction(signal, &before[i], nullptr);
        return;
    }
}

}  // namespace

void InstallStepFaultHandling()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library sets handlers for more than the faults; the others (a
        // keyboard interrupt, for one) stay as the program had them.
        struct sigaction all[NSIG];
        for (int s = 1; s < NSIG; ++s)
            ::sigaction(s, nullptr, &all[s]);
        for (std::size_t i = 0; i < std::size(kFaults); ++i)
            ::sigaction(kFaults[i], nullptr, &before[i]);
        // No floating-point traps: the rest of the program relies on infinities.
        OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
        for (std::size_t i = 0; i < std::size(kFaults); ++i)
            ::sigaction(kFaults[i], nullptr, &library[i]);
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP)
                ::sigaction(s, &all[s], nullptr);
        struct sigaction dispatch {};
        dispatch.sa_sigaction = DispatchFault;
        dispatch.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&dispatch.sa_mask);
        for (const int s : kFaults)
            ::sigaction(s, &dispatch, nullptr);
    });
}

IFSelect_ReturnStatus ReadStepFile(const std::string& path, const Handle(TopTools_HSequenceOfShape) & shapes,
                                   const Message_ProgressRange& range, spdlog::logger& log)
{
    shapes->Clear();
    STEPControl_Reader reader;
    const IFSelect_ReturnStatus status = reader.ReadFile(path.c_str());
    if (status != IFSelect_RetDone)
        return status;
    reader.WS()->TransferReader()->TransientProcess()->SetTraceLevel(2);
    reader.PrintCheckLoad(Standard_False, IFSelect_ItemsByEntity);
    reader.PrintCheckLoad(Standard_False, IFSelect_ListByItem);
    const int roots = reader.NbRootsForTransfer();
    reader.PrintCheckTransfer(Standard_False, IFSelect_ItemsByEntity);
    Message_ProgressScope scope(range, "Transferring", std::max(roots, 1));
    for (int i = 1; i <= roots && scope.More(); ++i) {
        log.info("STEP Transferring Root: {}", i);
        reader.TransferRoot(i, scope.Next());
    }
    if (!scope.More())
        return IFSelect_RetStop;
    const int count = reader.NbShapes();
    if (count == 0) {
        log.info("STEP: No Shapes Found");
        return IFSelect_RetVoid;
    }
    for (int i = 1; i <= count; ++i)
        shapes->Append(reader.Shape(i));
    return status;
}

bool ReadFaceTriangles(const TopoDS_Face& face, std::vector<CFace2>& triangles, spdlog::logger& log)
{
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE);
    if (mesh.IsNull())
        return false;
    log.debug("CMDOpenStepFile Read Face.  Type: {}", SurfaceKind(BRepAdaptor_Surface(face, true).GetType()));
    // A reversed face's outside is the other side of its surface, so its
    // triangles are turned round to face out of the solid.
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int t = 1; t <= mesh->NbTriangles(); ++t) {
        int i1 = 0, i2 = 0, i3 = 0;
        mesh->Triangle(t).Get(i1, i2, i3);
        if (reversed)
            std::swap(i2, i3);
        const Point p1 = NodeAt(mesh, i1, location);
        const Point p2 = NodeAt(mesh, i2, location);
        const Point p3 = NodeAt(mesh, i3, location);
        const Point normal = (p2 - p1).Cross(p3 - p1);
        triangles.emplace_back(p1, p2, p3, normal);
    }
    return true;
}

CPolylinef GetEdge(const TopoDS_Face& face, const TopoDS_Edge& edge, spdlog::logger& log)
{
    CPolylinef polyline;
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE);
    if (mesh.IsNull())
        return polyline;
    const Handle(Poly_PolygonOnTriangulation) nodes = BRep_Tool::PolygonOnTriangulation(edge, mesh, location);
    if (nodes.IsNull()) {
        log.debug("CMDOpenStepFile GetEdge() -> edgeMesh isNull");
        return polyline;
    }
    const TColStd_Array1OfInteger& numbers = nodes->Nodes();
    for (int i = numbers.Lower(); i <= numbers.Upper(); ++i)
        polyline.Add(NodeAt(mesh, numbers(i), location));
    return polyline;
}

bool AddSolidObject(const TopoDS_Solid& solid, CPolygonModel2& model, StepTriangleBudget& budget,
                    spdlog::logger& log)
{
    std::vector<CFace2> triangles;
    std::vector<CPolylinef> open, closed;
    std::size_t count = 0;
    for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE);
        if (mesh.IsNull())
            continue;
        const auto n = static_cast<std::size_t>(mesh->NbTriangles());
        if (budget.used + n > budget.limit) {
            budget.exceeded = true;
            return false;
        }
        budget.used += n;
        count += n;
        ReadFaceTriangles(face, triangles, log);
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next()) {
            CPolylinef polyline = GetEdge(face, TopoDS::Edge(edges.Current()), log);
            if (polyline.points.size() < 2)
                continue;
            const bool isClosed = polyline.points.front().Distance(polyline.points.back()) < 1e-8;
            (isClosed ? closed : open).push_back(std::move(polyline));
        }
    }
    if (count == 0)
        return false;
    auto object = MakePolygonObject(0, std::move(triangles), std::move(open), std::move(closed));
    object->CheckModel();
    object->BuildEdges(true);
    model.AddObject(object);
    return true;
}

namespace {

constexpr double kDeflection = 0.0025;  // mm
constexpr double kAngle = 0.5;          // radians

}  // namespace

bool MeshStepShapes(const Handle(TopTools_HSequenceOfShape) & shapes, CPolygonModel2& model,
                    StepTriangleBudget& budget, const Message_ProgressRange& range, spdlog::logger& log)
{
    if (shapes->IsEmpty()) {
        log.error("No Shape in the HSequence!!");
        return false;
    }
    bool result = true;
    Message_ProgressScope scope(range, "Meshing", shapes->Length());
    for (int i = 1; i <= shapes->Length() && scope.More() && !budget.exceeded; ++i) {
        log.info("Loading STEP Shape: {}", i - 1);
        const TopoDS_Shape& shape = shapes->Value(i);
        if (shape.IsNull()) {
            scope.Next();
            result = false;
            continue;
        }
        // Refused before any memory goes to a mesh that could not be kept.
        const StepMeshEstimate estimate =
            EstimateStepMesh(shape, {kDeflection, kAngle}, [&] { return scope.More(); });
        budget.meshBytes += estimate.bytes;
        log.info("STEP shape {}: some {:.0f} triangles expected, some {:.0f} MB to mesh them", i - 1,
                 estimate.triangles, estimate.bytes / (1 << 20));
        if (estimate.triangles > double(budget.limit - std::min(budget.used, budget.limit)) ||
            budget.meshBytes > budget.meshBytesLimit) {
            log.warn("STEP shape {} would mesh into some {:.0f} triangles, taking some {:.0f} MB", i - 1,
                     estimate.triangles, estimate.bytes / (1 << 20));
            budget.exceeded = true;
            break;
        }
        IMeshTools_Parameters parameters;
        parameters.Deflection = kDeflection;
        parameters.Angle = kAngle;
        parameters.Relative = Standard_False;
        parameters.InParallel = Standard_False;
        // The default triangulator (Watson insertion) spends minutes and gigabytes
        // on a sphere's parameter plane at this deflection; Delabella makes the
        // same mesh from the same nodes in a fraction of both.
        parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
        BRepMesh_IncrementalMesh mesher;
        mesher.SetShape(shape);
        mesher.ChangeParameters() = parameters;
        mesher.Perform(scope.Next());
        if (!scope.More())
            break;
        if (shape.ShapeType() == TopAbs_SOLID) {
            log.info("TopoDS_Solid");
            AddSolidObject(TopoDS::Solid(shape), model, budget, log);
            continue;
        }
        for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More() && !budget.exceeded; solids.Next()) {
            log.info("TopoDS_Solid");
            if (!solids.Current().IsNull())
                AddSolidObject(TopoDS::Solid(solids.Current()), model, budget, log);
        }
    }
    return result;
}

namespace {

// The import on the worker thread, into a model of its own.
StepImportStatus ImportOnWorker(const std::string& path, const StepImportOptions& options, CPolygonModel2& model,
                                StepWorkState& state, spdlog::logger& log)
{
    StepTriangleBudget budget;
    budget.limit = options.maxTriangles;
    budget.meshBytesLimit = double(options.maxMeshBytes);
    Handle(WorkProgress) progress = new WorkProgress(state, budget);
    try {
        // A fault inside the library from here on is thrown as a Standard_Failure.
        OCC_CATCH_SIGNALS
        Message_ProgressScope scope(progress->Start(), "STEP", 10);
        Handle(TopTools_HSequenceOfShape) shapes = new TopTools_HSequenceOfShape;
        const IFSelect_ReturnStatus status = ReadStepFile(path, shapes, scope.Next(3), log);
        switch (status) {
        case IFSelect_RetVoid: log.info("Nothing to transfer"); break;
        case IFSelect_RetError: log.info("Not a valid Step file"); break;
        case IFSelect_RetFail: log.info("Reading has failed"); break;
        default:
            if (!state.stop) {
                log.info("STEP ok");
                MeshStepShapes(shapes, model, budget, scope.Next(7), log);
            }
            break;
        }
    } catch (const Standard_Failure& failure) {
        log.error("STEP import of {} failed: {}: {}", path, failure.DynamicType()->Name(),
                  failure.GetMessageString());
        return StepImportStatus::Broken;
    }
    if (budget.exceeded) {
        log.warn("STEP import of {} stopped: more than {} triangles or {} MB of meshing", path, budget.limit,
                 options.maxMeshBytes >> 20);
        return StepImportStatus::TooLarge;
    }
    return model.GetObjectCount() > 0 ? StepImportStatus::Loaded : StepImportStatus::NoGeometry;
}

}  // namespace

StepImportStatus ReadStep(const std::string& path, CPolygonModel2& model, const StepImportOptions& options)
{
    InstallStepFaultHandling();
    // Owned with the worker, which may outlive this call.
    struct Outcome {
        StepImportStatus status = StepImportStatus::NoGeometry;
        CPolygonModel2 model;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool finished = RunStepWork(
        [path, limits = StepImportOptions{nullptr, options.maxTriangles, options.maxMeshBytes},
         outcome](StepWorkState& state, spdlog::logger& log) {
            outcome->status = ImportOnWorker(path, limits, outcome->model, state, log);
        },
        options.progress);
    if (!finished) {
        spdlog::info("STEP import of {} cancelled", path);
        return StepImportStatus::Cancelled;
    }
    if (outcome->status == StepImportStatus::Loaded)
        for (const auto& object : outcome->model.GetObjects())
            model.AddObject(object);
    return outcome->status;
}

bool ReadStep(const std::string& path, CPolygonModel2& model)
{
    ReadStep(path, model, StepImportOptions{});
    return true;
}
