#pragma once
// What the STEP import's worker sends, read as outside input: a worker runs
// the library on hostile files, which may have corrupted it, so each frame's
// kind, level, phase, status and counts are checked against what an import
// sends, and the frames against how the worker ended. Anything else throws
// bv::WorkerSentNonsense, and the import fails saying so; nothing of it is
// used.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepImport.h"
#include "stepimport/StepSolidMesh.h"

class StepFrameReader {
public:
    // `maxTriangles`: the import's own cap, past which no worker sends a mesh;
    // `fileBytes`: the file's size, which bounds the edges a solid can have.
    explicit StepFrameReader(std::size_t maxTriangles, std::uint64_t fileBytes = 0)
        : maxTriangles_(maxTriangles), fileBytes_(fileBytes)
    {
    }

    // The longest frame of that kind an import of this file can send
    // (RunWorker's mostFrameBytes).
    std::uint64_t MostBytes(char kind) const;

    // The most of a worker's log lines passed on to this program's log, each
    // line counted with kLogLineBytes for its stamp: past it, lines are still
    // checked but left out, so that a worker that never stops logging fills
    // neither the disk nor the time between two looks at the Cancel.
    static constexpr std::uint64_t kMostLogBytes = std::uint64_t(1) << 20;
    static constexpr std::uint64_t kLogLineBytes = 64;

    void Take(char kind, std::string_view bytes);
    // Once the worker finished or refused: its result, which its ending must
    // match (a finish is a load of at least one solid, a refusal no load);
    // without one, it gave no answer (bv::WorkerGaveNoAnswer).
    void CheckEnding(bv::WorkerEnding ending) const;

    StepImportPhase phase = StepImportPhase::Reading;
    double fraction = 0;
    std::vector<StepSolidMesh> solids;
    // The bytes the solids so far hold here, the list of them with them: they
    // count with the worker's memory.
    std::uint64_t HeldBytes() const;
    bool hasResult = false;
    StepImportResult result;

private:
    void TakeSolid(std::string_view bytes);
    std::size_t maxTriangles_;
    std::uint64_t fileBytes_;
    std::uint64_t triangles_ = 0;
    std::uint64_t loggedBytes_ = 0;
    std::uint64_t meshBytes_ = 0;
};
