#include "StepFrameReader.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstring>
#include <string>

#include "stepimport/StepWorkerFrames.h"

namespace {

// A log line or a message is a line or a paragraph; far more is no text.
constexpr std::uint64_t kMostTextBytes = 64 * 1024;

[[noreturn]] void Lie(const char* what) { throw bv::WorkerSentNonsense(what); }

// Reads a payload whole, throwing when it ends too soon or goes on too long.
class Payload {
public:
    explicit Payload(std::string_view bytes) : at_(bytes.data()), left_(bytes.size()) {}
    template <class T>
    T Get()
    {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }
    std::string Text()
    {
        const auto n = Get<std::uint64_t>();
        if (n > kMostTextBytes || n > left_)
            Lie("a text longer than any line");
        std::string text(static_cast<std::size_t>(n), '\0');
        Bytes(text.data(), text.size());
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                Lie("a text holding control characters");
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
            Lie("a count past the frame's end");
        return static_cast<std::size_t>(n);
    }
    void End() const
    {
        if (left_ != 0)
            Lie("a frame longer than what it holds");
    }

private:
    void Bytes(void* to, std::size_t n)
    {
        if (n > left_)
            Lie("a frame that ended too soon");
        // An empty frame may hold no bytes at all: nothing to copy from.
        if (n == 0)
            return;
        std::memcpy(to, at_, n);
        at_ += n;
        left_ -= n;
    }
    const char* at_;
    std::size_t left_;
};

bool Finite(const Pointf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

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
        spdlog::default_logger()->log(static_cast<spdlog::level::level_enum>(level), "{}", text);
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
    solidBytes += SolidBytes(mesh);
    solids.push_back(std::move(mesh));
}

void StepFrameReader::CheckEnding(bv::WorkerEnding ending) const
{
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
