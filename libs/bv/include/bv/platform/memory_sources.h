#pragma once
// What the system says of its memory, read from the files it keeps them in:
// the memory available to programs, the installed memory, the limit and use
// of the control group the program runs in, and the program's resident set.
// The readers take a file reader, so that a test can play another program's
// holding or count the reads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// Reads at most `capacity` bytes of the file at `path` into `into`; returns
// how many it read, 0 when the file could not be read.
using MemoryFileReader = std::function<std::size_t(const char* path, char* into, std::size_t capacity)>;

// The system's files read through open/read into the caller's buffer: no
// allocation, for this runs when memory is short.
std::size_t ReadSystemMemoryFile(const char* path, char* into, std::size_t capacity);

// The value of a "Key: 123 kB" (meminfo) or "key 123" (memory.stat) line, in
// bytes for a value in kB; 0 when the key is absent or its value unreadable.
std::uint64_t MemoryFileField(std::string_view text, std::string_view key);

// A control group's memory limit file: a number of bytes, or "max" (version
// 2) or a huge page-rounded number (version 1) for none; 0 when there is none
// or the text is not a number.
std::uint64_t ParseControlGroupLimit(std::string_view text);

// The resident pages of a "size resident shared ..." statm text, in bytes.
std::uint64_t ParseStatmResident(std::string_view text, std::uint64_t pageBytes);

// A folder of the memory controller of this program's control group, and the
// files of its version (2, unified, or 1) named once: a sample allocates
// nothing.
struct ControlGroupFolder {
    std::string path;
    bool unified = false;
    std::string limitFile, usageFile, statFile;
};

ControlGroupFolder ControlGroupAt(std::string path, bool unified);

// The folders of the memory controller named in /proc/self/cgroup's text,
// the program's own first and then each parent up to the hierarchy's root:
// a limit set on a parent (a desktop session's slice) bounds the program as
// much as its own.
std::vector<ControlGroupFolder> ControlGroupMemoryFolders(std::string_view procSelfCgroup);

struct ComputerMemory {
    // The installed memory, or the smallest control group limit; 0 unknown.
    std::uint64_t total = 0;
    // What programs may still take: MemAvailable, or a group's limit less
    // what the group holds (its file cache aside, active and inactive, which
    // the system gives back) when that is smaller.
    std::uint64_t available = 0;
};

ComputerMemory ReadComputerMemory(const MemoryFileReader& read, const std::vector<ControlGroupFolder>& groups);

} // namespace bv
