// The end-to-end program: a small two-setup job through a shipped definition,
// with and without a replacement model, and the interpreter on every file.
#ifdef BENCH_JOB_PROGRAM

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "../../bv/tests/child_process.h"
#include "../../bv/tests/temp_dir.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/str.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Stock.h"
#include "rs274_run.h"
#include "../../bv/tests/file_bytes.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

ProgramRun RunBenchJob(const TempDir& dir, const std::vector<std::string>& extra,
                       const std::string& job = std::string(TEST_DATA_DIR) + "/flip_job.bvf")
{
    std::vector<std::string> args = {BENCH_JOB_PROGRAM, job, std::string(SHIPPED_POSTS_DIR) + "/LinuxCNC_mm.con",
                                      dir / "out.nc"};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildSetup setup;
    setup.out.path = dir / "stdout.txt";
    setup.err.path = dir / "stderr.txt";
    ProgramRun run;
    run.status = ChildProcess(args, setup).Wait();
    run.out = ReadAll(dir / "stdout.txt");
    run.err = ReadAll(dir / "stderr.txt");
    return run;
}

// A closed box as a binary STL.
void WriteBoxStl(const std::string& path, float x, float y, float z)
{
    const float c[8][3] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    const int tri[12][3] = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {3, 0, 4}, {3, 4, 7}};
    std::ofstream out(path, std::ios::binary);
    const char header[80] = "box";
    out.write(header, 80);
    const std::uint32_t count = 12;
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : tri) {
        float record[12] = {};
        for (int k = 0; k < 3; ++k)
            std::memcpy(record + 3 + 3 * k, c[t[k]], sizeof(float) * 3);
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        const std::uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

// Every tool the program changes to, for the interpreter's tool table (their
// sizes do not matter to it).
std::vector<cltest::Rs274Tool> ToolsCalledFor(const std::string& program)
{
    std::vector<cltest::Rs274Tool> tools;
    const std::regex change("T(\\d+) *M0?6");
    for (auto it = std::sregex_iterator(program.begin(), program.end(), change); it != std::sregex_iterator(); ++it) {
        const int number = std::stoi((*it)[1]);
        if (std::none_of(tools.begin(), tools.end(), [&](const cltest::Rs274Tool& t) { return t.number == number; }))
            tools.push_back({number, 6.0});
    }
    return tools;
}

} // namespace

TEST(BenchJob, WritesOneFileASetupThatTheInterpreterAccepts)
{
    for (bool withModel : {false, true}) {
        SCOPED_TRACE(withModel ? "with a replacement model" : "the job's own model");
        TempDir dir;
        std::vector<std::string> extra;
        if (withModel) {
            WriteBoxStl(dir / "box.stl", 20, 10, 5);
            extra.push_back(dir / "box.stl");
        }
        const ProgramRun run = RunBenchJob(dir, extra);
        ASSERT_EQ(run.status, 0) << run.err;
        // The calculation's own console lines come first; the figures are the last line.
        const std::regex line(
            "(^|\n)triangles (\\d+) setups 2 operations (\\d+) moves (\\d+) calc_s [0-9.]+ post_s [0-9.]+ peak_mb \\d+\n$");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
        EXPECT_EQ(m[2], "12");
        // Every kind in the job (facing and pocket) is registered, read and gives moves.
        EXPECT_GT(std::stoi(m[4]), 0);
        EXPECT_EQ(run.err.find("notice:"), std::string::npos) << run.err;
        for (const char* name : {"out_top_setup.nc", "out_bottom_setup.nc"}) {
            SCOPED_TRACE(name);
            const std::string program = ReadAll(dir / name);
            ASSERT_FALSE(program.empty());
            const cltest::Rs274Result result = cltest::RunRs274(program, ToolsCalledFor(program));
            EXPECT_TRUE(result.accepted) << result.Describe();
        }
    }
}

