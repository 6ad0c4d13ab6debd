// What the picture's worker sends is outside input: a worker the file has
// corrupted, or any program in its place, may send any frame. Each lie ends
// the load as a worker that lied, and nothing of it is taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bv/platform/WorkerProcess.h"
#include "bv/str.h"
#include "commands/ImageWorkerAnswer.h"

namespace {

// Feeds hand-built frames to an ImageWorkerAnswer and sorts the outcome into picture, refusal or
// lie. Small builders turn a size, a byte count or a text into a kind byte with its payload.
// ReadPictureFrames hands them over in order, finishes with the worker's ending and turns
// bv::WorkerSentNonsense into the lie verdict. One test covers the two honest answers; the other
// walks a table of false ones and checks that image and message stay empty.
struct PictureFrame {
    char kind;
    std::string payload;
};

PictureFrame SizeFrame(std::int32_t width, std::int32_t height)
{
    // The payload is the struct's own bytes, so the size travels in this machine's byte order and
    // layout.
    const ImageFrameSize size{width, height};
    return {char(ImageFrame::Size), std::string(reinterpret_cast<const char*>(&size), sizeof size)};
}

PictureFrame PixelFrame(std::size_t n) { return {char(ImageFrame::Pixels), std::string(n, '\x7f')}; }

PictureFrame MessageFrame(const std::wstring& text)
{
    // Each wchar_t goes out as its raw bytes, so an honest message has a multiple of
    // sizeof(wchar_t); the three bytes "abc" in the table break that.
    return {char(ImageFrame::Message), std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t))};
}

enum class Verdict { Picture, Refusal, Lie };

struct Received {
    Verdict answer;
    ReliefImage image;
    std::wstring message;
};

Received ReadPictureFrames(const std::vector<PictureFrame>& frames, bv::WorkerEnding ending)
{
    ImageWorkerAnswer answer;
    // Finish fills image and message by reference, so anything written there before a throw would
    // show in the result the tests look at.
    Received read{Verdict::Lie, {}, {}};
    try {
        for (const PictureFrame& frame : frames)
            answer.Take(frame.kind, frame.payload);
        // Finish belongs inside the try because some lies only show at the end: 11 of the 12 bytes
        // of a 2 by 2 picture are a fair beginning until no more come.
        read.answer = answer.Finish(ending, read.image, read.message) ? Verdict::Picture : Verdict::Refusal;
    } catch (const bv::WorkerSentNonsense&) {
        read.answer = Verdict::Lie;
    }
    return read;
}

} // namespace

TEST(ImageWorkerAnswer, TheTwoAnswersAreTaken)
{
    // Pixels take three bytes each, so 2 by 3 needs 18; they come as 10 and 8, a split that falls
    // inside a pixel and must still be accepted.
    const Received picture = ReadPictureFrames({SizeFrame(2, 3), PixelFrame(10), PixelFrame(8)}, bv::WorkerEnding::Finished);
    ASSERT_EQ(picture.answer, Verdict::Picture);
    EXPECT_EQ(picture.image.GetWidth(), 2);
    EXPECT_EQ(picture.image.GetHeight(), 3);
    const Received refusal = ReadPictureFrames({MessageFrame(L"File could not be oppened a.png")}, bv::WorkerEnding::Refused);
    ASSERT_EQ(refusal.answer, Verdict::Refusal);
    EXPECT_EQ(refusal.message, L"File could not be oppened a.png");
}

TEST(ImageWorkerAnswer, EveryLieEndsTheLoadAndNothingIsTaken)
{
    using E = bv::WorkerEnding;
    std::string shortSize = SizeFrame(2, 2).payload;
    // One byte short of ImageFrameSize. The 12 pixel bytes sent after it would fit 2 by 2, so the
    // length is the only thing wrong in that case.
    shortSize.pop_back();
    const struct {
        const char* name;
        std::vector<PictureFrame> frames;
        // Finished goes with a picture and Refused with a message; the last cases of the table
        // break that pairing.
        E ending;
    } cases[] = {
        {"a kind no task sends", {{'Z', "x"}}, E::Finished},
        {"a kind no task sends, after a picture", {SizeFrame(1, 1), PixelFrame(3), {'\0', ""}}, E::Finished},
        {"a size of the wrong length", {{char(ImageFrame::Size), shortSize}, PixelFrame(12)}, E::Finished},
        {"a size of no pixels", {SizeFrame(0, 5)}, E::Finished},
        {"a negative size", {SizeFrame(-4, 4), PixelFrame(48)}, E::Finished},
        {"a size past any picture read", {SizeFrame(2'000'000'000, 2'000'000'000)}, E::Finished},
        {"two sizes", {SizeFrame(1, 1), SizeFrame(1, 1), PixelFrame(3)}, E::Finished},
        {"pixels before the size", {PixelFrame(3), SizeFrame(1, 1)}, E::Finished},
        {"more pixels than the size", {SizeFrame(1, 1), PixelFrame(3), PixelFrame(1)}, E::Finished},
        {"more pixels in one frame", {SizeFrame(1, 1), PixelFrame(4)}, E::Finished},
        {"a message after a size", {SizeFrame(1, 1), MessageFrame(L"no")}, E::Refused},
        {"a frame after a message", {MessageFrame(L"no"), PixelFrame(3)}, E::Refused},
        {"two messages", {MessageFrame(L"no"), MessageFrame(L"no")}, E::Refused},
        {"an empty message", {MessageFrame(L"")}, E::Refused},
        {"a message cut inside a letter", {{char(ImageFrame::Message), "abc"}}, E::Refused},
        {"a message far past a line", {MessageFrame(std::wstring(20000, L'a'))}, E::Refused},
        {"a message holding a NUL", {MessageFrame(std::wstring(L"a\0b", 3))}, E::Refused},
        {"a message holding half a letter", {MessageFrame(std::wstring(1, wchar_t(0xD800)))}, E::Refused},
        {"a message past every letter", {MessageFrame(std::wstring(1, wchar_t(0x110000)))}, E::Refused},
        {"a message of a negative letter", {MessageFrame(std::wstring(1, wchar_t(-1)))}, E::Refused},
        // The frames and the ending disagree.
        {"finished, no frames", {}, E::Finished},
        {"finished, part of the picture", {SizeFrame(2, 2), PixelFrame(11)}, E::Finished},
        {"finished with a message", {MessageFrame(L"no")}, E::Finished},
        {"refused, no frames", {}, E::Refused},
        {"refused after a whole picture", {SizeFrame(1, 1), PixelFrame(3)}, E::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Received read = ReadPictureFrames(c.frames, c.ending);
        EXPECT_EQ(read.answer, Verdict::Lie);
        // Must hold even where a whole picture came in before the lie, as with 1 by 1, three bytes
        // and then a refused ending.
        EXPECT_FALSE(read.image.IsOk());
        EXPECT_TRUE(read.message.empty());
    }
}
