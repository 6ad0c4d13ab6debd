#pragma once
// What the picture's worker sent, read as outside input: its picture's size,
// then its bytes until they are all there, or one message; anything else,
// or an answer its ending does not make, is a worker that lies, and the load
// fails saying so rather than taking any of it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ImageWorkerFrames.h"
#include "brenvik/ReliefImage.h"
#include "bv/platform/WorkerProcess.h"

class ImageWorkerAnswer : public bv::WorkerFrameTaker {
public:
    // One frame as it comes; throws bv::WorkerSentNonsense at one no picture
    // task sends.
    void Take(char kind, std::string_view payload);
    // Where a frame's payload goes as it comes (RunWorker's taker): the
    // picture's bytes straight into the picture; nullptr for the frames
    // taken whole.
    bv::WorkerFrameTaker* Taker(char kind, std::uint64_t length);
    std::span<char> Room(std::uint64_t left) override;
    void End() override {}
    // The longest frame of that kind a picture task sends (RunWorker's
    // mostFrameBytes).
    static std::uint64_t MostBytes(char kind);
    double Fraction() const;
    // The bytes kept here for the worker: they count with its memory.
    std::uint64_t HeldBytes() const { return rgb_.capacity(); }
    // The answer of a worker that finished (the picture: true) or refused (its
    // message: false); throws bv::WorkerSentNonsense when the frames are not
    // that answer whole, bv::WorkerGaveNoAnswer when there was none.
    bool Finish(bv::WorkerEnding ending, ReliefImage& image, std::wstring& message);

private:
    bool sized_ = false;
    bool messaged_ = false;
    ImageFrameSize size_;
    std::uint64_t bytes_ = 0;
    std::vector<unsigned char> rgb_;
    std::string message_;
};