TEST(BenchJob, RefusesWhatItCannotRead)
{
    TempDir dir;
    EXPECT_NE(RunBenchJob(dir, {dir / "missing.stl"}).status, 0);
    ChildSetup quiet;
    quiet.out.path = quiet.err.path = "/dev/null";
    EXPECT_NE(ChildProcess({BENCH_JOB_PROGRAM, dir / "none.bvf", "x", "y"}, quiet).Wait(), 0);
}

// Values no dialog accepts, saved in a job: each is refused as the file is
// read, naming the value and what is kept, and the job is written with that.
TEST(BenchJob, RefusesValuesNoMachineTakesWithTheMessage)
{
    struct Case {
        const char* what;
        std::function<void(CJob&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"retract height", [](CJob& j) { j.SetRetractHeight(1e308); },
         "Retract Height (\"retract\") 1e+308 is not above 0 and at most 10000 mm; it stays not set"},
        // The retract dialog takes no height of 0, nor does the calculation.
        {"retract height of 0", [](CJob& j) { j.SetRetractHeight(0); },
         "Retract Height (\"retract\") 0 is not above 0 and at most 10000 mm; it stays not set"},
        {"program zero", [](CJob& j) { j.SetProgramZero(Point(1e308, 0, 12)); },
         "Program Zero (\"x\") 1e+308 is not within -100000 to 100000 mm; the current value"},
        {"maximum depth", [](CJob& j) { j.SetMaxDepth(1e308); },
         "Max Depth (\"maxDepth\") 1e+308 is not within 0 to 10000 mm; the current value"},
        {"stock far away", [](CJob& j) { j.SetStock(MakeRectStock(Point(-2, -2, 0), Point(1e6, 32, 12))); },
         "The stock was refused: a corner at 1e+06 mm lies beyond 100000 mm of the origin"},
        {"stock of twelve metres", [](CJob& j) { j.SetStock(MakeRectStock(Point(-2, -2, 0), Point(1.2e4, 32, 12))); },
         "The stock was refused: a side of 12002 mm is not within 0 to 10000 mm"},
    };
    RegisterMachineOps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        CBrenvikDoc doc;
        ASSERT_TRUE(LoadJobFile(doc, ToWide(std::string(TEST_DATA_DIR) + "/flip_job.bvf")));
        c.spoil(*doc.GetJob());
        ASSERT_TRUE(SaveJobFile(doc, ToWide(dir / "job.bvf")));
        const ProgramRun run = RunBenchJob(dir, {}, dir / "job.bvf");
        ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        const std::string program = ReadAll(dir / "out_top_setup.nc");
        EXPECT_FALSE(program.empty());
        EXPECT_EQ(program.find("inf"), std::string::npos);
        EXPECT_EQ(program.find("e+"), std::string::npos);
    }
}

// Jobs an earlier build saved, every kind of operation at the ends of its
// dialog's ranges (a drill's breakthrough negative, zero and large among
// them), open to the G-code they gave when they were saved, without a notice.
TEST(BenchJob, SavedJobsReopenToTheGCodeTheyWereSavedWith)
{
    const std::filesystem::path folder = std::filesystem::path(TEST_DATA_DIR) / "saved-jobs";
    std::vector<std::filesystem::path> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".bvf")
            jobs.push_back(entry.path());
    std::sort(jobs.begin(), jobs.end());
    ASSERT_GE(jobs.size(), 20u);
    // The program's own name in its first line differs.
    const auto body = [](const std::string& program) { return program.substr(std::min(program.find('\n'), program.size())); };
    for (const std::filesystem::path& job : jobs) {
        SCOPED_TRACE(job.filename().string());
        TempDir dir;
        const ProgramRun run = RunBenchJob(dir, {}, job.string());
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
        EXPECT_EQ(run.err.find("notice:"), std::string::npos) << run.err;
        const std::string saved = ReadAll((folder / job.stem()).string() + ".nc");
        ASSERT_FALSE(saved.empty());
        EXPECT_TRUE(body(ReadAll(dir / "out.nc")) == body(saved));
    }
}

#endif
