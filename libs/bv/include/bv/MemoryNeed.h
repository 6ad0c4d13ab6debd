#pragma once
// Whether this computer can hold what a computation or a reader needs, and how
// to tell the user when it cannot. Large work estimates its bytes before it
// starts and asks here; nothing else decides that a job is too large.
#include <cstdint>
#include <string>
#include <string_view>

namespace bv {

// The computer's memory, in bytes: the installed memory, or the limit of the
// control group the program runs in when that is smaller. 0 when unknown. A
// load (MemoryPolicy.h).
std::uint64_t GetComputerMemoryBytes();

// "850 MB", "3.2 GB", "21 GB": a size as a person reads it.
std::string FormatMemorySize(double bytes);

// What the program already holds of the computer's memory, in bytes: its
// resident memory as last sampled (moves still being freed aside included,
// as long as they are). A played computer (ScopedComputerMemory) is a fresh one, on which
// the program holds nothing unless ScopedProcessMemory plays a figure too: an
// estimate tested on a played computer must not depend on what the test
// program happens to hold.
std::uint64_t GetProcessMemoryBytes();

// Whether this computer still has that many bytes for new work: the memory
// available to programs less what admitted work will still take and the
// margin (GetMemoryForNewWork; with the memory unknown, anything short of
// what no computer holds). A load, cheap enough for each item of a file.
bool HoldsMemory(double bytes);

// Throws bv::Exception when HoldsMemory does not hold the bytes (or they are
// not a number): "{subject} needs about 21 GB{ purpose}; this computer has
// 24 GB, of which 8.0 GB is available: other programs hold 16 GB and this
// program 7 MB." While other programs hold nothing (a played computer) the
// message ends "this computer has 16 GB, of which the program already holds
// 3.2 GB.", or "this computer has 16 GB." while the program holds nothing
// either. With the memory unknown, only what no computer holds is refused.
// Bytes it admits count as taken until the work grows into them
// (AdmitMemory).
void RequireMemory(double bytes, std::string_view subject, std::string_view purpose = {});

// Makes GetComputerMemoryBytes report the given amount while it lives, so a test
// can play a smaller or larger computer: one on which only this program runs,
// holding nothing at the start but what ScopedProcessMemory plays.
class ScopedComputerMemory {
public:
    explicit ScopedComputerMemory(std::uint64_t bytes);
    ~ScopedComputerMemory();
    ScopedComputerMemory(const ScopedComputerMemory&) = delete;
    ScopedComputerMemory& operator=(const ScopedComputerMemory&) = delete;

private:
    std::uint64_t previous_;
    std::uint64_t previousStart_;
};

// Makes GetProcessMemoryBytes report the given amount while it lives, so a
// test can play a program that already holds that much.
class ScopedProcessMemory {
public:
    explicit ScopedProcessMemory(std::uint64_t bytes);
    ~ScopedProcessMemory();
    ScopedProcessMemory(const ScopedProcessMemory&) = delete;
    ScopedProcessMemory& operator=(const ScopedProcessMemory&) = delete;

private:
    std::uint64_t previous_;
    bool wasPlayed_;
    std::uint64_t previousStart_;
};

// What the program holds for the memory messages: the resident memory (as
// last sampled) on the real computer; while a computer or a process is
// played, what GetProcessMemoryBytes reports plus what the program took since
// the play began.
std::uint64_t GetResidentMemoryOnThisComputer();

struct MemoryFigures;
// What other programs hold of the computer's memory in these figures: what it
// has less what is available and what this program holds; 0 below a megabyte.
double OtherProgramsHold(const MemoryFigures& figures);

} // namespace bv
