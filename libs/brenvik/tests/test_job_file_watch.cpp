// Opening and saving a job are watched: nearing what this computer holds
// stops them as Cancel does, naming memory, and changes nothing.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryWatch.h"
#include "bv/PolygonObject.h"
#include "bv/str.h"

#include "../../bv/tests/file_bytes.h"
#include "../../bv/tests/temp_dir.h"
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>

TEST(JobFileWatch, OpenAndSaveStopNearingWhatTheComputerHoldsAndChangeNothing)
{
    constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
    TempDir dir;
    const std::wstring path = ToWide(dir / "wavy.bvf");
    // Long enough to save and to open that the watch, sampling every 50 ms,
    // sees it running.
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, WavyMesh(250)));
    CBrenvikDoc doc;
    doc.SetGeometry(model);
    ASSERT_TRUE(SaveJobFile(doc, path));
    const std::string saved = ReadAll(dir / "wavy.bvf");

    // Each fits beside what the program holds, but the program stands a
    // megabyte short of the watch's limit, which the work then passes.
    const bv::ScopedComputerMemory computer(16 * kGiB);
    const std::wstring stopped = L" stopped: the program was about to run out of memory (it held ";

    // What earlier work in this process freed goes back to the system first,
    // or the save would reuse it and hold no more than before.
    malloc_trim(0);
    auto held = std::make_unique<bv::ScopedProcessMemory>(bv::MemoryWatchLimit(16 * kGiB) - (std::uint64_t(1) << 20));
    std::wstring why;
    EXPECT_FALSE(SaveJobFile(doc, path, why));
    EXPECT_EQ(why.rfind(L"Saving the job" + stopped, 0), 0u) << ToUtf8(why);
    EXPECT_NE(why.find(L" of this computer's 16 GB). Nothing was written."), std::wstring::npos) << ToUtf8(why);
    EXPECT_EQ(ReadAll(dir / "wavy.bvf"), saved);

    // The open is given the file's bytes, already held, so that what it
    // takes from here on is the reading of the job (some 28 MB). What the
    // save took and freed goes back to the system first, or the open would
    // reuse it and hold no more than before.
    malloc_trim(0);
    held.reset();
    held = std::make_unique<bv::ScopedProcessMemory>(bv::MemoryWatchLimit(16 * kGiB) - (std::uint64_t(1) << 20));
    CBrenvikDoc opened;
    const auto before = opened.GetGeometry();
    JobFileReport report;
    EXPECT_FALSE(LoadJobFromBytes(opened, saved, report));
    EXPECT_EQ(report.error.rfind(L"Opening the job" + stopped, 0), 0u) << ToUtf8(report.error);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(opened.GetGeometry(), before);
}
