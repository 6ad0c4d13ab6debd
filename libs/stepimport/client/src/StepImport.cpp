// The import as the program calls it: the work runs in the worker program.
#include "stepimport/StepImport.h"

#include <fmt/format.h>

#include "StepWorkerClient.h"
#include "stepimport/StepCountText.h"

const char* StepImportPhaseText(StepImportPhase phase)
{
    switch (phase) {
    case StepImportPhase::Reading: return "Reading the file";
    case StepImportPhase::Transferring: return "Transferring shapes";
    case StepImportPhase::Healing: return "Healing shapes";
    case StepImportPhase::Estimating: return "Estimating the mesh";
    case StepImportPhase::Meshing: return "Meshing solids";
    }
    // Reached only by a value that is none of the enumerators, as the switch has no default.
    return "";
}

std::string StepLeftOutText(const StepImportResult& result)
{
    if (result.solidsLeftOut == 0)
        return {};
    // The verb follows the solids left out, not the total: 1 of 5,000 takes "is", 2 of 5,000 take
    // "are".
    return fmt::format("{} of {} solids could not be meshed and {} left out.",
                       StepCountText(double(result.solidsLeftOut)), StepCountText(double(result.solids)),
                       result.solidsLeftOut == 1 ? "is" : "are");
}

StepImportResult ReadStep(const std::string& path, CPolygonModel2& model, const StepImportOptions& options)
{
    return ImportStepInWorker(path, options.maxTriangles, model, options.progress);
}

bool ReadStep(const std::string& path, CPolygonModel2& model)
{
    // The status and message are dropped here, so a failed import shows only as a model that
    // gained no object. The default options bring the kStepMaxTriangles cap and an empty progress
    // function.
    ReadStep(path, model, StepImportOptions{});
    return true;
}
