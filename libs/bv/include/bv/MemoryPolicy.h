#pragma once
// The one figure every memory decision of the program is made on: the memory
// this computer still has for the program's work. It is the memory available
// to programs (MemAvailable, or the program's control group's limit less what
// the group holds, when that is smaller), less what work admitted before will
// still take. Other programs count as they hold memory, and so do this one
// and its worker program.
//
// One watcher samples it many times a second while a memory watch is on and
// keeps it, so that a check per item costs a load; while none is on it
// sleeps, and a check finding the figure older than a quarter of a second
// samples it once itself. Admission (RequireMemory, HoldsMemory), the memory
// watch and the worker program's limit all weigh it against one margin.
#include <cstdint>
#include <functional>

#include "bv/platform/memory_sources.h"

namespace bv {

// The room left to the system and the desktop on a computer of that many
// bytes: a tenth of it, at most 2 GB. Between two samples every core may
// still fault in a few hundred megabytes.
std::uint64_t MemoryMargin(std::uint64_t computerBytes);

// A sample of the figures, each a load.
struct MemoryFigures {
    // GetComputerMemoryBytes: the installed memory or a smaller group limit;
    // 0 when unknown.
    std::uint64_t computer = 0;
    // What the computer still has for the program: the memory available to
    // programs less what admitted work will still take. Negative once the
    // admitted work is more than what is available.
    std::int64_t spare = 0;
    // The same for deciding whether to admit new work. On the real computer
    // the same figure; on a played one (ScopedComputerMemory) what was spare
    // when the play began, so that what a test program happens to take as it
    // runs (a sanitizer's shadow and quarantine among it) decides nothing.
    std::int64_t spareForNewWork = 0;
    // What the program holds (its resident memory; on a played computer the
    // played holding and what it took since the play began).
    std::uint64_t program = 0;
    // What the program holds as new work sees it: the same on the real
    // computer, the played holding alone on a played one.
    std::uint64_t programForNewWork = 0;
    // The memory available to programs as new work sees it, before what
    // admitted work will still take: what the computer has less what this
    // program and other programs hold.
    std::uint64_t available = 0;
};

MemoryFigures GetMemoryFigures();

// What work may take on a computer of that many bytes with that much spare:
// all of it but the margin, or, once less than twice the margin is spare,
// half of it. Saving the user's job must not be refused only because the
// model and toolpaths already fill the computer; the work is still stopped
// before it takes the rest. 0 when nothing is spare.
double MemoryRoomForWork(std::uint64_t computerBytes, double spareBytes);

// What new work may take now: MemoryRoomForWork of spareForNewWork;
// +infinity when the computer's memory is unknown. A worker program started
// now may grow by this much (GetAvailableMemoryBytes gives it as a count);
// what it takes shows in the available memory, so nothing of it is added to
// the program's own figures.
double GetMemoryForNewWork();

// The limit of a worker program started now, with what the program gathers
// from it: GetMemoryForNewWork in bytes, 0 (no limit) when the computer's
// memory is unknown. However little is left, the worker gets some room, so
// that it is started and then ended by its limit, which names memory.
std::uint64_t GetWorkerMemoryLimit();

// Counts `bytes` as taken by work just admitted until the program has grown by
// them or the watched work ends (while no memory watch is on, admissions are
// only checks: nothing bounds their work). An admission from a thread
// replaces the thread's one before: a step's estimate covers it.
void AdmitMemory(double bytes);

// Told each sample while it is added. It runs on the watcher's thread with
// the watcher's lock held: it may not ask for a sample.
class MemoryListener {
public:
    virtual void Sampled(const MemoryFigures& figures) = 0;

protected:
    ~MemoryListener() = default;
};

// Takes a sample at once, adds the listener, and returns the sample.
MemoryFigures AddMemoryListener(MemoryListener& listener);
// Once it returns, the listener is not told again. Admissions end with the
// last listener.
void RemoveMemoryListener(MemoryListener& listener);

// Takes a sample at once and tells the listeners, as the watcher's own
// samples do: for a test that changed what the files say.
void SampleMemoryNow();

// How many samples the watcher has taken on its own: none while no memory
// watch is on.
std::uint64_t GetMemoryWatcherSamples();

// The watcher reads the system's files through `read` while this lives, and a
// sample is taken at once: a test may play another program's holding or count
// the reads.
class ScopedMemoryFiles {
public:
    explicit ScopedMemoryFiles(MemoryFileReader read);
    ~ScopedMemoryFiles();
    ScopedMemoryFiles(const ScopedMemoryFiles&) = delete;
    ScopedMemoryFiles& operator=(const ScopedMemoryFiles&) = delete;

private:
    MemoryFileReader read_;
    const MemoryFileReader* previous_;
};

} // namespace bv
