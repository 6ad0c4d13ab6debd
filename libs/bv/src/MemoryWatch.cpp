#include "bv/MemoryWatch.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/MemoryNeed.h"
#include "bv/platform/thread_name.h"
#include "bv/progress.h"

namespace bv {

namespace {

// Often enough that all cores together cannot fault in the margin between
// two samples, seldom enough to cost nothing (a read of /proc/self/statm).
constexpr auto kSampleInterval = std::chrono::milliseconds(50);
constexpr std::uint64_t kLargestMargin = std::uint64_t(2) << 30;

} // namespace

std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes)
{
    return computerBytes - std::min(computerBytes / 10, kLargestMargin);
}

std::uint64_t MemoryWatchLimit(std::uint64_t computerBytes, std::uint64_t heldBytes)
{
    const std::uint64_t usual = MemoryWatchLimit(computerBytes);
    if (heldBytes <= usual)
        return usual;
    return heldBytes + (computerBytes > heldBytes ? (computerBytes - heldBytes) / 2 : 0);
}

std::string MemoryStopMessage(std::string_view work, std::uint64_t heldBytes)
{
    return fmt::format("{} stopped: the program was about to run out of memory (it held {} of this computer's {}).",
                       work, FormatMemorySize(static_cast<double>(heldBytes)),
                       FormatMemorySize(static_cast<double>(GetComputerMemoryBytes())));
}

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
    return MemoryStopMessage(work, GetResidentMemoryOnThisComputer());
}

MemoryWatch::MemoryWatch(std::shared_ptr<progress> work) : work_(std::move(work))
{
    const std::uint64_t computer = GetComputerMemoryBytes();
    if (computer == 0)
        return;
    try {
        const std::uint64_t limit = MemoryWatchLimit(computer, GetResidentMemoryOnThisComputer());
        sampler_ = std::thread([this, limit] { Run(limit); });
    } catch (const std::system_error& e) {
        // The estimates still stand; the work goes on unwatched.
        spdlog::warn("Memory watch not started: {}", e.what());
    }
}

MemoryWatch::~MemoryWatch() { Finish(); }

void MemoryWatch::Finish()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        ending_ = true;
    }
    wake_.notify_all();
    if (sampler_.joinable())
        sampler_.join();
}

std::string MemoryWatch::Message(std::string_view work) const
{
    return Stopped() ? MemoryStopMessage(work, heldWhenStopped_.load()) : std::string();
}

void MemoryWatch::Run(std::uint64_t limit)
{
    // Nothing may escape a thread: naming it and logging allocate, and this
    // thread runs when memory is short.
    try {
        ScopedThreadName name("MemoryWatch");
        std::unique_lock<std::mutex> guard(lock_);
        while (!wake_.wait_for(guard, kSampleInterval, [this] { return ending_; })) {
            const std::uint64_t held = GetResidentMemoryOnThisComputer();
            if (held <= limit)
                continue;
            heldWhenStopped_.store(held);
            stopped_.store(true);
            if (work_)
                work_->Cancel();
            spdlog::warn("Work stopped by the memory watch: the program held {} of {} bytes", held,
                         GetComputerMemoryBytes());
            return;
        }
    } catch (...) {
    }
}

} // namespace bv
