#include "StepFrameReader.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "bv/platform/WorkerFrameReading.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

using Payload = bv::WorkerPayload;

[[noreturn]] void Lie(const char* what) { bv::WorkerLied(what); }

// A solid's lines are its faces' edges, each several records of the file
// (its curve, its vertices, their points), each of them bytes: counted by the
// file's size, so that many lines even where faces share their edges or a
// solid is placed often.
constexpr std::uint64_t kFileBytesPerLine = 4;
// A solid is at least one record of the file ("#1=X(#2);"), the least that
// places it once more.
constexpr std::uint64_t kFileBytesPerSolid = 8;

// What the heap takes for each block it hands out, beside the block: a
// worker that sends many small solids or lines makes as many blocks.
constexpr std::uint64_t kBlockBytes = 16;

template <class T>
std::uint64_t VectorBytes(const std::vector<T>& values)
{
    return values.capacity() ? values.capacity() * sizeof(T) + kBlockBytes : 0;
}

// The bytes a gathered solid holds on the heap.
std::uint64_t SolidBytes(const StepSolidMesh& mesh)
{
    std::uint64_t bytes = VectorBytes(mesh.triangles);
    for (const auto* lines : {&mesh.open, &mesh.closed}) {
        bytes += VectorBytes(*lines);
        for (const CPolylinef& line : *lines)
            bytes += VectorBytes(line.points);
    }
    return bytes;
}

} // namespace

void StepFrameReader::Take(char kind, std::string_view bytes)
{
    if (hasResult)
        Lie("a frame after its result");
    Payload payload(bytes);
    switch (kind) {
    case char(StepFrame::Progress): {
        const auto sent = payload.Get<std::int32_t>();
        const auto part = payload.Get<double>();
        payload.End();
        if (sent < std::int32_t(StepImportPhase::Reading) || sent > std::int32_t(StepImportPhase::Meshing))
            Lie("a phase no import has");
        if (!(part >= 0.0 && part <= 1.0))
            Lie("a progress outside 0 to 1");
        phase = static_cast<StepImportPhase>(sent);
        fraction = part;
        return;
    }
    case char(StepFrame::Log): {
        const auto level = payload.Get<std::int32_t>();
        const std::string text = payload.Text();
        payload.End();
        if (level < spdlog::level::trace || level > spdlog::level::critical)
            Lie("a log level no logger has");
        const auto as = static_cast<spdlog::level::level_enum>(level);
        // Only the lines the log keeps count against its share.
        if (!spdlog::default_logger()->should_log(as) || loggedBytes_ > kMostLogBytes)
            return;
        loggedBytes_ += kLogLineBytes + text.size();
        if (loggedBytes_ <= kMostLogBytes)
            spdlog::default_logger()->log(as, "{}", text);
        else
            spdlog::warn("The STEP import's worker sent more log lines than are kept; the rest are left out");
        return;
    }
    case char(StepFrame::Solid): {
        if (bytes.size() > MostBytes(kind))
            Lie("a frame longer than any answer of its kind");
        bv::WorkerFrameTaker& taker = *Taker(kind, bytes.size());
        for (std::uint64_t left = bytes.size(); left > 0;) {
            const std::span<char> room = taker.Room(left);
            std::memcpy(room.data(), bytes.data() + (bytes.size() - left), room.size());
            left -= room.size();
        }
        taker.End();
        return;
    }
    case char(StepFrame::Result): {
        const auto status = payload.Get<std::int32_t>();
        std::string message = payload.Text();
        const auto fileSolids = payload.Get<std::uint64_t>();
        const auto leftOut = payload.Get<std::uint64_t>();
        payload.End();
        // A worker's import is never cancelled by itself: only this side ends it.
        switch (static_cast<StepImportStatus>(status)) {
        case StepImportStatus::Loaded:
        case StepImportStatus::NoGeometry:
        case StepImportStatus::TooLarge:
        case StepImportStatus::Broken: break;
        default: Lie("a result of no status a worker's import ends with");
        }
        // The solids left out and those sent are all among the file's. A
        // load keeps every solid the file counts but those left out, each
        // sent: one fewer is a solid lost without a word. A worker that found
        // no geometry sent none; one that failed on the way may have sent
        // solids before it could count them, none of which is kept.
        const auto said = static_cast<StepImportStatus>(status);
        if (fileSolids > MostSolids())
            Lie("more solids than the file holds");
        if (leftOut > fileSolids)
            Lie("more solids left out than the file holds");
        if (said == StepImportStatus::Loaded && solids.size() != fileSolids - leftOut)
            Lie("a load whose solids sent and left out are not those the file counts");
        if (said == StepImportStatus::NoGeometry && !solids.empty())
            Lie("solids sent by an import that found no geometry");
        result.status = static_cast<StepImportStatus>(status);
        result.message = std::move(message);
        result.solids = fileSolids;
        result.solidsLeftOut = leftOut;
        hasResult = true;
        return;
    }
    default: Lie("a frame of no known kind");
    }
}

