// The STEP import's frames through the worker layer and a real pipe, played
// by the tests' fake worker (its "play" task): a solid as large as the cap
// allows is read into its mesh as it comes, held once, and a Cancel is
// answered while it streams; a lie of any size is found at its header or its
// triangle count; and a load's solids sent and left out agree with its count
// either way round. The oracle is the plan: what was sent, and how.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "../client/src/StepFrameReader.h"
#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

using PipeClock = std::chrono::steady_clock;

template <class T>
std::string PipeBytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string PipeFrame(StepFrame kind, std::uint64_t length, const std::string& payload)
{
    return char(kind) + PipeBytes(length) + payload;
}

std::string PipeSolid(std::uint64_t triangles)
{
    std::string payload = PipeBytes(triangles);
    for (std::uint64_t k = 0; k < triangles; ++k)
        payload += PipeBytes(CFace2(Point(double(k), 0, 0), Point(double(k) + 1, 0, 0), Point(double(k), 1, 0),
                                    Point(0, 0, 1)));
    payload += PipeBytes(std::uint64_t(0)) + PipeBytes(std::uint64_t(0));
    return PipeFrame(StepFrame::Solid, payload.size(), payload);
}

std::string PipeResult(std::uint64_t solids, std::uint64_t leftOut)
{
    const std::string payload = PipeBytes(std::int32_t(StepImportStatus::Loaded)) + PipeBytes(std::uint64_t(0)) +
                                PipeBytes(solids) + PipeBytes(leftOut);
    return PipeFrame(StepFrame::Result, payload.size(), payload);
}

// What the fake worker plays: `bytes`, with `zeros` zero bytes streamed after
// the first `at` of them, `msPerMiB` ms a MiB; then it exits finished, or
// waits to be ended.
struct PipePlan {
    std::string bytes;
    std::size_t at = 0;
    std::uint64_t zeros = 0;
    int msPerMiB = 0;
    bool waits = false;
    std::uint64_t fileBytes = 4096;
};

struct PipePlayed {
    std::string answer;
    bv::WorkerResult ran;
    std::size_t solids = 0;
    std::uint64_t triangles = 0;
    double cancelSeconds = 0;
};

PipePlayed PlayThroughPipe(const PipePlan& plan)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("step-pipe-" + std::to_string(::getpid()) + ".played");
    std::ofstream(file, std::ios::binary) << plan.bytes;
    StepFrameReader reader(kStepMaxTriangles, plan.fileBytes);
    PipePlayed played;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.arguments = {"play", file.string(), plan.waits ? "live" : "exit", "0", std::to_string(plan.at),
                     std::to_string(plan.zeros), std::to_string(plan.msPerMiB)};
    run.memoryLimit = std::uint64_t(4) << 30;
    run.pollMs = 10;
    run.frame = [&](char kind, std::string_view payload) { reader.Take(kind, payload); };
    run.taker = [&](char kind, std::uint64_t length) { return reader.Taker(kind, length); };
    run.mostFrameBytes = [&](char kind) { return reader.MostBytes(kind); };
    run.callerHeld = [&] { return reader.HeldBytes(); };
    PipeClock::time_point pressed{};
    const auto start = PipeClock::now();
    run.poll = [&](const bv::WorkerFrameProgress&) {
        if (PipeClock::now() - start > std::chrono::seconds(60))
            return false;
        if (std::filesystem::exists(file.string() + ".hanging")) {
            pressed = PipeClock::now();
            return false;
        }
        return true;
    };
    try {
        played.ran = bv::RunWorker(run);
        reader.CheckEnding(played.ran.ending);
        played.answer = bv::WorkerEndingName(played.ran.ending);
    } catch (const bv::WorkerSentNonsense& e) {
        played.answer = std::string("a lie: ") + e.what();
    }
    if (pressed != PipeClock::time_point{})
        played.cancelSeconds = std::chrono::duration<double>(PipeClock::now() - pressed).count();
    played.solids = reader.solids.size();
    for (const StepSolidMesh& mesh : reader.solids)
        played.triangles += mesh.triangles.size();
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".hanging");
    return played;
}

constexpr std::uint64_t kPipeMiB = std::uint64_t(1) << 20;

