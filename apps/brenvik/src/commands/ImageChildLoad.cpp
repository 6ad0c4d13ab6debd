// The picture decoded in the worker program: it reads and decodes the file
// and sends the picture, or the message it met, as one frame.
#include "ImageChildLoad.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "ImageWorkerFrames.h"
#include "brenvik/ImageDecode.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/platform/FsPath.h"
#include "bv/platform/WorkerProcess.h"
#include "bv/progress.h"
#include "bv/str.h"

// Named: the build joins this file with others, whose own helpers share these names.
namespace image_child_load {

// The interval handed to RunWorker for its poll callback, which carries both progress and
// cancelling.
constexpr int kPollMs = 100;
// A message is a line naming the file; far more than that is no message.
constexpr std::size_t kMaxMessageBytes = 64 * 1024;

// What the worker sends, checked before any of it is used: the picture's
// size, then its bytes until they are all there; or one message.
struct Received {
    // Take lets at most one of these two flags become true: a picture has begun, or a message has
    // come.
    bool sized = false;
    bool messaged = false;
    ImageFrameSize size;
    // The byte count the whole picture needs, 0 until its size is known.
    std::uint64_t bytes = 0;
    std::vector<unsigned char> rgb;
    std::wstring message;

    // The sized test matters: before any frame both counts are 0 and would compare as a complete
    // picture.
    bool Loaded() const { return sized && rgb.size() == bytes; }
    double Fraction() const { return bytes ? double(rgb.size()) / double(bytes) : 0.0; }

    // Checks a frame's place in the order before its content and throws std::runtime_error at the
    // first mismatch, which Load turns into the broken-image message.
    void Take(char kind, std::string_view payload)
    {
        // Nothing may follow a message, and after the size just pixels may follow, so a second
        // size is refused as well.
        if (messaged || (sized && kind != char(ImageFrame::Pixels)))
            throw std::runtime_error("more than one answer");
        if (kind == char(ImageFrame::Size)) {
            // An exact match keeps the copy from reading past the payload or filling the struct in
            // part.
            if (payload.size() != sizeof size)
                throw std::runtime_error("bad picture");
            std::memcpy(&size, payload.data(), sizeof size);
            // The dimensions come from another process, so they are checked before they are
            // multiplied or used to reserve memory.
            if (CheckImageSize(size.width, size.height) != ImageCheck::Ok)
                throw std::runtime_error("bad picture");
            // Widened before multiplying: 30000 x 30000 x 3 is 2.7 billion, more than a 32-bit int
            // holds.
            bytes = std::uint64_t(size.width) * std::uint64_t(size.height) * 3;
            rgb.reserve(static_cast<std::size_t>(bytes));
            sized = true;
        } else if (kind == char(ImageFrame::Pixels)) {
            // rgb never grows beyond bytes, so the subtraction cannot wrap. A 2 x 2 picture needs
            // 12 bytes; with 9 present, 3 more are taken and 4 are refused.
            if (!sized || payload.size() > bytes - rgb.size())
                throw std::runtime_error("more than the picture");
            rgb.insert(rgb.end(), payload.begin(), payload.end());
        } else if (kind == char(ImageFrame::Message)) {
            // The length must be a whole number of wide characters, or the copy below would write
            // past the resized string.
            if (payload.size() > kMaxMessageBytes || payload.size() % sizeof(wchar_t) != 0)
                throw std::runtime_error("bad message");
            message.resize(payload.size() / sizeof(wchar_t));
            std::memcpy(message.data(), payload.data(), payload.size());
            messaged = true;
        } else {
            throw std::runtime_error("no known frame");
        }
    }
};

std::string MemoryMessage(const std::wstring& fileName, std::uint64_t held)
{
    return bv::MemoryStopMessage("Loading " + ToUtf8(fileName), held);
}

ImageLoadOutcome Load(const std::wstring& path, ReliefImage& image, std::wstring& message,
                      const std::shared_ptr<bv::progress>& progress)
{
    const std::wstring name = WidePath(FsPath(path).filename());
    const std::wstring broken = ImageCheckMessage(ImageCheck::Broken, name);
    if (progress->IsCancelled())
        return ImageLoadOutcome::Cancelled;
    // The message of a worker ended by its limit names what the program held.
    const std::uint64_t held = bv::GetResidentMemoryOnThisComputer();
    Received received;
    bv::WorkerRun run;
    run.program = bv::WorkerProgramPath();
    run.arguments = {kImageWorkerTask, ToUtf8(path)};
    run.memoryLimit = bv::GetChildMemoryLimit();
    run.pollMs = kPollMs;
    // The callbacks hold references to locals of this function, so received and progress must stay
    // alive until RunWorker returns.
    run.frame = [&](char kind, std::string_view payload) { received.Take(kind, payload); };
    // Capacity rather than size, because the whole picture is reserved as soon as its size is
    // known.
    run.callerHeld = [&] { return std::uint64_t(received.rgb.capacity()); };
    run.poll = [&](const bv::WorkerFrameProgress&) {
        progress->SetFraction(received.Fraction());
        // Returning false asks for the run to stop; it then comes back with the ending Cancelled.
        return !progress->IsCancelled();
    };
    bv::WorkerResult ran;
    try {
        ran = bv::RunWorker(run);
    } catch (const std::runtime_error& e) {
        // The exception's text completes this log sentence, as in "sent bad picture".
        spdlog::error("Loading {}: the decoding worker sent {}", ToUtf8(name), e.what());
        message = broken;
        return ImageLoadOutcome::Refused;
    }
    switch (ran.ending) {
    case bv::WorkerEnding::Cancelled: return ImageLoadOutcome::Cancelled;
    // Thrown instead of returned, so a caller has to handle bv::Exception besides the outcomes.
    case bv::WorkerEnding::OutOfMemory: throw bv::Exception(MemoryMessage(name, held + ran.heldBytes));
    case bv::WorkerEnding::Finished:
        // A worker that finished without its whole picture falls through to the broken-image
        // message.
        if (received.Loaded()) {
            // The one place where the caller's image is assigned; the other endings leave it as it
            // was.
            image = ReliefImage(received.size.width, received.size.height, std::move(received.rgb));
            return ImageLoadOutcome::Loaded;
        }
        break;
    case bv::WorkerEnding::Refused:
        // The worker's own message is passed on; a refusal without one is treated like a crash.
        if (received.messaged) {
            message = received.message;
            return ImageLoadOutcome::Refused;
        }
        break;
    case bv::WorkerEnding::Crashed: break;
    }
    // A nonzero signal takes precedence over the exit status in the log.
    spdlog::error("Loading {}: the decoding worker ended {} {}", ToUtf8(name), ran.signal ? "by signal" : "with status",
                  ran.signal ? ran.signal : ran.exitStatus);
    message = broken;
    return ImageLoadOutcome::Refused;
}

} // namespace image_child_load

ImageLoadOutcome LoadImageFileInChild(const std::wstring& path, ReliefImage& image, std::wstring& message,
                                      const std::shared_ptr<bv::progress>& progress)
{
    return image_child_load::Load(path, image, message, progress);
}
