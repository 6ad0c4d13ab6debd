#pragma once
// Whether this computer can hold what a computation or a reader needs, and how
// to tell the user when it cannot. Large work estimates its bytes before it
// starts and asks here; nothing else decides that a job is too large.
#include <cstdint>
#include <string>
#include <string_view>

namespace bv {

// The memory one computation here may count on, in bytes: the installed memory,
// or the limit of the control group the program runs in when that is smaller.
// 0 when unknown.
std::uint64_t GetComputerMemoryBytes();

// "850 MB", "3.2 GB", "21 GB": a size as a person reads it.
std::string FormatMemorySize(double bytes);

// What the program already holds of the computer's memory, in bytes: its
// resident memory now (moves still being freed aside included, as long as
// they are). A played computer (ScopedComputerMemory) is a fresh one, on which
// the program holds nothing unless ScopedProcessMemory plays a figure too: an
// estimate tested on a played computer must not depend on what the test
// program happens to hold.
std::uint64_t GetProcessMemoryBytes();

// Whether this computer holds that many bytes beside what the program already
// holds (with its memory unknown, anything short of what no computer holds).
bool HoldsMemory(double bytes);

// Throws bv::Exception "{subject} needs about 21 GB{ purpose}; this computer
// has 16 GB, of which the program already holds 3.2 GB." when bytes is more
// than the computer's memory less what the program holds (or not a number);
// the last clause is left out while the program holds nothing. With the
// memory unknown, only what no computer holds is refused.
void RequireMemory(double bytes, std::string_view subject, std::string_view purpose = {});

// Makes GetComputerMemoryBytes report the given amount while it lives, so a test
// can play a smaller or larger computer.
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

// What the memory watch weighs against the computer: the resident memory on
// the real computer; while a computer or a process is played, what
// GetProcessMemoryBytes reports plus what the program took since the play
// began.
std::uint64_t GetResidentMemoryOnThisComputer();

} // namespace bv