// A solid of `triangles` triangles of zeros: its header and count, then the
// zeros streamed, then its two empty edge lists and the rest.
PipePlan StreamedSolid(std::uint64_t triangles, std::uint64_t length, int msPerMiB, const std::string& after,
                       bool waits)
{
    PipePlan plan;
    plan.bytes = char(StepFrame::Solid) + PipeBytes(length) + PipeBytes(triangles);
    plan.at = plan.bytes.size();
    plan.zeros = triangles * sizeof(CFace2);
    plan.bytes += PipeBytes(std::uint64_t(0)) + PipeBytes(std::uint64_t(0)) + after;
    plan.msPerMiB = msPerMiB;
    plan.waits = waits;
    return plan;
}

std::uint64_t SolidLength(std::uint64_t triangles) { return 3 * sizeof(std::uint64_t) + triangles * sizeof(CFace2); }

} // namespace

TEST(StepWorkerPipe, ALoadsCountsAgreeEitherWayRound)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* answer;
    } cases[] = {
        {"one solid sent, one counted", PipeSolid(3) + PipeResult(1, 0), "finished"},
        {"one sent, three counted, two left out", PipeSolid(3) + PipeResult(3, 2), "finished"},
        {"one sent, three counted, none left out", PipeSolid(3) + PipeResult(3, 0), "a lie"},
        {"one sent, three counted, one left out", PipeSolid(3) + PipeResult(3, 1), "a lie"},
        {"two sent, one counted", PipeSolid(3) + PipeSolid(2) + PipeResult(1, 0), "a lie"},
        {"two sent, three counted, two left out", PipeSolid(3) + PipeSolid(2) + PipeResult(3, 2), "a lie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipePlan plan;
        plan.bytes = c.bytes;
        const PipePlayed played = PlayThroughPipe(plan);
        EXPECT_EQ(played.answer.substr(0, std::strlen(c.answer)), c.answer) << played.answer;
    }
}

TEST(StepWorkerPipe, ALargeSolidIsReadIntoItsMeshAsItComes)
{
    // Just past a power of two: a buffer that doubles as the bytes come holds
    // nearly twice the mesh.
    constexpr std::uint64_t kTriangles = 1'450'000;
    const std::uint64_t mesh = kTriangles * sizeof(CFace2);
    // The worker itself, waiting, as the layer counts it.
    PipePlan idle;
    idle.waits = true;
    const std::uint64_t worker = PlayThroughPipe(idle).ran.heldBytes;
    ASSERT_GT(worker, 0u);
    {
        SCOPED_TRACE("streamed quickly, whole");
        const PipePlayed played = PlayThroughPipe(
            StreamedSolid(kTriangles, SolidLength(kTriangles), 0, PipeResult(1, 0), false));
        EXPECT_EQ(played.answer, "finished");
        EXPECT_EQ(played.triangles, kTriangles);
        // Held once, where it is kept, as it came: never a buffer of it
        // beside it, nor room for more than came.
        EXPECT_LT(played.ran.heldBytes, worker + mesh + 32 * kPipeMiB);
    }
    {
        SCOPED_TRACE("the cap's largest, streamed slowly, cancelled");
        const PipePlayed played = PlayThroughPipe(
            StreamedSolid(kStepMaxTriangles, SolidLength(kStepMaxTriangles), 20, PipeResult(1, 0), true));
        EXPECT_EQ(played.answer, "cancelled");
        EXPECT_LT(played.cancelSeconds, 1.0);
        EXPECT_LT(played.ran.heldBytes, std::uint64_t(256) * kPipeMiB) << "held before it came";
    }
}

// A frame announced within its kind's widest bound but past what this file
// and its own triangle count allow is refused before its payload is held.
TEST(StepWorkerPipe, ALieIsFoundAtItsHeaderOrItsCount)
{
    constexpr std::uint64_t kAnnounced = 900'000'000;
    const struct {
        const char* name;
        std::uint64_t triangles;
        std::uint64_t fileBytes;
    } cases[] = {
        {"a file of 2 bytes", 0, 2},
        {"no triangles", 0, 100 * kPipeMiB},
        {"one triangle", 1, 4096},
        {"more triangles than the cap", kStepMaxTriangles + 1, 100 * kPipeMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipePlan plan;
        plan.bytes = char(StepFrame::Solid) + PipeBytes(kAnnounced) + PipeBytes(c.triangles);
        plan.at = plan.bytes.size();
        plan.zeros = kAnnounced - sizeof(std::uint64_t);
        plan.fileBytes = c.fileBytes;
        const PipePlayed played = PlayThroughPipe(plan);
        EXPECT_EQ(played.answer.substr(0, 5), "a lie") << played.answer;
        EXPECT_LT(played.ran.heldBytes, 64 * kPipeMiB);
    }
}
