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

#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/platform/WorkerProcess.h"
#include "bv/platform/memory_info.h"
#include "stepimport/StepSolidMesh.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

std::string MemoryMessage(const std::string& fileName, double limit)
{
    return fmt::format("{} needs more than {} to import, all the memory this computer had left when the import "
                       "began.",
                       fileName, bv::FormatMemorySize(limit));
}

// The bytes a gathered solid holds.
std::uint64_t SolidBytes(const StepSolidMesh& mesh)
{
    std::uint64_t bytes = mesh.triangles.capacity() * sizeof(CFace2);
    for (const auto* lines : {&mesh.open, &mesh.closed}) {
        bytes += lines->capacity() * sizeof(CPolylinef);
        for (const CPolylinef& line : *lines)
            bytes += line.points.capacity() * sizeof(Pointf);
    }
    return bytes;
}

// What has come from the worker so far.
class StepFrameReader {
public:
    StepImportPhase phase = StepImportPhase::Reading;
    double fraction = 0;
    std::vector<StepSolidMesh> solids;
    std::uint64_t solidBytes = 0;
    bool hasResult = false;
    StepImportResult result;

    void Take(char kind, std::string_view bytes)
    {
        Payload payload(bytes.data(), bytes.size());
        switch (static_cast<StepFrame>(kind)) {
        case StepFrame::Progress:
            phase = static_cast<StepImportPhase>(payload.Get<std::int32_t>());
            fraction = payload.Get<double>();
            break;
        case StepFrame::Log: {
            const auto level = static_cast<spdlog::level::level_enum>(payload.Get<std::int32_t>());
            spdlog::default_logger()->log(level, "{}", payload.Text());
            break;
        }
        case StepFrame::Solid: {
            StepSolidMesh& mesh = solids.emplace_back();
            payload.Vector(mesh.triangles);
            for (auto* lines : {&mesh.open, &mesh.closed}) {
                lines->resize(payload.Count(sizeof(std::uint64_t)));
                for (CPolylinef& line : *lines)
                    payload.Vector(line.points);
            }
            solidBytes += SolidBytes(mesh);
            break;
        }
        case StepFrame::Result:
            result.status = static_cast<StepImportStatus>(payload.Get<std::int32_t>());
            result.message = payload.Text();
            hasResult = true;
            break;
        default: throw std::runtime_error("the import sent a frame of no known kind");
        }
    }

private:
    // Reads a payload, throwing when it ends too soon.
    class Payload {
    public:
        Payload(const char* at, std::size_t size) : at_(at), left_(size) {}
        template <class T>
        T Get()
        {
            T value;
            Bytes(&value, sizeof value);
            return value;
        }
        std::string Text()
        {
            std::string text(Count(1), '\0');
            Bytes(text.data(), text.size());
            return text;
        }
        template <class T>
        void Vector(std::vector<T>& values)
        {
            values.resize(Count(sizeof(T)));
            Bytes(values.data(), values.size() * sizeof(T));
        }
        // A count of items of this size, no more than the payload holds.
        std::size_t Count(std::size_t itemSize)
        {
            const auto n = Get<std::uint64_t>();
            if (n > left_ / itemSize)
                throw std::runtime_error("a frame from the import ended too soon");
            return static_cast<std::size_t>(n);
        }

    private:
        void Bytes(void* to, std::size_t n)
        {
            if (n > left_)
                throw std::runtime_error("a frame from the import ended too soon");
            std::memcpy(to, at_, n);
            at_ += n;
            left_ -= n;
        }
        const char* at_;
        std::size_t left_;
    };

};

}  // namespace

StepImportResult ImportStepInWorker(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                    const std::function<bool(StepImportPhase, double)>& progress)
{
    auto answer = [&](StepImportPhase phase, double fraction) { return !progress || progress(phase, fraction); };
    if (!answer(StepImportPhase::Reading, 0))
        return {StepImportStatus::Cancelled, {}};
    const std::string fileName = std::filesystem::path(path).filename().string();
    const std::uint64_t limit = bv::GetChildMemoryLimit();
    StepFrameReader reader;
    bv::WorkerRun run;
    run.program = bv::WorkerProgramPath();
    run.arguments = {kStepWorkerTask, path, std::to_string(maxTriangles),
                     std::to_string(int(spdlog::default_logger()->level())),
                     std::to_string(bv::GetComputerMemoryBytes())};
    run.memoryLimit = limit;
    run.pollMs = kStepProgressIntervalMs;
    run.frame = [&](char kind, std::string_view payload) { reader.Take(kind, payload); };
    run.poll = [&](const bv::WorkerFrameProgress&) { return answer(reader.phase, reader.fraction); };
    run.callerHeld = [&] { return reader.solidBytes; };
    bv::WorkerResult ran;
    try {
        ran = bv::RunWorker(run);
    } catch (const std::runtime_error& e) {
        return {StepImportStatus::Broken, fmt::format("{} could not be imported: {}.", fileName, e.what())};
    }
    switch (ran.ending) {
    case bv::WorkerEnding::Cancelled:
        spdlog::info("STEP import of {} cancelled", path);
        return {StepImportStatus::Cancelled, {}};
    case bv::WorkerEnding::OutOfMemory:
        spdlog::warn("STEP import of {} ran out of memory: its worker and what it sent took {} of {}", path,
                     bv::FormatMemorySize(double(ran.heldBytes)), bv::FormatMemorySize(double(limit)));
        if (reader.hasResult && reader.result.status == StepImportStatus::TooLarge)
            return reader.result;
        return {StepImportStatus::TooLarge, MemoryMessage(fileName, double(limit)), true};
    case bv::WorkerEnding::Crashed:
        spdlog::error("STEP import of {} failed: its worker ended {} {}", path,
                      ran.signal ? "by signal" : "with status", ran.signal ? ran.signal : ran.exitStatus);
        return {StepImportStatus::Broken, fmt::format("{} could not be imported: the import failed.", fileName)};
    case bv::WorkerEnding::Finished:
    case bv::WorkerEnding::Refused: break;
    }
    if (!reader.hasResult || (ran.ending == bv::WorkerEnding::Finished) != (reader.result.status == StepImportStatus::Loaded))
        return {StepImportStatus::Broken, fmt::format("{} could not be imported: the import failed.", fileName)};
    if (!answer(reader.phase, 1))
        return {StepImportStatus::Cancelled, {}};
    if (reader.result.status == StepImportStatus::Loaded)
        for (StepSolidMesh& mesh : reader.solids)
            AddSolidMeshObject(std::move(mesh), model);
    return reader.result;
}
