// A Cancel in each phase of the STEP import ends the import at the phase's
// next report: the import runs here on the test's thread, and the answer to
// its first report from the phase is no.

#include <gtest/gtest.h>

#include <spdlog/sinks/null_sink.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "StepFixtures.h"
#include "StepImportOcc.h"
#include "StepImportTesting.h"
#include "StepWorkFixtures.h"
#include "brenvik/PolygonModel.h"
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

// The threads this process runs now.
std::size_t ThreadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A thin plate with many holes heals in one long call of the library that
// never looks at its break flag. A Cancel pressed as it heals is answered by
// ending the import's work: no thread or process of it runs on, and the next
// import starts at once. (How soon is measured by the import's benchmark.)
TEST(StepImportCancel, HealingAPlateOfManyHolesEndsAtACancel)
{
    TempDir dir;
    const std::string plate = dir / "plate.step", box = dir / "box.step";
    ASSERT_TRUE(WriteStep(plate, {MakePerforatedPlate(150.0, 2.0, 900, 3.0)}));
    ASSERT_TRUE(WriteStep(box, {MakeBox(0, 0, 0, 1, 1, 1)}));
    // Counted after a whole import: a thread the program starts at its first
    // import and keeps is none of the cancelled one's (alone, this test would
    // otherwise count it).
    EXPECT_EQ(ImportStepForTest(box)->result.status, StepImportStatus::Loaded);
    const std::size_t threads = ThreadCount();
    bool pressed = false;
    StepImportOptions options;
    // Pressed at the healing's first report, from the import's own answer to
    // it: however slow the machine, the press comes while the plate heals.
    options.progress = [&](StepImportPhase phase, double) {
        pressed = pressed || phase == StepImportPhase::Healing;
        return !pressed;
    };
    const auto cancelled = ImportStepForTest(plate, options);
    ASSERT_TRUE(pressed) << "no Cancel while healing";
    EXPECT_EQ(cancelled->result.status, StepImportStatus::Cancelled);
    EXPECT_EQ(cancelled->model.GetObjectCount(), 0);
    EXPECT_EQ(ThreadCount(), threads);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a process of the import runs on";
    EXPECT_EQ(errno, ECHILD);

    // The next import has nothing of the cancelled one to wait for (no thread
    // or process of it is left, as checked above) and loads.
    EXPECT_EQ(ImportStepForTest(box)->result.status, StepImportStatus::Loaded);
    EXPECT_EQ(ThreadCount(), threads);
}

// The import's own process, while one runs.
pid_t ImportProcess()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        pid_t pid = 0;
        if (children >> pid)
            return pid;
    }
    return 0;
}

// The library fails in ways no exception reaches: it aborts on a heap it
// corrupted after an allocation failed; or someone ends its worker from
// outside, which is no memory failure unless the system's count of memory
// kills says so. Either ends the import with a message that says which, the
// program goes on, and the next import works.
TEST(StepImportCancel, AnImportThatDiesEndsWithAMessage)
{
    TempDir dir;
    const std::string panel = dir / "panel.step", box = dir / "box.step";
    ASSERT_TRUE(WriteStep(panel, {MakeSplineSlab(200.0, 15.0, 20.0, 7)}));
    ASSERT_TRUE(WriteStep(box, {MakeBox(0, 0, 0, 1, 1, 1)}));
    const struct {
        int signal;
        StepImportStatus status;
        const char* message;
    } cases[] = {
        {SIGABRT, StepImportStatus::Broken, "panel.step could not be imported"},
        {SIGKILL, StepImportStatus::Broken,
         "panel.step could not be imported: its worker program was ended from outside."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        bool sent = false;
        StepImportOptions options;
        options.progress = [&](StepImportPhase phase, double) {
            if (phase == StepImportPhase::Meshing && !sent)
                if (const pid_t pid = ImportProcess(); pid > 0)
                    sent = ::kill(pid, c.signal) == 0;
            return true;
        };
        const auto r = ImportStepForTest(panel, options);
        ASSERT_TRUE(sent);
        EXPECT_EQ(r->result.status, c.status);
        EXPECT_EQ(r->result.message.rfind(c.message, 0), 0u) << r->result.message;
        EXPECT_EQ(r->model.GetObjectCount(), 0);
        EXPECT_EQ(ImportStepForTest(box)->result.status, StepImportStatus::Loaded);
    }
}

// The import runs in a program of its own, started by exec, not in a copy of
// this one: a lock another thread of this program held cannot come to it.
TEST(StepImportCancel, TheImportRunsInAProgramOfItsOwn)
{
    TempDir dir;
    const std::string box = dir / "box.step";
    ASSERT_TRUE(WriteStep(box, {MakeBox(0, 0, 0, 1, 1, 1)}));
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error);
    std::filesystem::path worker;
    StepImportOptions options;
    options.progress = [&](StepImportPhase, double) {
        if (worker.empty())
            if (const pid_t pid = ImportProcess(); pid > 0)
                worker = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        return true;
    };
    EXPECT_EQ(ImportStepForTest(box, options)->result.status, StepImportStatus::Loaded);
    ASSERT_FALSE(worker.empty()) << "no worker seen while the import ran";
    EXPECT_NE(worker, self);
    EXPECT_EQ(worker.filename(), "brenvik-worker");
}

}  // namespace
