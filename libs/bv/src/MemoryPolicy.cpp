#include "bv/MemoryPolicy.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bv/MemoryNeed.h"
#include "bv/platform/memory_info.h"
#include "bv/platform/thread_name.h"

namespace bv {

namespace {

constexpr std::uint64_t kLargestMemoryMargin = std::uint64_t(2) << 30;
// While work is watched: often enough that all cores together cannot fault
// in the margin between two samples. While none is, the watcher sleeps, and a
// check of work about to start takes a sample itself when the last is older
// than the idle interval: at most a few reads a second, none while the
// program is idle.
constexpr auto kWatchedSampleInterval = std::chrono::milliseconds(50);
constexpr auto kIdleSampleInterval = std::chrono::milliseconds(250);

std::int64_t NowTicks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

std::int64_t SignedBytes(double bytes)
{
    constexpr double most = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(bytes, -most, most));
}

class MemorySampler {
public:
    static MemorySampler& Get()
    {
        // Never destroyed: its thread runs until the program ends, past the
        // destruction of statics.
        static MemorySampler* const sampler = new MemorySampler;
        return *sampler;
    }

    // The figures as last sampled; while no work is watched, sampled again
    // first when that sample is stale. A caller never waits for the watcher:
    // while it samples, its sample is about to be the figure.
    MemoryFigures Figures()
    {
        if (!watched_.load(std::memory_order_relaxed) &&
            NowTicks() - sampledAt_.load(std::memory_order_relaxed) > kIdleTicks) {
            std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
            if (guard.owns_lock() && listeners_.empty())
                SampleLocked();
        }
        return Published();
    }

    void SampleNow()
    {
        std::lock_guard<std::mutex> guard(lock_);
        SampleLocked();
        TellLocked();
    }

    MemoryFigures Add(MemoryListener& listener)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            SampleLocked();
            listeners_.push_back(&listener);
            watched_.store(true);
        }
        // The watcher sleeps while nothing is watched: the first watched work wakes it.
        wake_.notify_all();
        return Published();
    }

    void Remove(MemoryListener& listener)
    {
        std::lock_guard<std::mutex> guard(lock_);
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
        watched_.store(!listeners_.empty());
        if (listeners_.empty() && !admissions_.empty()) {
            admissions_.clear();
            Publish();
        }
    }

    // How many samples the watcher has taken itself: it takes none while
    // nothing is watched.
    std::uint64_t WatcherSamples() const { return watcherSamples_.load(); }

    void Admit(double bytes)
    {
        if (!(bytes > 0.0) || !std::isfinite(bytes))
            return;
        std::lock_guard<std::mutex> guard(lock_);
        if (listeners_.empty())
            return;
        const auto thread = std::this_thread::get_id();
        const auto own = std::find_if(admissions_.begin(), admissions_.end(),
                                      [thread](const Admission& a) { return a.thread == thread; });
        const Admission admission{thread, bytes, program_.load()};
        if (own != admissions_.end())
            *own = admission;
        else
            admissions_.push_back(admission);
        Publish();
    }

    // The plays and the file reader change under the lock, and are sampled
    // at once.
    template <class Change>
    void Play(Change change)
    {
        std::lock_guard<std::mutex> guard(lock_);
        change(play_);
        SampleLocked();
    }

    const MemoryFileReader* SwapReader(const MemoryFileReader* read)
    {
        std::lock_guard<std::mutex> guard(lock_);
        const MemoryFileReader* previous = reader_;
        reader_ = read;
        SampleLocked();
        return previous;
    }

    struct PlayState {
        std::uint64_t computer = 0; // 0: the real computer
        bool processPlayed = false;
        std::uint64_t process = 0;
        std::uint64_t start = 0; // the resident memory when the play began
    };

    std::uint64_t ResidentNow()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return ReadResident();
    }

