#pragma once
// A worker's frames as they come off its pipe: each header judged against its
// kind's bound before any of its payload is kept, each payload read in pieces
// into the place it is kept (a taker's, or one string of the frame's length
// filled as its bytes come), so that neither an announcement nor a large frame
// makes this program hold more than the bytes that came, nor copy them twice.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bv/platform/WorkerProcess.h"

namespace bv {

class WorkerFrameIntake {
public:
    using Clock = std::chrono::steady_clock;
    explicit WorkerFrameIntake(const WorkerRun& run) : run_(run) {}

    // Reads what the pipe holds, at most `budget` bytes and no longer than
    // until `until`, so that a worker that never stops sending still leaves
    // room for the Cancel and the memory watch. False once the pipe has ended.
    bool Read(int fd, std::size_t budget, Clock::time_point until);
    WorkerFrameProgress Coming() const;
    // What is held here: a whole frame's payload so far, and the block it
    // reads small pieces into.
    std::uint64_t Bytes() const { return whole_.size() + block_.size(); }
    // Bytes of a frame that never came whole.
    bool CutShort() const { return inPayload_ || headerGot_ > 0; }

    // Small pieces (headers, counts, short frames) are read into a block and
    // copied to where they go; larger rooms are read into straight.
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 16;
    // A whole frame's string grows by at most this as its bytes come.
    static constexpr std::size_t kWholePieceBytes = std::size_t(1) << 20;

private:
    std::span<char> Room();
    void Filled(std::size_t n);
    void HeaderCame();
    void PayloadCame();

    const WorkerRun& run_;
    std::array<char, kBlockBytes> block_{};
    std::array<char, 1 + sizeof(std::uint64_t)> header_{};
    std::size_t headerGot_ = 0;
    bool inPayload_ = false;
    char kind_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t got_ = 0;
    WorkerFrameTaker* taker_ = nullptr;
    std::string whole_;
    // The room last given and how much of it is filled.
    std::span<char> room_;
    std::size_t roomFilled_ = 0;
};

} // namespace bv
