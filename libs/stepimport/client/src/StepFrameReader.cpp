#include "StepFrameReader.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>
#include <string>

#include "bv/platform/WorkerFrameReading.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

using Payload = bv::WorkerPayload;

[[noreturn]] void Lie(const char* what) { bv::WorkerLied(what); }

// A solid's edges are its faces' edges, each a line through its face's
// boundary nodes: a face's nodes are at most its triangles and two, a node
// ends two lines at most, and a seam passes twice. Its lines are its faces'
// edges, each several records of the file (its curve, its vertices, their
// points), each of them bytes: counted by the file's size, so that many
// lines even where faces share their edges or a solid is placed often.
constexpr std::uint64_t kEdgePointsPerTriangle = 4;
constexpr std::uint64_t kEdgePointsPerLine = 8;
constexpr std::uint64_t kFileBytesPerLine = 4;

bool Finite(const Pointf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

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
    case char(StepFrame::Solid): TakeSolid(bytes); return;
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
        // The solids left out and those sent are all among the file's; only
        // a loaded import's solids are kept, so only its count of them need
        // add up (a worker that failed on the way may have sent solids before
        // it could count them).
        if (leftOut > fileSolids ||
            (static_cast<StepImportStatus>(status) == StepImportStatus::Loaded &&
             solids.size() > fileSolids - leftOut))
            Lie("counts of solids that do not add up");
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

void StepFrameReader::TakeSolid(std::string_view bytes)
{
    Payload payload(bytes);
    StepSolidMesh mesh;
    payload.Vector(mesh.triangles);
    if (mesh.triangles.empty())
        Lie("a solid of no triangles");
    triangles_ += mesh.triangles.size();
    if (triangles_ > maxTriangles_)
        Lie("more triangles than the import takes");
    for (const CFace2& face : mesh.triangles)
        if (!Finite(face.v[0]) || !Finite(face.v[1]) || !Finite(face.v[2]) || !Finite(face.normal))
            Lie("a triangle of no finite corners");
    for (auto* lines : {&mesh.open, &mesh.closed}) {
        lines->resize(payload.Count(sizeof(std::uint64_t)));
        for (CPolylinef& line : *lines) {
            payload.Vector(line.points);
            for (const Pointf& p : line.points)
                if (!Finite(p))
                    Lie("an edge of no finite points");
        }
    }
    payload.End();
    meshBytes_ += SolidBytes(mesh);
    solids.push_back(std::move(mesh));
}

std::uint64_t StepFrameReader::HeldBytes() const { return meshBytes_ + VectorBytes(solids); }

std::uint64_t StepFrameReader::MostBytes(char kind) const
{
    constexpr std::uint64_t kCount = sizeof(std::uint64_t);
    constexpr std::uint64_t kText = kCount + bv::kMostWorkerTextBytes;
    switch (kind) {
    case char(StepFrame::Progress): return sizeof(std::int32_t) + sizeof(double);
    case char(StepFrame::Log): return sizeof(std::int32_t) + kText;
    case char(StepFrame::Result): return sizeof(std::int32_t) + kText + 2 * kCount;
    case char(StepFrame::Solid): {
        using Wide = unsigned __int128;
        const Wide lines = fileBytes_ / kFileBytesPerLine;
        const Wide points = kEdgePointsPerTriangle * Wide(maxTriangles_) + kEdgePointsPerLine * lines;
        const Wide most = 3 * kCount + Wide(maxTriangles_) * sizeof(CFace2) + lines * kCount + points * sizeof(Pointf);
        return most > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                                 : static_cast<std::uint64_t>(most);
    }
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
