#pragma once
// What a worker writes to its standard output and error, taken through a pipe
// of this program's: its lines are passed on to the log up to a share
// (kMostWorkerOutputBytes), as text the log may hold, and the rest is only
// counted, said once at the end. A library that writes a line for each of a
// file's faults fills neither the log nor this program's own output.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bv {

class WorkerOutputShare {
public:
    using Clock = std::chrono::steady_clock;
    // Reads what the pipe holds, at most `budget` bytes and no longer than
    // until `until`. False once the pipe has ended.
    bool Read(int fd, std::size_t budget, Clock::time_point until);
    // Passes on the last line, cut or not, and says what was left out.
    void Finish();
    std::uint64_t Bytes() const { return written_; }
    std::uint64_t Logged() const { return logged_; }

private:
    void Take(const char* bytes, std::size_t n);
    void PassOn();

    std::array<char, std::size_t(1) << 16> block_{};
    std::string line_;
    std::uint64_t written_ = 0;
    // What was passed on or is held in line_ to be: within the share.
    std::uint64_t logged_ = 0;
    bool finished_ = false;
};

} // namespace bv
