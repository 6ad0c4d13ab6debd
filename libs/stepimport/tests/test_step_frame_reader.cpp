// What the STEP import's worker sends is outside input: a worker the file has
// corrupted, or any program in its place, may send any frame. Each lie ends
// the import as a worker that lied; the program's logger, model and answer
// are left untouched.
#include <gtest/gtest.h>
#include <malloc.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "../client/src/StepFrameReader.h"
#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepWorkerFrames.h"

namespace {

// A frame's payload, written as the worker writes it.
class PayloadBytes {
public:
    template <class T>
    PayloadBytes& Put(const T& value)
    {
        text_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    PayloadBytes& Text(const std::string& text)
    {
        Put(std::uint64_t(text.size()));
        text_ += text;
        return *this;
    }
    PayloadBytes& Raw(const std::string& text)
    {
        text_ += text;
        return *this;
    }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

struct SentFrame {
    StepFrame kind;
    std::string payload;
};

SentFrame ProgressFrame(std::int32_t phase, double fraction)
{
    return {StepFrame::Progress, PayloadBytes().Put(phase).Put(fraction).str()};
}

SentFrame LogFrame(std::int32_t level, const std::string& text) { return {StepFrame::Log, PayloadBytes().Put(level).Text(text).str()}; }

// A result and the file's count of solids, of which `leftOut` could not be meshed.
SentFrame ResultFrame(std::int32_t status, const std::string& message = {}, std::uint64_t solids = 2,
                      std::uint64_t leftOut = 0)
{
    return {StepFrame::Result, PayloadBytes().Put(status).Text(message).Put(solids).Put(leftOut).str()};
}

CFace2 MeshTriangle(float at)
{
    return CFace2(Point(at, 0, 0), Point(at + 1, 0, 0), Point(at, 1, 0), Point(0, 0, 1));
}

// A solid of `triangles` triangles and one open edge of `points` points.
SentFrame SolidFrame(std::uint64_t triangles, std::uint64_t points = 2, float value = 0)
{
    PayloadBytes bytes;
    bytes.Put(triangles);
    for (std::uint64_t k = 0; k < triangles; ++k)
        bytes.Put(MeshTriangle(value + float(k)));
    bytes.Put(std::uint64_t(1)).Put(points);
    for (std::uint64_t k = 0; k < points; ++k)
        bytes.Put(Pointf{value, float(k), 0});
    bytes.Put(std::uint64_t(0));
    return {StepFrame::Solid, bytes.str()};
}

constexpr std::int32_t kLoaded = std::int32_t(StepImportStatus::Loaded);
constexpr std::int32_t kNoGeometry = std::int32_t(StepImportStatus::NoGeometry);

// The file the frames are said to come from: room for a few solids and their edges.
constexpr std::uint64_t kFileBytes = 4096;

// The reader's verdict: the answer taken, or a lie.
bool ReaderLies(const std::vector<SentFrame>& frames, bv::WorkerEnding ending, std::size_t maxTriangles = 100,
                std::uint64_t fileBytes = kFileBytes)
{
    StepFrameReader reader(maxTriangles, fileBytes);
    try {
        for (const SentFrame& frame : frames)
            reader.Take(char(frame.kind), frame.payload);
        reader.CheckEnding(ending);
    } catch (const bv::WorkerSentNonsense&) {
        return true;
    }
    return false;
}

} // namespace

TEST(StepFrameReader, WhatAnImportSendsIsTaken)
{
    using E = bv::WorkerEnding;
    EXPECT_FALSE(ReaderLies({ProgressFrame(0, 0.0), LogFrame(2, "STEP ok"), ProgressFrame(4, 0.5), SolidFrame(3), ProgressFrame(4, 1.0),
                       ResultFrame(kLoaded, "", 1)},
                      E::Finished));
    EXPECT_FALSE(ReaderLies({SolidFrame(3), SolidFrame(2), ResultFrame(kLoaded, "", 3, 1)}, E::Finished));
    EXPECT_FALSE(ReaderLies({LogFrame(5, "Reading has failed"), ResultFrame(kNoGeometry)}, E::Refused));
    EXPECT_FALSE(ReaderLies({ResultFrame(int(StepImportStatus::TooLarge), "x.step needs about 3 GB")}, E::Refused));
    EXPECT_FALSE(ReaderLies({SolidFrame(2), ResultFrame(int(StepImportStatus::TooLarge), "x.step needs more")}, E::OutOfMemory));
    EXPECT_FALSE(ReaderLies({SolidFrame(100)}, E::Crashed, 100));
}

TEST(StepFrameReader, EveryLieEndsTheImport)
{
    using E = bv::WorkerEnding;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string cut = SolidFrame(2).payload;
    cut.pop_back();
    const struct {
        const char* name;
        std::vector<SentFrame> frames;
        E ending;
    } cases[] = {
        {"a kind no import sends", {{StepFrame('Z'), ""}}, E::Finished},
        {"a phase below the first", {ProgressFrame(-1, 0.5)}, E::Crashed},
        {"a phase past the last", {ProgressFrame(5, 0.5)}, E::Crashed},
        {"a phase far past the last", {ProgressFrame(1'000'000, 0.5)}, E::Crashed},
        {"a progress below 0", {ProgressFrame(1, -0.1)}, E::Crashed},
        {"a progress past 1", {ProgressFrame(1, 1.5)}, E::Crashed},
        {"a progress of no number", {ProgressFrame(1, nan)}, E::Crashed},
        {"a progress frame too long", {{StepFrame::Progress, ProgressFrame(1, 0.5).payload + "x"}}, E::Crashed},
        {"a progress frame too short", {{StepFrame::Progress, "abc"}}, E::Crashed},
        {"a log level below trace", {LogFrame(-1, "x")}, E::Crashed},
        {"the level that turns logs off", {LogFrame(6, "x")}, E::Crashed},
        {"a log level past any", {LogFrame(7, "x")}, E::Crashed},
        {"a log level of a million", {LogFrame(1'000'000, "x")}, E::Crashed},
        {"a log line longer than its frame", {{StepFrame::Log, PayloadBytes().Put(2).Put(std::uint64_t(50)).Raw("x").str()}},
         E::Crashed},
        {"a log line far past a line", {LogFrame(2, std::string(100'000, 'a'))}, E::Crashed},
        {"a log line holding control characters", {LogFrame(2, std::string("a\0b\x1b[2J", 7))}, E::Crashed},
        {"a log line holding a DEL", {LogFrame(2, "a\x7F")}, E::Crashed},
        {"a log line of no UTF-8", {LogFrame(2, "caf\xE9")}, E::Crashed},
        {"a result's message holding half a letter", {ResultFrame(kNoGeometry, "\xED\xA0\x80")}, E::Refused},
        {"a solid of no triangles", {SolidFrame(0)}, E::Crashed},
        {"a solid cut short", {{StepFrame::Solid, cut}}, E::Crashed},
        {"a solid with bytes after it", {{StepFrame::Solid, SolidFrame(2).payload + "xy"}}, E::Crashed},
        {"a count of triangles past the frame", {{StepFrame::Solid, PayloadBytes().Put(std::uint64_t(1) << 60).str()}},
         E::Crashed},
        {"more triangles than the import takes", {SolidFrame(60), SolidFrame(41)}, E::Crashed},
        {"a triangle of no finite corners", {SolidFrame(1, 2, std::numeric_limits<float>::infinity())}, E::Crashed},
        {"a status below the first", {ResultFrame(-1)}, E::Refused},
        {"a status past the last", {ResultFrame(5)}, E::Refused},
        {"a status of 99", {ResultFrame(99, "?: a line from a worker that lies")}, E::Refused},
        {"a cancel from the worker", {ResultFrame(int(StepImportStatus::Cancelled))}, E::Refused},
        {"two results", {ResultFrame(kNoGeometry), ResultFrame(kNoGeometry)}, E::Refused},
        {"more solids left out than the file has", {ResultFrame(kNoGeometry, "", 1, 2)}, E::Refused},
        {"more solids loaded than the file's meshed", {SolidFrame(1), SolidFrame(1), ResultFrame(kLoaded, "", 2, 1)},
         E::Finished},
        {"fewer solids loaded than the file's meshed", {SolidFrame(1), ResultFrame(kLoaded, "", 3, 0)}, E::Finished},
        {"fewer solids loaded than the file's meshed, some left out", {SolidFrame(1), ResultFrame(kLoaded, "", 3, 1)},
         E::Finished},
        {"solids sent by an import that found no geometry", {SolidFrame(1), ResultFrame(kNoGeometry, "", 0, 0)},
         E::Refused},
        {"more solids counted than the file holds", {ResultFrame(kNoGeometry, "", kFileBytes, 0)}, E::Refused},
        {"a solid after the result", {ResultFrame(kLoaded), SolidFrame(1)}, E::Finished},
        {"progress after the result", {ResultFrame(kNoGeometry), ProgressFrame(1, 0.5)}, E::Refused},
        // The frames and the ending disagree.
        {"finished, no result", {SolidFrame(1)}, E::Finished},
        {"finished, a refusal", {SolidFrame(1), ResultFrame(kNoGeometry)}, E::Finished},
        {"finished, loaded without a solid", {ResultFrame(kLoaded)}, E::Finished},
        {"refused, no result", {}, E::Refused},
        {"refused, a load", {SolidFrame(1), ResultFrame(kLoaded)}, E::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReaderLies(c.frames, c.ending));
    }
}

// The longest frame of each kind is judged before any of it is read: the
// import's own frames fit, the largest solid the cap and the file allow fits,
// and no kind an import never sends has room.
TEST(StepFrameReader, EachKindsLongestFrameHoldsWhatAnImportSends)
{
    const StepFrameReader reader(100, kFileBytes);
    for (const SentFrame& frame : {ProgressFrame(4, 1.0), LogFrame(2, std::string(64 * 1024, 'a')),
                                   ResultFrame(kLoaded, std::string(64 * 1024, 'b')), SolidFrame(100, 4 * 400)})
        EXPECT_LE(frame.payload.size(), reader.MostBytes(char(frame.kind))) << char(frame.kind);
    EXPECT_LT(reader.MostBytes(char(StepFrame::Solid)), std::uint64_t(1) << 20);
    // The program's own cap and a large file: far from what a lie announces.
    EXPECT_LT(StepFrameReader(kStepMaxTriangles, std::uint64_t(100) << 20).MostBytes(char(StepFrame::Solid)),
              std::uint64_t(4) << 30);
    EXPECT_EQ(reader.MostBytes('Z'), 0u);
    EXPECT_EQ(reader.MostBytes(char(StepFrame::Progress)), ProgressFrame(0, 0).payload.size());
}

// A result of a status no worker's import ends with is a lie after every
// ending, whatever came before it.
TEST(StepFrameReader, AResultOfAnUnknownStatusIsALieAfterEveryEnding)
{
    using E = bv::WorkerEnding;
    for (const E ending : {E::Finished, E::Refused, E::OutOfMemory, E::Crashed, E::EndedFromOutside})
        for (const std::int32_t status : {std::numeric_limits<std::int32_t>::min(), -1,
                                          std::int32_t(StepImportStatus::Cancelled), 5, 99})
            for (const bool solidFirst : {false, true}) {
                SCOPED_TRACE(testing::Message() << bv::WorkerEndingName(ending) << ", status " << status
                                                << (solidFirst ? ", after a solid" : ""));
                std::vector<SentFrame> frames;
                if (solidFirst)
                    frames.push_back(SolidFrame(1));
                frames.push_back(ResultFrame(status, "?: a line from a worker that lies"));
                EXPECT_TRUE(ReaderLies(frames, ending));
            }
}


// A worker that logs without end, valid line after valid line, fills neither
// the log nor the time between two looks at the Cancel: its lines pass on up
// to a share, the rest are checked and left out, said once. Lines the log
// would not keep take none of the share.
TEST(StepFrameReader, AWorkerThatNeverStopsLoggingFillsNoLog)
{
    std::ostringstream written;
    const auto before = spdlog::default_logger();
    const auto log = std::make_shared<spdlog::logger>("worker lines", std::make_shared<spdlog::sinks::ostream_sink_st>(written));
    log->set_pattern("%v");
    log->set_level(spdlog::level::info);
    spdlog::set_default_logger(log);
    StepFrameReader reader(100, kFileBytes);
    const std::string line = "a line of the worker's";
    const SentFrame unkept = LogFrame(spdlog::level::debug, line), kept = LogFrame(spdlog::level::warn, line);
    const std::uint64_t sent = 3 * StepFrameReader::kMostLogBytes / line.size();
    bool lied = false;
    try {
        for (std::uint64_t k = 0; k < sent; ++k)
            reader.Take(char(unkept.kind), unkept.payload);
        reader.Take(char(kept.kind), kept.payload);
        const std::size_t firstKept = written.str().size();
        EXPECT_EQ(firstKept, line.size() + 1) << "a line the log does not keep took its share";
        for (std::uint64_t k = 0; k < sent; ++k)
            reader.Take(char(kept.kind), kept.payload);
        reader.Take(char(StepFrame::Log), LogFrame(spdlog::level::err, "caf\xE9").payload);
    } catch (const bv::WorkerSentNonsense&) {
        lied = true;
    }
    spdlog::set_default_logger(before);
    EXPECT_TRUE(lied) << "a line past the share was not checked";
    const std::string text = written.str();
    EXPECT_LE(text.size(), StepFrameReader::kMostLogBytes + 200);
    EXPECT_GT(text.size(), StepFrameReader::kMostLogBytes / 4);
    const std::string notice = "the rest are left out";
    const std::size_t at = text.find(notice);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(text.find(notice, at + 1), std::string::npos) << "the notice was said more than once";
}

// What the gathered solids hold here counts with the worker's memory, however
// the worker cuts its answer: many solids of one triangle and one short edge
// hold no more than is counted (the heap's own share of each block with them).
TEST(StepFrameReader, ManySmallSolidsHoldNoMoreThanIsCounted)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep the heap for themselves";
#else
    constexpr std::size_t kSolids = 100'000;
    const SentFrame solid = SolidFrame(1);
    const std::size_t before = mallinfo2().uordblks;
    {
        StepFrameReader reader(kSolids, 64 * kSolids);
        for (std::size_t k = 0; k < kSolids; ++k)
            reader.Take(char(solid.kind), solid.payload);
        const std::size_t held = mallinfo2().uordblks - before;
        EXPECT_GE(reader.HeldBytes(), held);
        EXPECT_LE(reader.HeldBytes(), 2 * held);
    }
#endif
}

namespace {

// A solid of random triangles and edges, and its frame as the worker writes it.
struct MadeSolid {
    std::vector<CFace2> triangles;
    std::vector<std::vector<Pointf>> open, closed;
    std::string payload;
};

MadeSolid RandomSolid(std::mt19937_64& random)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto value = [&] { return std::uniform_real_distribution<float>(-1e6f, 1e6f)(random); };
    MadeSolid made;
    PayloadBytes bytes;
    made.triangles.resize(std::size_t(pick(1, 40)));
    bytes.Put(std::uint64_t(made.triangles.size()));
    for (CFace2& face : made.triangles) {
        face = CFace2(Point(value(), value(), value()), Point(value(), value(), value()),
                      Point(value(), value(), value()), Point(0, 0, 1));
        bytes.Put(face);
    }
    for (auto* lines : {&made.open, &made.closed}) {
        lines->resize(std::size_t(pick(0, 4)));
        bytes.Put(std::uint64_t(lines->size()));
        for (auto& line : *lines) {
            line.resize(std::size_t(pick(0, 30)));
            bytes.Put(std::uint64_t(line.size()));
            for (Pointf& p : line) {
                p = Pointf{value(), value(), value()};
                bytes.Put(p);
            }
        }
    }
    made.payload = bytes.str();
    return made;
}

bool SameBytes(const void* a, const void* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

} // namespace

// A solid's frame read piece by piece, each piece into the mesh it becomes,
// gives the solid sent, whatever its triangles and edges; cut short or with
// bytes after it anywhere, it is a lie.
TEST(StepFrameReader, ASolidReadInPiecesIsTheSolidSent)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937_64 random(seed);
        const MadeSolid made = RandomSolid(random);
        StepFrameReader reader(100, kFileBytes);
        ASSERT_NO_THROW(reader.Take(char(StepFrame::Solid), made.payload));
        ASSERT_EQ(reader.solids.size(), 1u);
        const StepSolidMesh& got = reader.solids[0];
        ASSERT_EQ(got.triangles.size(), made.triangles.size());
        EXPECT_TRUE(SameBytes(got.triangles.data(), made.triangles.data(), made.triangles.size() * sizeof(CFace2)));
        for (const auto& [gotLines, madeLines] : {std::pair(&got.open, &made.open), std::pair(&got.closed, &made.closed)}) {
            ASSERT_EQ(gotLines->size(), madeLines->size());
            for (std::size_t k = 0; k < madeLines->size(); ++k) {
                ASSERT_EQ((*gotLines)[k].points.size(), (*madeLines)[k].size());
                EXPECT_TRUE(SameBytes((*gotLines)[k].points.data(), (*madeLines)[k].data(),
                                      (*madeLines)[k].size() * sizeof(Pointf)));
            }
        }
        // Every cut and every tail.
        const std::size_t cuts[] = {0, 1, 7, 8, made.payload.size() / 2, made.payload.size() - 1};
        for (const std::size_t cut : cuts) {
            StepFrameReader cutReader(100, kFileBytes);
            EXPECT_THROW(cutReader.Take(char(StepFrame::Solid), made.payload.substr(0, cut)), bv::WorkerSentNonsense)
                << "cut at " << cut;
        }
        for (const std::string tail : {std::string(1, 'x'), std::string(8, '\0'), std::string(13, '\0')}) {
            StepFrameReader longReader(100, kFileBytes);
            EXPECT_THROW(longReader.Take(char(StepFrame::Solid), made.payload + tail), bv::WorkerSentNonsense);
        }
    }
}

// A solid frame is judged at its header by what the file and the import can
// still give, and at its triangle count, read first, by the frame that count
// makes: a lie of any size is found before more than its count is kept.
TEST(StepFrameReader, ASolidFramesSizeIsJudgedByItsTriangleCount)
{
    constexpr std::uint64_t kAnnounced = 900'000'000;
    // A file of 2 bytes holds no solid; the import's cap once reached, no
    // frame of a solid has room.
    EXPECT_EQ(StepFrameReader(kStepMaxTriangles, 2).MostBytes(char(StepFrame::Solid)), 0u);
    {
        StepFrameReader full(3, kFileBytes);
        full.Take(char(StepFrame::Solid), SolidFrame(3).payload);
        EXPECT_EQ(full.MostBytes(char(StepFrame::Solid)), 0u);
    }
    const struct {
        const char* name;
        std::uint64_t triangles;
        std::uint64_t announced;
    } cases[] = {
        {"no triangles", 0, kAnnounced},
        {"one triangle in a large frame", 1, kAnnounced},
        {"more triangles than the import takes", kStepMaxTriangles + 1, kAnnounced},
        {"more triangles than its frame holds", 1000, 1000 * sizeof(CFace2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepFrameReader reader(kStepMaxTriangles, kFileBytes);
        ASSERT_LE(c.announced, reader.MostBytes(char(StepFrame::Solid)));
        bv::WorkerFrameTaker& taker = *reader.Taker(char(StepFrame::Solid), c.announced);
        const std::span<char> count = taker.Room(c.announced);
        ASSERT_EQ(count.size(), sizeof(std::uint64_t));
        std::memcpy(count.data(), &c.triangles, sizeof c.triangles);
        EXPECT_THROW(taker.Room(c.announced - count.size()), bv::WorkerSentNonsense);
        EXPECT_LT(reader.HeldBytes(), std::uint64_t(1) << 20);
    }
}
