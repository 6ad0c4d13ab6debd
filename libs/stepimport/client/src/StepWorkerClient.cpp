// The STEP import in the worker program: its reports, log lines, meshed
// solids and result come back as frames (StepWorkerFrames.h).
#include "StepWorkerClient.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "StepFrameReader.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/platform/WorkerProcess.h"
#include "bv/platform/memory_info.h"
#include "stepimport/StepSolidMesh.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

// The text names the limit the run was given and not what was used, so the same figure must reach
// this message and run.memoryLimit.
std::string MemoryMessage(const std::string& fileName, double limit)
{
    return fmt::format("{} needs more than {} to import, all the memory this computer had left when the import "
                       "began.",
                       fileName, bv::FormatMemorySize(limit));
}

}  // namespace

StepImportResult ImportStepInWorker(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                    const std::function<bool(StepImportPhase, double)>& progress)
{
    // An empty progress counts as a yes, so the calls below need no null test of their own.
    auto answer = [&](StepImportPhase phase, double fraction) { return !progress || progress(phase, fraction); };
    // Asked before the worker is started: a no here costs no process and leaves the model
    // untouched.
    if (!answer(StepImportPhase::Reading, 0))
        return {StepImportStatus::Cancelled, {}};
    const std::string fileName = std::filesystem::path(path).filename().string();
    const std::uint64_t limit = bv::GetWorkerMemoryLimit();
    std::error_code sizeUnknown;
    // The overload with an error code does not throw. On failure it returns the largest uintmax_t,
    // so sizeUnknown has to be tested before fileBytes is used as a bound.
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, sizeUnknown);
    // A file whose size cannot be learned bounds its solids' edges by
    // nothing smaller than a terabyte.
    StepFrameReader reader(maxTriangles, sizeUnknown ? std::uint64_t(1) << 40 : fileBytes);
    bv::WorkerRun run;
    run.program = bv::WorkerProgramPath();
    // Arguments travel as text, so the triangle cap, the log level and the memory size are written
    // as decimal numbers. Their order is part of the agreement with the worker's task.
    run.arguments = {kStepWorkerTask, path, std::to_string(maxTriangles),
                     std::to_string(int(spdlog::default_logger()->level())),
                     std::to_string(bv::GetComputerMemoryBytes())};
    run.memoryLimit = limit;
    run.pollMs = kStepProgressIntervalMs;
    // These callbacks hold the one reader by reference: it gathers the frames, bounds their
    // lengths and tells what it holds. It has to outlive RunWorker, and so is declared before the
    // run.
    run.frame = [&](char kind, std::string_view payload) { reader.Take(kind, payload); };
    run.mostFrameBytes = [&](char kind) { return reader.MostBytes(kind); };
    run.taker = [&](char kind, std::uint64_t length) { return reader.Taker(kind, length); };
    // The run's own progress is ignored; the caller is told the phase and fraction the reader last
    // took from a frame.
    run.poll = [&](const bv::WorkerFrameProgress&) { return answer(reader.phase, reader.fraction); };
    run.callerHeld = [&] { return reader.HeldBytes(); };
    bv::WorkerResult ran;
    const std::string failed = fileName + " could not be imported";
    try {
        ran = bv::RunWorker(run);
        // Kept inside the try, so that an ending that does not fit the frames received is reported
        // like a malformed frame, as Broken.
        reader.CheckEnding(ran.ending);
    } catch (const bv::WorkerSentNonsense& e) {
        spdlog::error("STEP import of {} failed: its worker sent {}", path, e.what());
        return {StepImportStatus::Broken, fmt::format("{}: {}.", failed, bv::WorkerMisbehaviourWords(e))};
    }
    switch (ran.ending) {
    case bv::WorkerEnding::Cancelled:
        spdlog::info("STEP import of {} cancelled", path);
        return {StepImportStatus::Cancelled, {}};
    case bv::WorkerEnding::OutOfMemory:
        spdlog::warn("STEP import of {} ran out of memory: its worker and what it sent took {} of {}", path,
                     bv::FormatMemorySize(double(ran.heldBytes)), bv::FormatMemorySize(double(limit)));
        // If the worker managed to send its own refusal before it ended, that result is kept,
        // since its message may name another cause than the general one below.
        if (reader.hasResult && reader.result.status == StepImportStatus::TooLarge)
            return reader.result;
        return {StepImportStatus::TooLarge, MemoryMessage(fileName, double(limit)), true};
    case bv::WorkerEnding::Crashed:
        // A signal of 0 means that the worker exited by itself, and then its exit status is logged
        // instead.
        spdlog::error("STEP import of {} failed: its worker ended {} {}", path,
                      ran.signal ? "by signal" : "with status", ran.signal ? ran.signal : ran.exitStatus);
        return {StepImportStatus::Broken, failed + ": the import failed."};
    case bv::WorkerEnding::EndedFromOutside:
    case bv::WorkerEnding::NotStarted:
    case bv::WorkerEnding::Lost: {
        const std::string fault = bv::WorkerFaultMessage(ran, failed);
        spdlog::error("STEP import of {} failed: {} ({}, signal {})", path, fault, bv::WorkerEndingName(ran.ending),
                      ran.signal);
        return {StepImportStatus::Broken, fault};
    }
    // Both endings leave the decision to the result the worker sent: its status is looked at
    // below, and anything but Loaded is handed back as it is.
    case bv::WorkerEnding::Finished:
    case bv::WorkerEnding::Refused: break;
    }
    // The last question comes before the first object is added, so a no still leaves the model as
    // it was.
    if (!answer(reader.phase, 1))
        return {StepImportStatus::Cancelled, {}};
    if (reader.result.status != StepImportStatus::Loaded)
        return reader.result;
    // A solid the model's check leaves no triangle of is left out as one the
    // mesher made none of, and a file of only such solids holds nothing to open.
    StepImportResult result = reader.result;
    std::size_t added = 0;
    // Each mesh is moved out of the reader as its object is made, so its vectors are not copied.
    // After this loop the reader's solids must not be read again.
    for (StepSolidMesh& mesh : reader.solids) {
        if (AddSolidMeshObject(std::move(mesh), model)) {
            ++added;
            continue;
        }
        spdlog::warn("STEP file {}: a solid's every triangle has two corners at one point and it is left out",
                     fileName);
        ++result.solidsLeftOut;
    }
    // With three solids that all fail the check, solidsLeftOut grows by 3, added stays 0 and
    // Loaded becomes NoGeometry. With one of them kept, the status stays Loaded and the count
    // grows by 2.
    if (added == 0)
        result.status = StepImportStatus::NoGeometry;
    return result;
}
