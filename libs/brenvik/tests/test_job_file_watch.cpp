// Opening and saving a job are watched: the computer nearing its end, as
// other programs take its memory, stops them as Cancel does, naming memory,
// and changes nothing.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/platform/memory_info.h"
#include "bv/PolygonObject.h"
#include "bv/str.h"

#include "../../bv/tests/file_bytes.h"
#include "../../bv/tests/temp_dir.h"
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::uint64_t kJobWatchGiB = std::uint64_t(1) << 30;

// A 16 GB computer whose other programs leave 3 GB, and then take a thousand
// times what this one takes from the start on.
class GrowingNeighbours {
public:
    void Start()
    {
        start_ = bv::GetResidentMemoryBytes();
        bv::SampleMemoryNow();
    }

    bv::MemoryFileReader Reader()
    {
        return [this](const char* path, char* into, std::size_t capacity) -> std::size_t {
            if (std::strcmp(path, "/proc/meminfo") != 0)
                return std::strcmp(path, "/proc/self/statm") == 0 ? bv::ReadSystemMemoryFile(path, into, capacity) : 0;
            const std::uint64_t now = bv::GetResidentMemoryBytes(), start = start_.load();
            const std::uint64_t taken = std::min<std::uint64_t>(now > start ? (now - start) * 1000 : 0, 3 * kJobWatchGiB);
            const std::string text = "MemTotal: 16777216 kB\nMemAvailable: " +
                                     std::to_string((3 * kJobWatchGiB - taken) / 1024) + " kB\n";
            const std::size_t n = std::min(text.size(), capacity);
            std::memcpy(into, text.data(), n);
            return n;
        };
    }

private:
    std::atomic<std::uint64_t> start_{std::uint64_t(1) << 62};
};

} // namespace

TEST(JobFileWatch, OpenAndSaveStopNearingWhatTheComputerHoldsAndChangeNothing)
{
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

    // Each fits beside what the other programs hold, but they then take a
    // gigabyte for every megabyte the work takes: past a megabyte and a half
    // the computer nears its end.
    const std::wstring stopped = L" stopped: the program was about to run out of memory (it held ";
    GrowingNeighbours neighbours;
    const bv::ScopedMemoryFiles files(neighbours.Reader());

    // What earlier work in this process freed goes back to the system first,
    // or the save would reuse it and hold no more than before.
    malloc_trim(0);
    neighbours.Start();
    std::wstring why;
    EXPECT_FALSE(SaveJobFile(doc, path, why));
    EXPECT_EQ(why.rfind(L"Saving the job" + stopped, 0), 0u) << ToUtf8(why);
    // What the other programs held is said too: they hold most of it.
    EXPECT_NE(why.find(L" of this computer's 16 GB; other programs held 1"), std::wstring::npos) << ToUtf8(why);
    EXPECT_NE(why.find(L" GB). Nothing was written."), std::wstring::npos) << ToUtf8(why);
    EXPECT_EQ(ReadAll(dir / "wavy.bvf"), saved);

    // The open is given the file's bytes, already held, so that what it
    // takes from here on is the reading of the job (some 28 MB). What the
    // save took and freed goes back to the system first, or the open would
    // reuse it and hold no more than before.
    malloc_trim(0);
    neighbours.Start();
    CBrenvikDoc opened;
    const auto before = opened.GetGeometry();
    JobFileReport report;
    EXPECT_FALSE(LoadJobFromBytes(opened, saved, report));
    EXPECT_EQ(report.error.rfind(L"Opening the job" + stopped, 0), 0u) << ToUtf8(report.error);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(opened.GetGeometry(), before);
}