bv::WorkerFrameTaker* StepFrameReader::Taker(char kind, std::uint64_t length)
{
    if (kind != char(StepFrame::Solid))
        return nullptr;
    if (hasResult)
        Lie("a frame after its result");
    solid_.Begin(length, maxTriangles_ - std::min<std::uint64_t>(triangles_, maxTriangles_), MostLines());
    struct Solid : bv::WorkerFrameTaker {
        StepFrameReader& reader;
        explicit Solid(StepFrameReader& r) : reader(r) {}
        std::span<char> Room(std::uint64_t left) override { return reader.solid_.Room(left); }
        void End() override
        {
            reader.solid_.End();
            reader.SolidCame();
        }
    };
    if (!solidTaker_)
        solidTaker_ = std::make_unique<Solid>(*this);
    return solidTaker_.get();
}

void StepFrameReader::SolidCame()
{
    StepSolidMesh mesh = solid_.Take();
    triangles_ += mesh.triangles.size();
    meshBytes_ += SolidBytes(mesh);
    solids.push_back(std::move(mesh));
}

std::uint64_t StepFrameReader::MostSolids() const { return fileBytes_ / kFileBytesPerSolid; }

std::uint64_t StepFrameReader::MostLines() const { return fileBytes_ / kFileBytesPerLine; }

std::uint64_t StepFrameReader::HeldBytes() const
{
    return meshBytes_ + VectorBytes(solids) + solid_.HeldBytes();
}

std::uint64_t StepFrameReader::MostBytes(char kind) const
{
    constexpr std::uint64_t kCount = sizeof(std::uint64_t);
    constexpr std::uint64_t kText = kCount + bv::kMostWorkerTextBytes;
    switch (kind) {
    case char(StepFrame::Progress): return sizeof(std::int32_t) + sizeof(double);
    case char(StepFrame::Log): return sizeof(std::int32_t) + kText;
    case char(StepFrame::Result): return sizeof(std::int32_t) + kText + 2 * kCount;
    case char(StepFrame::Solid):
        // The file's every solid sent, or the import's cap of triangles reached:
        // no solid more.
        if (hasResult || solids.size() >= MostSolids() || triangles_ >= maxTriangles_)
            return 0;
        return StepSolidFrame::MostBytes(maxTriangles_ - triangles_, MostLines());
    default: return 0;
    }
}

void StepFrameReader::CheckEnding(bv::WorkerEnding ending) const
{
    const bool ended = ending == bv::WorkerEnding::Finished || ending == bv::WorkerEnding::Refused;
    if (ended && !hasResult)
        throw bv::WorkerGaveNoAnswer("no result before its end");
    const bool loaded = hasResult && result.status == StepImportStatus::Loaded;
    switch (ending) {
    case bv::WorkerEnding::Finished:
        if (!loaded || solids.empty())
            Lie("a finish without a loaded result");
        return;
    case bv::WorkerEnding::Refused:
        if (!hasResult || loaded)
            Lie("a refusal without its reason");
        return;
    default: return;
    }
}
