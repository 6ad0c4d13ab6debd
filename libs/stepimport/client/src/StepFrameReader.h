#pragma once
// What the STEP import's worker sends, read as outside input: a worker runs
// the library on hostile files, which may have corrupted it, so each frame's
// kind, level, phase, status and counts are checked against what an import
// sends, and the frames against how the worker ended. Anything else throws
// bv::WorkerSentNonsense, and the import fails saying so; nothing of it is
// used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "StepSolidFrame.h"
#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepImport.h"
#include "stepimport/StepSolidMesh.h"

class StepFrameReader {
public:
    // `maxTriangles`: the import's own cap, past which no worker sends a mesh;
    // `fileBytes`: the file's size, which bounds the solids it holds and the
    // edges a solid can have.
    StepFrameReader(std::size_t maxTriangles, std::uint64_t fileBytes)
        : maxTriangles_(maxTriangles), fileBytes_(fileBytes)
    {
    }

    // The longest frame of that kind an import of this file can send after
    // the frames so far (RunWorker's mostFrameBytes).
    std::uint64_t MostBytes(char kind) const;
    // Where a frame's payload goes as it comes (RunWorker's taker): a
    // solid's into the mesh it becomes; nullptr for a short frame, taken
    // whole by Take.
    bv::WorkerFrameTaker* Taker(char kind, std::uint64_t length);
    // The most solids the file can hold: each is at least a record of it.
    std::uint64_t MostSolids() const;

    // The most of a worker's log lines passed on to this program's log, each
    // line counted with kLogLineBytes for its stamp: past it, lines are still
    // checked but left out, so that a worker that never stops logging fills
    // neither the disk nor the time between two looks at the Cancel.
    static constexpr std::uint64_t kMostLogBytes = std::uint64_t(1) << 20;
    static constexpr std::uint64_t kLogLineBytes = 64;

    // A whole frame; a solid's is read as its taker reads it.
    void Take(char kind, std::string_view bytes);
    // Once the worker finished or refused: its result, which its ending must
    // match (a finish is a load of at least one solid, a refusal no load);
    // without one, it gave no answer (bv::WorkerGaveNoAnswer). The solids a
    // load counts, less those it left out, are those sent, neither more nor
    // fewer.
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
    void SolidCame();
    std::uint64_t MostLines() const;
    std::size_t maxTriangles_;
    std::uint64_t fileBytes_;
    std::uint64_t triangles_ = 0;
    std::uint64_t loggedBytes_ = 0;
    std::uint64_t meshBytes_ = 0;
    StepSolidFrame solid_;
    std::unique_ptr<bv::WorkerFrameTaker> solidTaker_;
};
