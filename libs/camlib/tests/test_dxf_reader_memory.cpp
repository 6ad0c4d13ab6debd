// What the DXF reader holds against what it estimates a file byte costs, for
// the files that cost the most a byte: empty lines (a group every two bytes)
// and bare records the reader cannot read (a group every four bytes and a
// message every seven).
#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include <atomic>
#include <string>

#include "bv/DrawingMemory.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "camlib/DXFReader.h"
#include "failing_allocation.h"

namespace {

class QuietLog {
public:
    QuietLog() : level(spdlog::get_level()) { spdlog::set_level(spdlog::level::warn); }
    ~QuietLog() { spdlog::set_level(level); }

private:
    spdlog::level::level_enum level;
};

std::string EmptyLines(std::size_t bytes) { return std::string(bytes, '\n'); }

std::string BareLines(std::size_t bytes)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    while (text.size() < bytes)
        text += "0\nLINE\n";
    return text;
}

TEST(DxfReaderMemory, TheEstimateHoldsForTheWorstFilesAtTwoSizes)
{
    QuietLog quiet;
    for (const auto make : {EmptyLines, BareLines})
        for (const std::size_t bytes : {std::size_t(512) << 10, std::size_t(4) << 20}) {
            const std::string text = make(bytes);
            CountingAllBytes counting;
            DXFReader reader;
            reader.ReadDxfText(text);
            const double held = static_cast<double>(counting.PeakBytes());
            EXPECT_LE(held, static_cast<double>(text.size()) * bv::kDxfBytesPerFileByte)
                << text.size() << " bytes held " << held;
        }
}

TEST(DxfReaderMemory, ADrawingThisComputerCannotHoldIsRefusedNamingMemory)
{
    QuietLog quiet;
    const std::string text = BareLines(std::size_t(4) << 20);
    // Far more than the text, but less than reading it holds.
    bv::ScopedComputerMemory small(std::uint64_t(64) << 20);
    DXFReader reader;
    try {
        reader.ReadDxfText(text);
        ADD_FAILURE() << "the drawing was read";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("The drawing needs about "), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("to be read; this computer has 64 MB."), std::string::npos) << e.GetMessage();
    }
}

TEST(DxfReaderMemory, RunningOutOfMemoryEndsTheReadWithAMessage)
{
    QuietLog quiet;
    const std::string text = BareLines(64 << 10);
    // An allocation at the start, in the groups and among the messages.
    for (const long failing : {0L, 1000L, 30000L}) {
        DXFReader reader;
        try {
            FailingAllocation fail(failing);
            reader.ReadDxfText(text);
            ADD_FAILURE() << "no allocation failed at " << failing;
        } catch (const bv::Exception& e) {
            EXPECT_NE(e.GetMessage().find("ran out of memory"), std::string::npos) << e.GetMessage();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "std::bad_alloc escaped the reader at " << failing;
        }
        EXPECT_TRUE(reader.GetLayers().empty());
    }
}

}  // namespace

// The reader weighs its memory entity by entity; the weighing is a load of
// what the program's one watcher sampled, whose reads of the system follow
// the clock, not the entities. Entities of empty lines are the most a file
// of its size holds.
TEST(DxfReaderMemory, WeighingEachEntityReadsNothingOfTheSystem)
{
    QuietLog quiet;
    constexpr std::size_t kEntities = 200000;
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + std::string(2 * kEntities, '\n');
    std::atomic<std::size_t> reads{0};
    const bv::ScopedMemoryFiles counted([&reads](const char* path, char* into, std::size_t capacity) {
        ++reads;
        return bv::ReadSystemMemoryFile(path, into, capacity);
    });
    reads = 0;
    DXFReader reader;
    reader.ReadDxfText(text);
    // A few files a sample, a few samples a second: a read for each entity
    // would be 200,000.
    EXPECT_LT(reads.load(), kEntities / 100);
}