private:
    static constexpr std::int64_t kIdleTicks =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kIdleSampleInterval).count();

    MemoryFigures Published() const
    {
        return {computer_.load(std::memory_order_relaxed), spare_.load(std::memory_order_relaxed),
                spareForNewWork_.load(std::memory_order_relaxed), program_.load(std::memory_order_relaxed),
                programForNewWork_.load(std::memory_order_relaxed), available_.load(std::memory_order_relaxed)};
    }

    struct Admission {
        std::thread::id thread;
        double bytes;
        std::uint64_t programAtAdmission;
    };

    MemorySampler()
    {
        // Never destroyed either: the thread reads through it to the end.
        reader_ = new MemoryFileReader(ReadSystemMemoryFile);
        char text[4096];
        const std::size_t n = ReadSystemMemoryFile("/proc/self/cgroup", text, sizeof text);
        groups_ = ControlGroupMemoryFolders(std::string_view(text, n));
        {
            std::lock_guard<std::mutex> guard(lock_);
            SampleLocked();
        }
        try {
            std::thread([this] { Run(); }).detach();
        } catch (const std::system_error&) {
            // The figures stay those of the first sample; work is still
            // admitted on them.
        }
    }

    std::uint64_t ReadResident()
    {
        char text[128];
        const std::size_t n = (*reader_)("/proc/self/statm", text, sizeof text);
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? ParseStatmResident(std::string_view(text, n), static_cast<std::uint64_t>(page)) : 0;
    }

    void SampleLocked()
    {
        resident_ = ReadResident();
        if (play_.computer == 0)
            machine_ = ReadComputerMemory(*reader_, groups_);
        sampledAt_.store(NowTicks(), std::memory_order_relaxed);
        Publish();
    }

    // The figures from the last sample and the admissions, without a read.
    void Publish()
    {
        const bool playing = play_.computer != 0 || play_.processPlayed;
        const double growth = playing && resident_ > play_.start ? double(resident_ - play_.start) : 0.0;
        double computer = double(machine_.total), program = double(resident_), programForNew = program;
        double availableNow = double(machine_.available), availableForNew = availableNow;
        if (playing) {
            if (play_.computer != 0)
                computer = double(play_.computer);
            const double held = play_.processPlayed ? double(play_.process) : 0.0;
            program = held + growth;
            programForNew = held;
            availableForNew = computer - held;
            availableNow = availableForNew - growth;
        }
        double admitted = 0.0;
        admissions_.erase(std::remove_if(admissions_.begin(), admissions_.end(),
                                         [&](const Admission& a) {
                                             const double grown = std::max(0.0, program - double(a.programAtAdmission));
                                             if (grown >= a.bytes)
                                                 return true;
                                             admitted += a.bytes - grown;
                                             return false;
                                         }),
                          admissions_.end());
        computer_.store(static_cast<std::uint64_t>(computer));
        program_.store(static_cast<std::uint64_t>(program));
        programForNewWork_.store(static_cast<std::uint64_t>(programForNew));
        spare_.store(SignedBytes(availableNow - admitted));
        spareForNewWork_.store(SignedBytes(availableForNew - admitted));
        available_.store(static_cast<std::uint64_t>(std::max(0.0, availableForNew)));
    }

    void TellLocked()
    {
        if (listeners_.empty())
            return;
        const MemoryFigures figures = Published();
        for (MemoryListener* listener : listeners_)
            listener->Sampled(figures);
    }

    void Run()
    {
        // Nothing may escape a thread, nor end this one: naming it allocates,
        // and it runs when memory is short. A sample allocates nothing.
        std::optional<ScopedThreadName> name;
        try {
            name.emplace("MemoryWatch");
        } catch (...) {
        }
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            // Asleep until work is watched; a sample, then, at once.
            wake_.wait(guard, [this] { return !listeners_.empty(); });
            try {
                SampleLocked();
                TellLocked();
                watcherSamples_.fetch_add(1);
            } catch (...) {
            }
            wake_.wait_for(guard, kWatchedSampleInterval, [this] { return listeners_.empty(); });
        }
    }

    PlayState play_;
    std::mutex lock_;
    std::condition_variable wake_;
    const MemoryFileReader* reader_ = nullptr;
    std::vector<ControlGroupFolder> groups_;
    std::vector<MemoryListener*> listeners_;
    std::vector<Admission> admissions_;
    ComputerMemory machine_;
    std::uint64_t resident_ = 0;
    std::atomic<std::uint64_t> computer_{0};
    std::atomic<std::int64_t> spare_{0};
    std::atomic<std::int64_t> spareForNewWork_{0};
    std::atomic<std::uint64_t> program_{0};
    std::atomic<std::uint64_t> programForNewWork_{0};
    std::atomic<std::uint64_t> available_{0};
    std::atomic<bool> watched_{false};
    std::atomic<std::int64_t> sampledAt_{0};
    std::atomic<std::uint64_t> watcherSamples_{0};
};

} // namespace

