// The worker's end of the STEP import: the import runs here, in a program of
// its own, and every report, log line and solid goes to the waiting program
// as a frame.
#include "stepimport/StepWorkerTask.h"

#include <fmt/format.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "StepImportOcc.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/platform/WorkerFrameReading.h"
#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

// The length counts the bytes after the header, so each sender must know it before writing and
// then write exactly that many.
void StepFrameHeader(StepFrame kind, std::uint64_t length) { bv::WriteWorkerFrameHeader(char(kind), length); }

template <class T>
void StepBytes(const T& value)
{
    // The value's own size decides how many bytes go out, so a field of another width would no
    // longer fit the length its frame announced.
    bv::WriteWorkerBytes(&value, sizeof value);
}

// A count of eight bytes, then the elements as one block; an empty vector sends just the count 0.
template <class T>
void StepVector(const std::vector<T>& values)
{
    StepBytes(std::uint64_t(values.size()));
    bv::WriteWorkerBytes(values.data(), values.size() * sizeof(T));
}

void SendProgress(StepImportPhase phase, double fraction)
{
    // 4 bytes of phase and 8 of fraction make 12; the cast to a fixed-width integer keeps the
    // phase at 4 whatever the enum's own type.
    StepFrameHeader(StepFrame::Progress, sizeof(std::int32_t) + sizeof fraction);
    StepBytes(static_cast<std::int32_t>(phase));
    StepBytes(fraction);
}

// Texts go as the program reads them: a file's name, or the library's words,
// need not be UTF-8.
void SendLog(spdlog::level::level_enum level, std::string_view line)
{
    // Converted before the header is written, since the conversion may change the length.
    const std::string text = bv::AsWorkerText(line);
    StepFrameHeader(StepFrame::Log, sizeof(std::int32_t) + bv::WorkerTextBytes(text));
    StepBytes(static_cast<std::int32_t>(level));
    bv::WriteWorkerText(text);
}

void SendResult(const StepImportResult& result)
{
    const std::string message = bv::AsWorkerText(result.message);
    // The last two terms stand for solids and solidsLeftOut, so both fields have to stay eight
    // bytes wide.
    StepFrameHeader(StepFrame::Result, sizeof(std::int32_t) + bv::WorkerTextBytes(message) + 2 * sizeof(std::uint64_t));
    StepBytes(static_cast<std::int32_t>(result.status));
    bv::WriteWorkerText(message);
    StepBytes(result.solids);
    StepBytes(result.solidsLeftOut);
}

// Written straight from the solid's vectors: a large solid is not copied.
void SendSolid(const StepSolidMesh& mesh)
{
    // Three counts are there even for an empty mesh: triangles, open lines, closed lines. Each
    // line adds a count of its own, so a mesh with just one open line of 5 points takes 24 + 8 + 5
    // * sizeof(Pointf) bytes. This sum and the writes below must change together.
    std::uint64_t length = 3 * sizeof(std::uint64_t) + mesh.triangles.size() * sizeof(CFace2);
    for (const auto* lines : {&mesh.open, &mesh.closed})
        for (const CPolylinef& line : *lines)
            length += sizeof(std::uint64_t) + line.points.size() * sizeof(Pointf);
    StepFrameHeader(StepFrame::Solid, length);
    StepVector(mesh.triangles);
    for (const auto* lines : {&mesh.open, &mesh.closed}) {
        StepBytes(std::uint64_t(lines->size()));
        for (const CPolylinef& line : *lines)
            StepVector(line.points);
    }
}

// The base class holds its mutex around sink_it_, so log lines from several threads go out one
// after another.
class StepFrameSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // The bare message goes without a formatter's time or level text; the level travels as a
        // number. The payload need not end in a null, hence the explicit size.
        SendLog(msg.level, std::string_view(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
};

// Memory failure goes first, whatever the status says; every other status but Loaded counts as
// refused.
int StepExitStatus(const StepImportResult& result, bool outOfMemory)
{
    if (outOfMemory)
        return bv::kWorkerOutOfMemory;
    return result.status == StepImportStatus::Loaded ? bv::kWorkerFinished : bv::kWorkerRefused;
}

}  // namespace

int RunStepWorkerTask(const std::vector<std::string>& arguments, bool (*allocationFailed)())
{
    // A bad start returns before any frame is sent, so the exit status alone tells of it.
    if (arguments.size() != 4)
        return bv::kWorkerBadStart;
    const std::string& path = arguments[0];
    const auto maxTriangles = static_cast<std::size_t>(std::strtoull(arguments[1].c_str(), nullptr, 10));
    const auto level = static_cast<spdlog::level::level_enum>(std::strtol(arguments[2].c_str(), nullptr, 10));
    const auto computer = std::strtoull(arguments[3].c_str(), nullptr, 10);
    if (level < spdlog::level::trace || level > spdlog::level::off)
        return bv::kWorkerBadStart;
    // The computer the caller counts on, when it plays another than this one.
    std::optional<bv::ScopedComputerMemory> played;
    // 0, which is also what strtoull gives for text that is no number, keeps the real memory size.
    // The optional holds the played size until the function returns.
    if (computer && computer != bv::GetComputerMemoryBytes())
        played.emplace(computer);

    auto log = std::make_shared<spdlog::logger>("step", std::make_shared<StepFrameSink>());
    log->set_level(level);
    // Lines written through spdlog's default logger become frames too, not just those given to
    // `log`.
    spdlog::set_default_logger(log);
    const std::string fileName = std::filesystem::path(path).filename().string();
    auto last = std::chrono::steady_clock::now();
    StepImportPhase shown = StepImportPhase::Reading;
    const StepReport report = [&](StepImportPhase phase, double fraction) {
        const auto now = std::chrono::steady_clock::now();
        // A new phase is sent at once; within a phase, reports closer than half the interval to
        // the last one sent are dropped.
        if (phase != shown || now - last >= std::chrono::milliseconds(kStepProgressIntervalMs / 2)) {
            SendProgress(phase, fraction);
            shown = phase;
            last = now;
        }
        // The import is never told to stop from here.
        return true;
    };
    StepImportResult result;
    bool outOfMemory = false;
    try {
        CPolygonModel2 unused;
        // Each solid is sent as soon as the import hands it over, so solids may already be out
        // when the import fails later; nothing reads the model afterwards.
        result = ImportStepFile(path, maxTriangles, unused, report, *log, [&](StepSolidMesh&& mesh) { SendSolid(mesh); });
        outOfMemory = result.outOfMemory;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        result = {StepImportStatus::TooLarge, StepOutOfMemoryMessage(fileName), true};
    } catch (const std::exception& e) {
        result = {StepImportStatus::Broken, fmt::format("{} could not be imported: {}", fileName, e.what())};
    }
    // Catches a failed allocation that reached here as no exception: even a Loaded result is then
    // replaced by TooLarge.
    if (!outOfMemory && allocationFailed && allocationFailed()) {
        log->error("STEP import of {} ran out of memory: an allocation failed", path);
        outOfMemory = true;
        result = {StepImportStatus::TooLarge, StepOutOfMemoryMessage(fileName), true};
    }
    // The last frame, after all solids and log lines.
    SendResult(result);
    return StepExitStatus(result, outOfMemory);
}
