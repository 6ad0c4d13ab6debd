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

// Whether this computer holds that many bytes (with its memory unknown,
// anything short of what no computer holds).
bool HoldsMemory(double bytes);

// Throws bv::Exception "{subject} needs about 21 GB{ purpose}; this computer has 16 GB."
// when bytes is more than the computer's memory (or not a number). With the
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
};

} // namespace bv