std::uint64_t MemoryMargin(std::uint64_t computerBytes) { return std::min(computerBytes / 10, kLargestMemoryMargin); }

MemoryFigures GetMemoryFigures() { return MemorySampler::Get().Figures(); }

double MemoryRoomForWork(std::uint64_t computerBytes, double spareBytes)
{
    if (!(spareBytes > 0.0))
        return 0.0;
    return std::max(spareBytes - double(MemoryMargin(computerBytes)), spareBytes / 2.0);
}

double GetMemoryForNewWork()
{
    const MemoryFigures figures = GetMemoryFigures();
    if (figures.computer == 0)
        return std::numeric_limits<double>::infinity();
    return MemoryRoomForWork(figures.computer, double(figures.spareForNewWork));
}

std::uint64_t GetWorkerMemoryLimit() { return GetAvailableMemoryBytes(); }

void AdmitMemory(double bytes) { MemorySampler::Get().Admit(bytes); }

MemoryFigures AddMemoryListener(MemoryListener& listener) { return MemorySampler::Get().Add(listener); }

void RemoveMemoryListener(MemoryListener& listener) { MemorySampler::Get().Remove(listener); }

void SampleMemoryNow() { MemorySampler::Get().SampleNow(); }

std::uint64_t GetMemoryWatcherSamples() { return MemorySampler::Get().WatcherSamples(); }

ScopedMemoryFiles::ScopedMemoryFiles(MemoryFileReader read)
    : read_(std::move(read)), previous_(MemorySampler::Get().SwapReader(&read_))
{
}

ScopedMemoryFiles::~ScopedMemoryFiles() { MemorySampler::Get().SwapReader(previous_); }

std::uint64_t GetAvailableMemoryBytes()
{
    const double room = GetMemoryForNewWork();
    if (std::isinf(room))
        return 0;
    // 0 means unknown to the callers: a computer past its margin has a byte.
    return room < 1.0 ? 1 : static_cast<std::uint64_t>(room);
}

ScopedComputerMemory::ScopedComputerMemory(std::uint64_t bytes)
{
    MemorySampler& sampler = MemorySampler::Get();
    const std::uint64_t resident = sampler.ResidentNow();
    sampler.Play([&](MemorySampler::PlayState& play) {
        previous_ = play.computer;
        previousStart_ = play.start;
        play.computer = bytes;
        play.start = resident;
    });
}

ScopedComputerMemory::~ScopedComputerMemory()
{
    MemorySampler::Get().Play([&](MemorySampler::PlayState& play) {
        play.computer = previous_;
        play.start = previousStart_;
    });
}

ScopedProcessMemory::ScopedProcessMemory(std::uint64_t bytes)
{
    MemorySampler& sampler = MemorySampler::Get();
    const std::uint64_t resident = sampler.ResidentNow();
    sampler.Play([&](MemorySampler::PlayState& play) {
        previous_ = play.process;
        wasPlayed_ = play.processPlayed;
        previousStart_ = play.start;
        play.process = bytes;
        play.processPlayed = true;
        play.start = resident;
    });
}

ScopedProcessMemory::~ScopedProcessMemory()
{
    MemorySampler::Get().Play([&](MemorySampler::PlayState& play) {
        play.process = previous_;
        play.processPlayed = wasPlayed_;
        play.start = previousStart_;
    });
}

} // namespace bv
