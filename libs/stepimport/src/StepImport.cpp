/*
 * Turns a STEP file into the objects of a polygon model, in two layers. The inner one,
 * ImportStepFile, reads the shapes, meshes them under a triangle cap and sums up the outcome as
 * one status. The outer one, ReadStep, hands that work to RunStepWork, which gets a callback
 * telling it whether to go on. The two share an Outcome holding a model of its own, and the
 * caller's model gets the objects once the work has finished as Loaded.
 */
#include "stepimport/StepImport.h"

#include <Message_ProgressScope.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "StepImportOcc.h"
#include "StepProgress.h"
#include "StepWorker.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryWatch.h"

const char* StepImportPhaseText(StepImportPhase phase)
{
    switch (phase) {
    case StepImportPhase::Reading: return "Reading the file";
    case StepImportPhase::Transferring: return "Transferring shapes";
    case StepImportPhase::Healing: return "Healing shapes";
    case StepImportPhase::Estimating: return "Estimating the mesh";
    case StepImportPhase::Meshing: return "Meshing solids";
    }
    // Reached by a value outside the cases above: the caller gets an empty text, not null.
    return "";
}

// Standard_Failure becomes a Broken result here; exceptions of other types pass through to the
// caller.
StepImportResult ImportStepFile(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                const StepReport& report, spdlog::logger& log)
{
    InstallStepFaultHandling();
    InstallStepHealingPhase();
    StepTriangleBudget budget;
    budget.limit = maxTriangles;
    Handle(StepProgress) progress = new StepProgress(report);
    const CurrentStepProgress current(*progress);
    const std::string fileName = std::filesystem::path(path).filename().string();
    StepImportResult result;
    try {
        // A fault inside the library from here on is thrown as a Standard_Failure.
        OCC_CATCH_SIGNALS
        // Reading, transfer and healing count three tenths of the whole.
        Message_ProgressScope scope(progress->Start(), "STEP", 10);
        Handle(TopTools_HSequenceOfShape) shapes = new TopTools_HSequenceOfShape;
        // Three of ten parts go to this call, which halves them: the text is read by 0.15 of the
        // range and the shapes are transferred by 0.3.
        const StepFileShapes read = ReadStepFile(path, shapes, *progress, scope.Next(3), log);
        // Asked before the result is looked at: a stop ends the byte stream early, so the reader's
        // status may be that of a cut-off file.
        if (progress->Stopped())
            return {StepImportStatus::Cancelled, {}};
        // A message marks a refusal; without one, the refusal field holds just its default.
        if (!read.message.empty())
            return {read.refusal, read.message};
        switch (read.status) {
        case IFSelect_RetVoid: log.info("Nothing to transfer"); break;
        case IFSelect_RetError: log.info("Not a valid Step file"); break;
        case IFSelect_RetFail: log.info("Reading has failed"); break;
        default:
            log.info("STEP ok");
            MeshStepShapes(shapes, fileName, model, budget, *progress, scope.Next(7), log);
            break;
        }
    } catch (const Standard_Failure& failure) {
        log.error("STEP import of {} failed: {}: {}", path, failure.DynamicType()->Name(),
                  failure.GetMessageString());
        return {StepImportStatus::Broken, {}};
    }
    if (progress->Stopped())
        return {StepImportStatus::Cancelled, {}};
    if (budget.exceeded) {
        log.warn("STEP import of {} refused: {}", path, budget.message);
        return {StepImportStatus::TooLarge, budget.message};
    }
    // Counts whatever the model already held, so NoGeometry can be told only if the caller passed
    // an empty model.
    result.status = model.GetObjectCount() > 0 ? StepImportStatus::Loaded : StepImportStatus::NoGeometry;
    return result;
}

StepImportResult ReadStep(const std::string& path, CPolygonModel2& model, const StepImportOptions& options)
{
    InstallStepFaultHandling();
    // Owned with the worker, which may outlive this call.
    struct Outcome {
        StepImportResult result;
        CPolygonModel2 model;
    };
    auto outcome = std::make_shared<Outcome>();
    bv::MemoryWatch watch(nullptr);
    const auto going = [&watch, &options](StepImportPhase phase, double fraction) {
        // An empty progress callback means go on. After a memory stop the callback is no longer
        // asked.
        return !watch.Stopped() && (!options.progress || options.progress(phase, fraction));
    };
    bool finished = false;
    try {
        finished = RunStepWork(
        [path, maxTriangles = options.maxTriangles, outcome](StepWorkState& state, spdlog::logger& log) {
            const StepReport report = [&state](StepImportPhase phase, double fraction) {
                state.phase = static_cast<int>(phase);
                state.fraction = fraction;
                return !state.stop;
            };
            outcome->result = ImportStepFile(path, maxTriangles, outcome->model, report, log);
        },
        going);
    } catch (const std::exception&) {
        const std::string memory = bv::MemoryFailureMessage("The STEP import", std::current_exception());
        // An empty text means the exception was not about memory, so it goes on to the caller
        // unchanged.
        if (memory.empty())
            throw;
        spdlog::warn("STEP import of {}: {}", path, memory);
        return {StepImportStatus::TooLarge, memory};
    }
    watch.Finish();
    // A memory stop that comes after the work has finished does not discard its result.
    if (!finished && watch.Stopped()) {
        const std::string memory = watch.Message("The STEP import");
        spdlog::warn("STEP import of {}: {}", path, memory);
        return {StepImportStatus::TooLarge, memory};
    }
    if (!finished) {
        spdlog::info("STEP import of {} cancelled", path);
        return {StepImportStatus::Cancelled, {}};
    }
    // The outcome is read only past the checks on finished, because an unfinished worker could
    // still be writing to it.
    if (outcome->result.status == StepImportStatus::Loaded)
        for (const auto& object : outcome->model.GetObjects())
            model.AddObject(object);
    return outcome->result;
}

bool ReadStep(const std::string& path, CPolygonModel2& model)
{
    ReadStep(path, model, StepImportOptions{});
    return true;
}
