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

struct Frame {
    char kind;
    std::string payload;
};

Frame Size(std::int32_t width, std::int32_t height)
{
    const ImageFrameSize size{width, height};
    return {char(ImageFrame::Size), std::string(reinterpret_cast<const char*>(&size), sizeof size)};
}

Frame Pixels(std::size_t n) { return {char(ImageFrame::Pixels), std::string(n, '\x7f')}; }

Frame Message(const std::wstring& text)
{
    return {char(ImageFrame::Message), std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t))};
}

enum class Answer { Picture, Refusal, Lie };

struct Read {
    Answer answer;
    ReliefImage image;
    std::wstring message;
};

Read ReadFrames(const std::vector<Frame>& frames, bv::WorkerEnding ending)
{
    ImageWorkerAnswer answer;
    Read read{Answer::Lie, {}, {}};
    try {
        for (const Frame& frame : frames)
            answer.Take(frame.kind, frame.payload);
        read.answer = answer.Finish(ending, read.image, read.message) ? Answer::Picture : Answer::Refusal;
    } catch (const bv::WorkerSentNonsense&) {
        read.answer = Answer::Lie;
    }
    return read;
}

} // namespace

TEST(ImageWorkerAnswer, TheTwoAnswersAreTaken)
{
    const Read picture = ReadFrames({Size(2, 3), Pixels(10), Pixels(8)}, bv::WorkerEnding::Finished);
    ASSERT_EQ(picture.answer, Answer::Picture);
    EXPECT_EQ(picture.image.GetWidth(), 2);
    EXPECT_EQ(picture.image.GetHeight(), 3);
    const Read refusal = ReadFrames({Message(L"File could not be oppened a.png")}, bv::WorkerEnding::Refused);
    ASSERT_EQ(refusal.answer, Answer::Refusal);
    EXPECT_EQ(refusal.message, L"File could not be oppened a.png");
}

TEST(ImageWorkerAnswer, EveryLieEndsTheLoadAndNothingIsTaken)
{
    using E = bv::WorkerEnding;
    std::string shortSize = Size(2, 2).payload;
    shortSize.pop_back();
    const struct {
        const char* name;
        std::vector<Frame> frames;
        E ending;
    } cases[] = {
        {"a kind no task sends", {{'Z', "x"}}, E::Finished},
        {"a kind no task sends, after a picture", {Size(1, 1), Pixels(3), {'\0', ""}}, E::Finished},
        {"a size of the wrong length", {{char(ImageFrame::Size), shortSize}, Pixels(12)}, E::Finished},
        {"a size of no pixels", {Size(0, 5)}, E::Finished},
        {"a negative size", {Size(-4, 4), Pixels(48)}, E::Finished},
        {"a size past any picture read", {Size(2'000'000'000, 2'000'000'000)}, E::Finished},
        {"two sizes", {Size(1, 1), Size(1, 1), Pixels(3)}, E::Finished},
        {"pixels before the size", {Pixels(3), Size(1, 1)}, E::Finished},
        {"more pixels than the size", {Size(1, 1), Pixels(3), Pixels(1)}, E::Finished},
        {"more pixels in one frame", {Size(1, 1), Pixels(4)}, E::Finished},
        {"a message after a size", {Size(1, 1), Message(L"no")}, E::Refused},
        {"a frame after a message", {Message(L"no"), Pixels(3)}, E::Refused},
        {"two messages", {Message(L"no"), Message(L"no")}, E::Refused},
        {"an empty message", {Message(L"")}, E::Refused},
        {"a message cut inside a letter", {{char(ImageFrame::Message), "abc"}}, E::Refused},
        {"a message far past a line", {Message(std::wstring(20000, L'a'))}, E::Refused},
        {"a message holding a NUL", {Message(std::wstring(L"a\0b", 3))}, E::Refused},
        {"a message holding half a letter", {Message(std::wstring(1, wchar_t(0xD800)))}, E::Refused},
        {"a message past every letter", {Message(std::wstring(1, wchar_t(0x110000)))}, E::Refused},
        {"a message of a negative letter", {Message(std::wstring(1, wchar_t(-1)))}, E::Refused},
        // The frames and the ending disagree.
        {"finished, no frames", {}, E::Finished},
        {"finished, part of the picture", {Size(2, 2), Pixels(11)}, E::Finished},
        {"finished with a message", {Message(L"no")}, E::Finished},
        {"refused, no frames", {}, E::Refused},
        {"refused after a whole picture", {Size(1, 1), Pixels(3)}, E::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadFrames(c.frames, c.ending);
        EXPECT_EQ(read.answer, Answer::Lie);
        EXPECT_FALSE(read.image.IsOk());
        EXPECT_TRUE(read.message.empty());
    }
}
