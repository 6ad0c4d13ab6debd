// A mesh import is stopped at its next look at the cancel: every STL reader
// and the weld that follows, whether the cancel comes at once or past half
// way, end with the progress exception before they have done all their work.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/StlReader.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "cancel_once_started.h"
#include "stl_fixtures.h"
#include "temp_dir.h"

namespace {

// What a cancelled run left: whether it threw, and how far it had come.
struct Stopped {
    bool threw = false;
    double fraction = 0;
};

Stopped RunCancelled(const std::function<void(bv::progress*)>& work, double past)
{
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    return RunCancelledOnceStarted(
        progress,
        [&] {
            Stopped stopped;
            try {
                work(progress.get());
            } catch (const bv::progress_exception&) {
                stopped.threw = true;
            }
            stopped.fraction = progress->GetFraction();
            return stopped;
        },
        past);
}

TEST(StlCancel, EveryReaderAndTheWeldStopAtTheirNextPoll)
{
    // 180,000 facets: over three hundred blocks of lines, and some forty of
    // records.
    const std::vector<StlRecord> records = GridRecords(300);
    const std::string binary = BinaryStl(records);
    const std::string ascii = AsciiStl(records);
    TempDir dir;
    const std::wstring binaryPath = ToWide(dir.Write("grid.stl", binary));
    const std::wstring asciiPath = ToWide(dir.Write("grid_ascii.stl", ascii));
    std::vector<CFace2> welded;
    ASSERT_TRUE(ReadBinaryStlFromMemory(binary, welded, kStlMaxFaces).ok);
    ASSERT_EQ(welded.size(), records.size());

    std::vector<CFace2> faces;
    std::wstring error;
    const struct {
        const char* what;
        std::size_t facets;
        std::function<void(bv::progress*)> work;
    } cases[] = {
        {"binary file", records.size(), [&](bv::progress* p) { ReadBinaryStl(binaryPath, faces, kStlMaxFaces, p); }},
        {"binary bytes", records.size(),
         [&](bv::progress* p) { ReadBinaryStlFromMemory(binary, faces, kStlMaxFaces, p); }},
        {"ASCII file", records.size(), [&](bv::progress* p) { ReadAsciiStl(asciiPath, faces, error, p); }},
        {"ASCII text", records.size(), [&](bv::progress* p) { ReadAsciiStlFromMemory(ascii, faces, error, p); }},
        {"weld", records.size(), [&](bv::progress* p) { WeldTriangles(0, welded, p); }},
        // The edges a part made from a drawing is given, as a reopened job finds them.
        {"edges found again", records.size(),
         [&](bv::progress* p) {
             std::vector<CPolylinef> open, closed;
             RebuildPolylines(welded, open, closed, p);
         }},
    };
    for (const auto& c : cases)
        for (const double past : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(c.what) + (past > 0 ? ", past half way" : ", at once"));
            faces.clear();
            const Stopped stopped = RunCancelled(c.work, past);
            EXPECT_TRUE(stopped.threw);
            EXPECT_GT(stopped.fraction, past);
            EXPECT_LT(stopped.fraction, 1.0) << "the work ran on to its end";
            EXPECT_LT(faces.size(), c.facets);
        }
}

TEST(StlCancel, AProgressNobodyCancelsReadsAndWeldsAsWithout)
{
    const std::vector<StlRecord> records = GridRecords(40);
    const std::string binary = BinaryStl(records);
    const std::string ascii = AsciiStl(records);
    std::vector<CFace2> plain, polled;
    std::wstring error;
    const auto progress = bv::progress::Create();
    ASSERT_TRUE(ReadBinaryStlFromMemory(binary, plain, kStlMaxFaces).ok);
    ASSERT_TRUE(ReadBinaryStlFromMemory(binary, polled, kStlMaxFaces, progress.get()).ok);
    EXPECT_EQ(polled.size(), plain.size());
    polled.clear();
    ASSERT_TRUE(ReadAsciiStlFromMemory(ascii, polled, error, progress.get()));
    EXPECT_EQ(polled.size(), plain.size());

    const auto a = WeldTriangles(0, plain);
    const auto b = WeldTriangles(0, plain, progress.get());
    EXPECT_EQ(b->GetTriangleCount(), a->GetTriangleCount());
    EXPECT_EQ(b->GetEdges()->size(), a->GetEdges()->size());
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);
}

}  // namespace
