// What a STEP import's worker sends, as any bytes: its frames as they come off
// the pipe (a kind, a length, the payload), each judged at its header and a
// solid's read in the pieces its reader asks for. Whatever the bytes, the
// reader takes them or finds a lie, and what it took agrees with itself: a
// load's solids sent and left out are those it counts, within the file and
// the import's cap.
//   input: 1 byte for the cap of triangles, 2 for the file's size, then frames
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "../src/StepFrameReader.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

bool FinitePointf(const Pointf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Reads every frame whole; false at a lie or at bytes that end inside a frame.
bool ReadFrames(StepFrameReader& reader, std::string_view bytes)
{
    constexpr std::size_t kHeader = 1 + sizeof(std::uint64_t);
    while (bytes.size() >= kHeader) {
        const char kind = bytes[0];
        std::uint64_t length = 0;
        std::memcpy(&length, bytes.data() + 1, sizeof length);
        bytes.remove_prefix(kHeader);
        if (length > reader.MostBytes(kind))
            return false;
        bv::WorkerFrameTaker* taker = reader.Taker(kind, length);
        if (!taker) {
            if (length > bytes.size())
                return false;
            reader.Take(kind, bytes.substr(0, length));
            bytes.remove_prefix(length);
            continue;
        }
        for (std::uint64_t left = length; left > 0;) {
            const std::span<char> room = taker->Room(left);
            if (room.empty() || room.size() > left)
                std::abort();
            if (room.size() > bytes.size())
                return false;
            std::memcpy(room.data(), bytes.data(), room.size());
            bytes.remove_prefix(room.size());
            left -= room.size();
        }
        taker->End();
    }
    return bytes.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::size_t maxTriangles = 1 + std::size_t(data[0]) * 4;
    const std::uint64_t fileBytes = std::uint64_t(data[1]) | std::uint64_t(data[2]) << 8;
    StepFrameReader reader(maxTriangles, fileBytes);
    try {
        if (!ReadFrames(reader, std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3)))
            return 0;
        reader.CheckEnding(bv::WorkerEnding::Finished);
    } catch (const bv::WorkerSentNonsense&) {
        return 0;
    }
    // A finish taken: a load whose counts agree, within the file and the cap.
    if (!reader.hasResult || reader.result.status != StepImportStatus::Loaded || reader.solids.empty())
        std::abort();
    if (reader.result.solidsLeftOut > reader.result.solids ||
        reader.solids.size() != reader.result.solids - reader.result.solidsLeftOut ||
        reader.result.solids > reader.MostSolids())
        std::abort();
    std::uint64_t triangles = 0;
    for (const StepSolidMesh& mesh : reader.solids) {
        if (mesh.triangles.empty())
            std::abort();
        triangles += mesh.triangles.size();
        for (const CFace2& face : mesh.triangles)
            if (!FinitePointf(face.v[0]) || !FinitePointf(face.v[1]) || !FinitePointf(face.v[2]))
                std::abort();
        for (const auto* lines : {&mesh.open, &mesh.closed})
            for (const CPolylinef& line : *lines)
                if (!std::all_of(line.points.begin(), line.points.end(), FinitePointf))
                    std::abort();
    }
    if (triangles > maxTriangles)
        std::abort();
    return 0;
}
