// The whole import on the thread that calls it: in the worker program, and in
// the tests and the fuzz target, which look at the library directly.
#include <Message_ProgressScope.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <new>

#include "StepFaults.h"
#include "StepImportOcc.h"
#include "StepProgress.h"
#include "brenvik/PolygonModel.h"

std::string StepOutOfMemoryMessage(const std::string& fileName)
{
    return fmt::format("{} needs more memory to import than this computer had left.", fileName);
}

std::string StepUnreadMessage(const std::string& fileName, bool failed)
{
    return failed ? fmt::format("{} could not be read: the STEP reader failed on it (it is cut short, damaged or "
                                "no STEP file).",
                                fileName)
                  : fmt::format("{} could not be read: it is not a valid STEP file.", fileName);
}

StepImportResult ImportStepFile(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                const StepReport& report, spdlog::logger& log, const StepSolidSink& sink)
{
    InstallStepFaultHandling();
    InstallStepHealingPhase();
    StepTriangleBudget budget;
    budget.limit = maxTriangles;
    StepSolidTally tally;
    Handle(StepProgress) progress = new StepProgress(report);
    const CurrentStepProgress current(*progress);
    const std::string fileName = std::filesystem::path(path).filename().string();
    StepImportResult result;
    std::size_t sunk = 0;
    StepSolidSink counted;
    if (sink)
        counted = [&](StepSolidMesh&& mesh) {
            ++sunk;
            sink(std::move(mesh));
        };
    // An allocation failed, the library's or ours: the file needs more
    // memory than this computer had left, whatever the estimate said.
    const auto outOfMemory = [&]() -> StepImportResult {
        log.error("STEP import of {} ran out of memory", path);
        return {StepImportStatus::TooLarge, StepOutOfMemoryMessage(fileName), true};
    };
    try {
        // A fault inside the library from here on is thrown as a Standard_Failure.
        OCC_CATCH_SIGNALS
        // Reading, transfer and healing count three tenths of the whole.
        Message_ProgressScope scope(progress->Start(), "STEP", 10);
        Handle(TopTools_HSequenceOfShape) shapes = new TopTools_HSequenceOfShape;
        const StepFileShapes read = ReadStepFile(path, shapes, *progress, scope.Next(3), log);
        if (progress->Stopped())
            return {StepImportStatus::Cancelled, {}};
        if (!read.message.empty())
            return {read.refusal, read.message};
        switch (read.status) {
        case IFSelect_RetVoid: log.info("Nothing to transfer"); break;
        // The reader's failures are said as such: a file cut short or not
        // STEP at all holds no geometry only because it could not be read.
        case IFSelect_RetError:
            log.info("Not a valid Step file");
            return {StepImportStatus::Broken, StepUnreadMessage(fileName, false)};
        case IFSelect_RetFail:
            log.info("Reading has failed");
            return {StepImportStatus::Broken, StepUnreadMessage(fileName, true)};
        default:
            log.info("STEP ok");
            MeshStepShapes(shapes, fileName, model, budget, tally, *progress, scope.Next(7), log, counted);
            break;
        }
    } catch (const Standard_OutOfMemory&) {
        return outOfMemory();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const Standard_Failure& failure) {
        log.error("STEP import of {} failed: {}: {}", path, failure.DynamicType()->Name(),
                  failure.GetMessageString());
        return {StepImportStatus::Broken, {}};
    }
    if (progress->Stopped())
        return {StepImportStatus::Cancelled, {}};
    if (budget.exceeded) {
        log.warn("STEP import of {} refused: {}", path, budget.message);
        return {StepImportStatus::TooLarge, budget.message, budget.outOfMemory};
    }
    result.status = model.GetObjectCount() > 0 || sunk > 0 ? StepImportStatus::Loaded : StepImportStatus::NoGeometry;
    result.solids = tally.solids;
    result.solidsLeftOut = tally.leftOut;
    // Every solid counted and neither sent nor said to be left out is left
    // out all the same: the count tells the user what the model goes without.
    if (sink && result.status == StepImportStatus::Loaded && sunk + tally.leftOut < tally.solids)
        result.solidsLeftOut = tally.solids - sunk;
    return result;
}
