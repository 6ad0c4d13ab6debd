// A Cancel in each phase of the STEP import ends the import at the phase's
// next report: the import runs here on the test's thread, and the answer to
// its first report from the phase is no.

#include <gtest/gtest.h>

#include <spdlog/sinks/null_sink.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "StepFixtures.h"
#include "StepImportOcc.h"
#include "StepWorkFixtures.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "stepimport/StepImport.h"
#include "../../bv/tests/temp_dir.h"

namespace {

// Reading and then transfer (with healing, part by part) come before the
// estimate, and the estimate before meshing.
int Stage(StepImportPhase phase)
{
    switch (phase) {
    case StepImportPhase::Reading: return 0;
    case StepImportPhase::Transferring:
    case StepImportPhase::Healing: return 1;
    case StepImportPhase::Estimating: return 2;
    case StepImportPhase::Meshing: return 3;
    }
    return 4;
}

// An assembly of 60 boxes, each a part of its own: over a megabyte of text
// (many blocks to read), a part to transfer and heal at a time, and a solid
// to estimate and mesh at a time.
TEST(StepImportCancel, EachPhaseStopsAtItsNextReport)
{
    TempDir dir;
    const std::string path = dir / "assembly.step";
    ASSERT_TRUE(WriteBoxAssembly(path, 60));
    spdlog::logger log("cancel", std::make_shared<spdlog::sinks::null_sink_mt>());

    std::vector<StepImportPhase> all;
    CPolygonModel2 whole;
    const StepImportResult done = ImportStepFile(
        path, kStepMaxTriangles, whole,
        [&](StepImportPhase phase, double) {
            all.push_back(phase);
            return true;
        },
        log);
    ASSERT_EQ(done.status, StepImportStatus::Loaded);
    ASSERT_EQ(whole.GetObjectCount(), 60);

    for (const StepImportPhase stop : {StepImportPhase::Reading, StepImportPhase::Transferring,
                                       StepImportPhase::Healing, StepImportPhase::Estimating,
                                       StepImportPhase::Meshing}) {
        SCOPED_TRACE(StepImportPhaseText(stop));
        // Many reports in the whole run, so a stop at the first leaves most
        // of the phase undone.
        ASSERT_GT(std::count(all.begin(), all.end(), stop), 1);
        std::vector<StepImportPhase> seen;
        bool stopped = false;
        CPolygonModel2 model;
        const StepImportResult result = ImportStepFile(
            path, kStepMaxTriangles, model,
            [&](StepImportPhase phase, double) {
                seen.push_back(phase);
                stopped = stopped || phase == stop;
                return !stopped;
            },
            log);
        EXPECT_EQ(result.status, StepImportStatus::Cancelled);
        EXPECT_EQ(model.GetObjectCount(), 0);
        ASSERT_TRUE(stopped);
        const auto at = std::find(seen.begin(), seen.end(), stop);
        for (auto after = at; after != seen.end(); ++after)
            EXPECT_LE(Stage(*after), Stage(stop)) << StepImportPhaseText(*after);
        EXPECT_LT(seen.size(), all.size());
    }
}

// The import is watched: nearing what the computer holds stops it as Cancel
// does, and the user reads why.
TEST(StepImportCancel, NearingWhatTheComputerHoldsStopsTheImportNamingMemory)
{
    TempDir dir;
    const std::string path = dir / "assembly.step";
    ASSERT_TRUE(WriteBoxAssembly(path, 60));
    // The file alone fits beside what the program holds; the import grows past the watch's limit.
    const bv::ScopedComputerMemory computer(std::uint64_t(16) << 30);
    const bv::ScopedProcessMemory held(std::uint64_t(15) << 30);
    CPolygonModel2 model;
    const StepImportResult result = ReadStep(path, model, StepImportOptions{});
    EXPECT_EQ(result.status, StepImportStatus::TooLarge);
    EXPECT_EQ(result.message.rfind("The STEP import stopped: the program was about to run out of memory (it held ", 0),
              0u)
        << result.message;
    EXPECT_EQ(model.GetObjectCount(), 0);
}

}  // namespace
