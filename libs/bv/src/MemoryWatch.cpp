/*
 * Stops running work before the computer runs out of memory. A MemoryWatch registers as a listener
 * with the memory sampler, fixes a limit from the first figures, and compares each later sample
 * with it. The first sample above the limit records who held what and cancels the work; Message
 * then turns that record into text for the user.
 */
#include "bv/MemoryWatch.h"

#include <new>
#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/progress.h"

namespace bv {

std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes)
{
    return computerBytes - MemoryMargin(computerBytes);
}

// With 16 GB and 4 held, the margin is 1.6 and the limit 14.4. With 15 held, half of the last
// spare GB is granted instead, giving 15.5; with nothing spare the limit is what is held already.
std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes, std::uint64_t heldBytes)
{
    const double spare = double(computerBytes) - double(heldBytes);
    return heldBytes + static_cast<std::uint64_t>(MemoryRoomForWork(computerBytes, spare));
}

std::string MemoryStopMessage(std::string_view work, std::uint64_t heldBytes, double othersBytes)
{
    const std::string others =
        othersBytes > 0.0 ? fmt::format("; other programs held {}", FormatMemorySize(othersBytes)) : std::string();
    return fmt::format("{} stopped: the program was about to run out of memory (it held {} of this computer's {}{}).",
                       work, FormatMemorySize(static_cast<double>(heldBytes)),
                       FormatMemorySize(static_cast<double>(GetComputerMemoryBytes())), others);
}

// Rethrows to learn the type: the two empty handlers fall through to the message, and any other
// failure gives an empty string.
std::string MemoryFailureMessage(std::string_view work, const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (...) {
        return {};
    }
    const MemoryFigures figures = GetMemoryFigures();
    return MemoryStopMessage(work, figures.program, OtherProgramsHold(figures));
}

MemoryWatch::MemoryWatch(std::shared_ptr<progress> work) : work_(std::move(work))
{
    // Registered before the limit is set, so a sample may arrive in between; Sampled ignores it
    // while limit_ reads zero.
    const MemoryFigures figures = AddMemoryListener(*this);
    watching_ = true;
    if (figures.computer == 0)
        return;
    limit_.store(MemoryWatchLimit(figures.computer, HeldOnComputer(figures)));
}

MemoryWatch::~MemoryWatch() { Finish(); }

void MemoryWatch::Finish()
{
    // Removal waits for the sampler's lock, under which Sampled runs, so no call is under way once
    // this returns. Calling Finish from within Sampled would deadlock.
    if (watching_)
        RemoveMemoryListener(*this);
    watching_ = false;
}

std::string MemoryWatch::Message(std::string_view work) const
{
    return Stopped() ? MemoryStopMessage(work, heldWhenStopped_.load(), othersWhenStopped_.load()) : std::string();
}

std::uint64_t MemoryWatch::HeldOnComputer(const MemoryFigures& figures)
{
    // What the computer holds that the program cannot count on: other
    // programs', its own and what admitted work will still take.
    const double held = double(figures.computer) - double(figures.spare);
    return held > 0 ? static_cast<std::uint64_t>(held) : 0;
}

void MemoryWatch::Sampled(const MemoryFigures& figures)
{
    // Runs on the watcher's thread: nothing may escape it, and logging
    // allocates when memory is short.
    try {
        const std::uint64_t limit = limit_.load();
        if (limit == 0 || stopped_.load())
            return;
        const std::uint64_t held = HeldOnComputer(figures);
        if (held <= limit)
            return;
        // Stored before stopped_, so whoever sees the stop finds its figures, and before Cancel,
        // so cancelled work can already tell why.
        heldWhenStopped_.store(figures.program);
        othersWhenStopped_.store(OtherProgramsHold(figures));
        stopped_.store(true);
        if (work_)
            work_->Cancel();
        spdlog::warn("Work stopped by the memory watch: the computer held {} of {} bytes ({} by the program)", held,
                     figures.computer, figures.program);
    } catch (...) {
    }
}

} // namespace bv
