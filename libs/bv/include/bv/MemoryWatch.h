#pragma once
// The second line of defence behind the memory estimates. While long work
// (a calculation, an import, an open, a save) runs, a watch samples what the
// program holds and, when it nears what this computer holds, cancels the
// work's progress exactly as the user's Cancel does and remembers why, so
// that the caller names memory instead of reporting a cancel. An estimate
// bounds what one piece of work asks for; the watch catches what no estimate
// saw: another calculation's share, a reader's worst case, a library's own
// appetite.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace bv {

class progress;

// The memory past which the watch stops work on a computer of that many
// bytes. A tenth of it (at most 2 GB) is left: the system and the desktop
// need room to keep running, and between two samples every core may still
// fault in a few hundred megabytes.
std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes);

// The limit for work that starts while the program holds `heldBytes`: the
// usual one, or, when the program already holds past it, half of what is left
// above what it holds. Saving the user's job must not be refused only because
// the model and toolpaths already fill the computer; the work is still stopped
// before it takes the rest.
std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes, std::uint64_t heldBytes);

// "{work} stopped: the program was about to run out of memory (it held 14 GB
// of this computer's 16 GB)."
std::string MemoryStopMessage(std::string_view work, std::uint64_t heldBytes);

// The memory message for an allocation that failed (std::bad_alloc or
// std::length_error), naming what the program holds now; empty for any
// other failure.
std::string MemoryFailureMessage(std::string_view work, const std::exception_ptr& failure);

class MemoryWatch {
public:
    // Samples every 50 ms on a thread of its own until finished; with the
    // computer's memory unknown it watches nothing. Work that reports through
    // a callback rather than a progress passes none and asks Stopped in it.
    explicit MemoryWatch(std::shared_ptr<progress> work);
    // Finish.
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    // Stops watching and joins the sampling thread: after it, Stopped no
    // longer changes. Call it once the work has ended, before asking why.
    void Finish();

    // Whether the watch cancelled the work.
    bool Stopped() const { return stopped_.load(); }
    // MemoryStopMessage for the work with what the program held when the
    // watch stopped it; empty when it did not.
    std::string Message(std::string_view work) const;

private:
    void Run(std::uint64_t limit);

    std::shared_ptr<progress> work_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::uint64_t> heldWhenStopped_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread sampler_;
};

} // namespace bv
