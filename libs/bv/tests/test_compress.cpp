#include "bv/compress.h"
#include "bv/progress.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

namespace {

std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

std::string JsonLikeText(std::size_t n)
{
    std::string s;
    for (int i = 0; s.size() < n; ++i)
        s += "{\n    \"x\": " + std::to_string(i * 0.25) + ",\n    \"name\": \"Pocket " + std::to_string(i) + "\"\n},\n";
    return s;
}

TEST(Compress, RoundTrips)
{
    const std::string inputs[] = {
        "",
        "a",
        std::string(1, '\0'),
        JsonLikeText(100000),
        RandomBytes(200000, 3), // grows when compressed: several output chunks
        std::string(1 << 20, 'z'),
    };
    for (const auto& in : inputs) {
        std::string packed, unpacked;
        ASSERT_TRUE(bv::CompressString(in, packed)) << in.size();
        // A zlib stream: compression method 8, maximum compression level.
        ASSERT_GE(packed.size(), 8u);
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA);
        EXPECT_TRUE(bv::DecompressString(packed, unpacked)) << in.size();
        EXPECT_EQ(unpacked, in);
    }
}

TEST(Compress, DamagedStreamsFail)
{
    const std::string text = JsonLikeText(50000);
    std::string packed;
    ASSERT_TRUE(bv::CompressString(text, packed));

    std::string out;
    EXPECT_FALSE(bv::DecompressString(packed.substr(0, packed.size() / 2), out));
    EXPECT_EQ(out, text.substr(0, out.size())) << "what was decompressed is kept";
    EXPECT_FALSE(bv::DecompressString(packed.substr(0, packed.size() - 1), out));

    std::string badChecksum = packed;
    badChecksum.back() ^= 0x01;
    EXPECT_FALSE(bv::DecompressString(badChecksum, out));

    EXPECT_FALSE(bv::DecompressString("{\"version\": 1}", out));
    EXPECT_FALSE(bv::DecompressString("", out));
}

// Bytes after a complete stream do not count against it: the checksum at the
// stream's end has vouched for the whole text, which is returned unchanged.
TEST(Compress, BytesAfterACompleteStreamAreIgnored)
{
    const std::string text = JsonLikeText(5000);
    std::string packed;
    ASSERT_TRUE(bv::CompressString(text, packed));
    for (const std::string& tail : {std::string(1, '\0'), std::string("garbage"), packed}) {
        std::string out;
        EXPECT_TRUE(bv::DecompressString(packed + tail, out));
        EXPECT_EQ(out, text);
    }
}

TEST(Compress, OutputCapStopsInflation)
{
    const std::string big(1 << 20, '\0');
    std::string packed;
    ASSERT_TRUE(bv::CompressString(big, packed));
    ASSERT_LT(packed.size(), 5000u);

    LogCapture log;
    std::string out;
    EXPECT_FALSE(bv::DecompressString(packed, out, 100000));
    EXPECT_EQ(out.size(), 100000u);
    EXPECT_NE(log.Text().find("exceeds the limit"), std::string::npos);

    EXPECT_TRUE(bv::DecompressString(packed, out, big.size())) << "exactly at the cap is fine";
    EXPECT_EQ(out, big);
    EXPECT_FALSE(bv::DecompressString(packed, out, big.size() - 1));
}

TEST(Compress, InflateTellsAnOversizedStreamFromTextThatIsNoStream)
{
    const std::string big(1 << 20, 'z');
    std::string packed;
    ASSERT_TRUE(bv::CompressString(big, packed));
    std::string out;
    EXPECT_EQ(bv::InflateString(packed, out, big.size()), bv::InflateResult::Complete);
    EXPECT_EQ(bv::InflateString(packed, out, 1000), bv::InflateResult::TooLarge);
    EXPECT_EQ(bv::InflateString(packed.substr(0, packed.size() - 2), out, big.size()),
              bv::InflateResult::NotComplete);
    EXPECT_EQ(bv::InflateString("{\"version\": 1}", out, 1000), bv::InflateResult::NotComplete);
    EXPECT_EQ(bv::InflateString("", out, 1000), bv::InflateResult::NotComplete);
}

TEST(Compress, ProgressStepsPerChunk)
{
    struct Case {
        std::size_t size;
        int steps;
    };
    const Case cases[] = {{100000, 4}, {32768, 1}, {32769, 2}, {0, 0}};
    for (const Case& c : cases) {
        auto prog = bv::progress::Create();
        std::string packed;
        EXPECT_TRUE(bv::CompressString(std::string(c.size, 'q'), packed, prog));
        EXPECT_EQ(prog->GetSteps(), c.steps) << c.size;
        EXPECT_EQ(prog->GetFraction(), 1.0);
        std::string unpacked;
        EXPECT_TRUE(bv::DecompressString(packed, unpacked));
        EXPECT_EQ(unpacked.size(), c.size);
    }
}

TEST(Compress, CancelGivesFalseAndEmptyOutput)
{
    // Incompressible input needs well over a hundred passes, so the cancel
    // normally lands while deflate is still busy; should the compression win
    // the race on a crowded machine, it is tried again.
    const std::string in = RandomBytes(8 << 20, 5);
    bool sawCancel = false;
    for (int attempt = 0; attempt < 10 && !sawCancel; ++attempt) {
        auto prog = bv::progress::Create();
        std::thread canceller([&] {
            while (prog->GetFraction() <= 0.0)
                std::this_thread::yield();
            prog->Cancel();
        });
        std::string packed = "stale";
        const bool ok = bv::CompressString(in, packed, prog);
        canceller.join();
        if (ok)
            continue;
        sawCancel = true;
        EXPECT_TRUE(packed.empty());
        EXPECT_TRUE(prog->IsCancelled());
        EXPECT_LT(prog->GetFraction(), 1.0);
    }
    EXPECT_TRUE(sawCancel);
}

} // namespace
