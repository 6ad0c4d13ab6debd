/*
 * Packs generated texts into zlib streams, unpacks them and compares the result with what went in.
 * One generator gives bytes that do not compress, the other repetitive text that does. Later cases
 * shorten, alter, extend or cap a good stream and check both the reported result and what is left
 * in the output string. The last two pass in a progress object, to count steps and to cancel
 * during the work.
 */
#include "bv/compress.h"
#include "bv/progress.h"

#include "cancel_once_started.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The standard fixes this engine's sequence for a given seed, so a failing input can be made again
// on any platform.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// The length is tested before a whole record is added, so the result has at least n bytes and may
// run past n by part of a record. A caller that needs an exact length cuts it with substr.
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
        // The cast matters: where char is signed, 0xDA reads as -38 and would not equal 218.
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA);
        EXPECT_TRUE(bv::DecompressString(packed, unpacked)) << in.size();
        EXPECT_EQ(unpacked, in);
    }
}

// Texts deflated in blocks on several threads read back whole through the
// ordinary inflater; a text of one block is the very stream CompressString makes.
TEST(Compress, ParallelStreamsReadBackWhole)
{
    // A text no longer than its block size stays one block. The others cross seams: 300000 random
    // bytes in blocks of 40000 make seven full blocks and a half one, and the run of 'z' ends in
    // the middle of the thirteenth block.
    const struct {
        const char* name;
        std::string text;
        std::size_t block;
    } cases[] = {
        {"empty", "", 1 << 20},
        {"one byte", "a", 1 << 20},
        {"one block", JsonLikeText(300000), 1 << 20},
        {"blocks of text", JsonLikeText(1000000), 40000},
        {"exactly two blocks", JsonLikeText(80000).substr(0, 80000), 40000},
        {"random bytes", RandomBytes(300000, 5), 40000},
        {"long runs", std::string(500000, 'z') + JsonLikeText(100000), 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With blocks of 40000, pieces of 1000 fill a block in 40 appends, while the large size
        // exceeds these texts, so a single append carries many blocks.
        for (std::size_t piece : {std::size_t(1000), std::size_t(1) << 20}) {
            bv::ParallelDeflate deflate(c.block, 3);
            // An empty text never enters this loop, so Finish must make a complete stream without
            // one Append.
            for (std::size_t at = 0; at < c.text.size(); at += piece) {
                // Append empties the string it is given, so it gets a copy and c.text stays whole
                // for the comparisons below.
                std::string part = c.text.substr(at, piece);
                ASSERT_TRUE(deflate.Append(part));
                EXPECT_TRUE(part.empty());
            }
            std::string packed, unpacked;
            ASSERT_TRUE(deflate.Finish(packed));
            ASSERT_GE(packed.size(), 6u);
            EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
            EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA);
            ASSERT_EQ(bv::InflateString(packed, unpacked), bv::InflateResult::Complete);
            EXPECT_EQ(unpacked, c.text);
            std::string whole;
            ASSERT_TRUE(bv::CompressString(c.text, whole));
            // Several blocks may cost 2% and 64 bytes more: against a whole stream of 100000 bytes
            // the limit is 102064.
            if (c.text.size() <= c.block)
                EXPECT_EQ(packed, whole);
            else  // the dictionaries keep the blocks' seams cheap
                EXPECT_LT(packed.size(), whole.size() + whole.size() / 50 + 64);
        }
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
    // Only the last byte of the closing checksum is missing here; the compressed text is all
    // there, and the call must still fail.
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
    // The last tail is a second complete stream; out must still hold the text once, not twice.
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
    // The two bytes cut off belong to the checksum, so even a fully inflated text counts as not
    // complete without it.
    EXPECT_EQ(bv::InflateString(packed.substr(0, packed.size() - 2), out, big.size()),
              bv::InflateResult::NotComplete);
    EXPECT_EQ(bv::InflateString("{\"version\": 1}", out, 1000), bv::InflateResult::NotComplete);
    EXPECT_EQ(bv::InflateString("", out, 1000), bv::InflateResult::NotComplete);
}

// Inflated piece by piece into an area it reuses, the text arrives whole and
// in order, and the same endings are told apart; a reader that stops it ends it.
TEST(Compress, InflatePiecesHandsOverTheWholeTextInOrder)
{
    const std::string text = JsonLikeText(10'000'000);
    std::string packed;
    ASSERT_TRUE(bv::CompressString(text, packed));
    std::string joined;
    int pieces = 0;
    const auto join = [&](std::string_view piece) {
        joined.append(piece);
        ++pieces;
        return true;
    };
    EXPECT_EQ(bv::InflatePieces(packed, text.size(), join), bv::InflateResult::Complete);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of ten million
    // bytes.
    EXPECT_TRUE(joined == text);
    EXPECT_GT(pieces, 1);
    joined.clear();
    EXPECT_EQ(bv::InflatePieces(packed, text.size() - 1, join), bv::InflateResult::TooLarge);
    EXPECT_EQ(bv::InflatePieces(packed.substr(0, packed.size() - 2), text.size(), join),
              bv::InflateResult::NotComplete);
    EXPECT_EQ(bv::InflatePieces("{\"version\": 1}", 1000, join), bv::InflateResult::NotComplete);
    int seen = 0;
    // This reader accepts the first piece and returns false at the second; seen staying at 2 shows
    // it is not called again.
    EXPECT_EQ(bv::InflatePieces(packed, text.size(), [&](std::string_view) { return ++seen < 2; }),
              bv::InflateResult::Refused);
    EXPECT_EQ(seen, 2);
}

TEST(Compress, ProgressStepsPerChunk)
{
    struct Case {
        std::size_t size;
        int steps;
    };
    // Steps are the input size divided by 32768, rounded up: 100000 gives 3.05 and so 4. Empty
    // input takes no step yet still ends at fraction 1.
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
    // Incompressible input needs well over a hundred passes; the cancel comes
    // once the first has been counted.
    const std::string in = RandomBytes(8 << 20, 5);
    auto prog = bv::progress::Create();
    // Starts non-empty so that the check below proves a cancelled call clears the output.
    std::string packed = "stale";
    EXPECT_FALSE(RunCancelledOnceStarted(prog, [&] { return bv::CompressString(in, packed, prog); }));
    EXPECT_TRUE(packed.empty());
    EXPECT_TRUE(prog->IsCancelled());
    EXPECT_LT(prog->GetFraction(), 1.0);
}

} // namespace
