/*
 * Loads a picture by having a separate worker program decode it, and maps the way that worker
 * ended to an ImageLoadOutcome. Load ties an ImageWorkerAnswer to a bv::WorkerRun through
 * callbacks, runs it, and lets Finish judge the answer of a worker that finished or refused. A
 * cancel gives Cancelled, running out of memory throws bv::Exception, and the other endings
 * handled here give Refused with a message set.
 */
#include "ImageWorkerLoad.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "ImageWorkerAnswer.h"
#include "ImageWorkerFrames.h"
#include "brenvik/ImageDecode.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/platform/WorkerProcess.h"
#include "bv/progress.h"
#include "bv/str.h"

// Named: the build joins this file with others, whose own helpers share these names.
namespace image_worker_load {

constexpr int kPollMs = 100;

// Takes why as a clause without a full stop: "a.png" and "it stopped" give "a.png could not be
// loaded: it stopped."
ImageLoadOutcome Fail(const std::string& name, const std::string& why, std::wstring& message)
{
    message = ToWide(fmt::format("{} could not be loaded: {}.", name, why));
    return ImageLoadOutcome::Refused;
}

ImageLoadOutcome Load(const std::string& path, ReliefImage& image, std::wstring& message,
                      const std::shared_ptr<bv::progress>& progress)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // Tested before anything is set up, so a load already cancelled starts no worker.
    if (progress->IsCancelled())
        return ImageLoadOutcome::Cancelled;
    // The message of a worker ended by its limit names what the program held.
    const std::uint64_t held = bv::GetResidentMemoryOnThisComputer();
    // The callbacks below refer to this object, so it must live until RunWorker has returned.
    ImageWorkerAnswer answer;
    bv::WorkerRun run;
    run.program = bv::WorkerProgramPath();
    run.arguments = {kImageWorkerTask, path};
    run.memoryLimit = bv::GetWorkerMemoryLimit();
    run.pollMs = kPollMs;
    run.frame = [&](char kind, std::string_view payload) { answer.Take(kind, payload); };
    run.mostFrameBytes = &ImageWorkerAnswer::MostBytes;
    // Pixel frames get a taker that writes straight into the picture; for other kinds the answer
    // returns nullptr and the frame goes whole to the frame callback.
    run.taker = [&](char kind, std::uint64_t length) { return answer.Taker(kind, length); };
    // Counts the reserved capacity, so the full picture is reported from its size frame on.
    run.callerHeld = [&] { return answer.HeldBytes(); };
    run.poll = [&](const bv::WorkerFrameProgress&) {
        progress->SetFraction(answer.Fraction());
        // False stops the run, which then ends as Cancelled.
        return !progress->IsCancelled();
    };
    try {
        const bv::WorkerResult ran = bv::RunWorker(run);
        switch (ran.ending) {
        case bv::WorkerEnding::Cancelled: return ImageLoadOutcome::Cancelled;
        case bv::WorkerEnding::OutOfMemory:
            // Leaves this function as an exception, since the handler below catches
            // WorkerSentNonsense alone.
            throw bv::Exception(bv::MemoryStopMessage("Loading " + name, held + ran.heldBytes));
        case bv::WorkerEnding::Finished:
        case bv::WorkerEnding::Refused:
            // Finish returns true with the picture set, or false with the worker's own message
            // set.
            return answer.Finish(ran.ending, image, message) ? ImageLoadOutcome::Loaded : ImageLoadOutcome::Refused;
        case bv::WorkerEnding::Crashed:
            spdlog::error("Loading {}: the decoding worker ended {} {}", name, ran.signal ? "by signal" : "with status",
                          ran.signal ? ran.signal : ran.exitStatus);
            message = ImageCheckMessage(ImageCheck::Broken, ToWide(name));
            return ImageLoadOutcome::Refused;
        case bv::WorkerEnding::EndedFromOutside:
        case bv::WorkerEnding::NotStarted:
        // These endings share the fault text built after the switch.
        case bv::WorkerEnding::Lost: break;
        }
        const std::string fault = bv::WorkerFaultMessage(ran, name + " could not be loaded");
        spdlog::error("Loading {}: {} ({})", name, fault, bv::WorkerEndingName(ran.ending));
        message = ToWide(fault);
        return ImageLoadOutcome::Refused;
    } catch (const bv::WorkerSentNonsense& e) {
        spdlog::error("Loading {}: the decoding worker sent {}", name, e.what());
        // Leaves no earlier picture in the caller's image beside the failure message.
        image = ReliefImage();
        return Fail(name, bv::WorkerMisbehaviourWords(e), message);
    }
}

} // namespace image_worker_load

ImageLoadOutcome LoadImageFileInWorker(const std::string& path, ReliefImage& image, std::wstring& message,
                                       const std::shared_ptr<bv::progress>& progress)
{
    return image_worker_load::Load(path, image, message, progress);
}
