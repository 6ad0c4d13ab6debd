#pragma once
// The second line of defence behind the memory estimates. While long work
// (a calculation, an import, an open, a save) runs, a watch weighs what this
// computer holds (other programs', this one's, its worker program's and what
// admitted work will still take) against what it has and, when it nears it,
// cancels the work's progress exactly as the user's Cancel does and remembers why, so
// that the caller names memory instead of reporting a cancel. An estimate
// bounds what one piece of work asks for; the watch catches what no estimate
// saw: another calculation's share, a reader's worst case, a library's own
// appetite.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "bv/MemoryPolicy.h"

namespace bv {

class progress;

// What the computer may hold before the watch stops work on a computer of
// that many bytes: all of it but the margin (MemoryMargin), which the system
// and the desktop need to keep running.
std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes);

// The limit for work that starts while the computer holds `heldBytes`: what
// it holds and the room it leaves for work (MemoryRoomForWork): the usual
// limit, or, once it holds near or past it, half of what is left above what
// it holds.
std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes, std::uint64_t heldBytes);

// "{work} stopped: the program was about to run out of memory (it held 14 GB
// of this computer's 16 GB)."; with what other programs held, when they held
// some, "(it held 2.0 GB of this computer's 16 GB; other programs held 13 GB)."
std::string MemoryStopMessage(std::string_view work, std::uint64_t heldBytes, double othersBytes = 0.0);

// The memory message for an allocation that failed (std::bad_alloc or
// std::length_error), naming what the program holds now; empty for any
// other failure.
std::string MemoryFailureMessage(std::string_view work, const std::exception_ptr& failure);

class MemoryWatch : private MemoryListener {
public:
    // Watches on the program's one memory watcher (MemoryPolicy.h), which
    // samples every 50 ms while a watch is on; with the computer's memory
    // unknown it watches nothing. Work that reports through a callback
    // rather than a progress passes none and asks Stopped in it.
    explicit MemoryWatch(std::shared_ptr<progress> work);
    // Finish.
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    // Stops watching: after it, Stopped no longer changes. Call it once the
    // work has ended, before asking why.
    void Finish();

    // Whether the watch cancelled the work.
    bool Stopped() const { return stopped_.load(); }
    // MemoryStopMessage for the work with what the program held when the
    // watch stopped it; empty when it did not.
    std::string Message(std::string_view work) const;

private:
    static std::uint64_t HeldOnComputer(const MemoryFigures& figures);
    void Sampled(const MemoryFigures& figures) override;

    std::shared_ptr<progress> work_;
    std::atomic<std::uint64_t> limit_{0};
    bool watching_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<std::uint64_t> heldWhenStopped_{0};
    std::atomic<double> othersWhenStopped_{0.0};
};

} // namespace bv
