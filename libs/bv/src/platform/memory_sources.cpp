/*
 * Works out how much memory the process can count on, in bytes, from the kernel's text files: the
 * machine's own figures first, then tightened by the limit of each control group.
 * ControlGroupMemoryFolders turns the process's group list into folders, and ReadComputerMemory
 * goes through them with a reader function it is given, so the arithmetic does not depend on where
 * the text comes from. The parsers share one convention: 0 stands for unknown, unreadable or
 * unlimited.
 */
#include "bv/platform/memory_sources.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace bv {

namespace {

// Big enough for meminfo and a group's memory.stat, small enough for a stack.
constexpr std::size_t kMemoryFileBytes = 8192;

// The result points into the caller's text and lives no longer than it does.
std::string_view TrimmedSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// A whole number and nothing else but spaces; false otherwise.
bool WholeNumber(std::string_view text, std::uint64_t& value)
{
    text = TrimmedSpaces(text);
    // Parsing stops at the first character that is no digit, so "12x" yields 12 with end short of
    // the text, and the end test refuses it. value may thus be written even when the answer is
    // false. A number past 64 bits comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::uint64_t ReadLimitFile(const MemoryFileReader& read, const std::string& path)
{
    char text[64];
    const std::size_t n = read(path.c_str(), text, sizeof text);
    return n == 0 ? 0 : ParseControlGroupLimit(std::string_view(text, n));
}

// known tells a group that really uses 0 bytes from a file that could not be read.
std::uint64_t ReadNumberFile(const MemoryFileReader& read, const std::string& path, bool& known)
{
    char text[64];
    const std::size_t n = read(path.c_str(), text, sizeof text);
    std::uint64_t value = 0;
    known = n > 0 && WholeNumber(std::string_view(text, n), value);
    return value;
}

} // namespace

// Returns the count of bytes read and adds no terminating zero. A longer file is cut at capacity,
// and an error midway keeps what has arrived so far.
std::size_t ReadSystemMemoryFile(const char* path, char* into, std::size_t capacity)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t got = 0;
    // One read may deliver less than was asked for, so it goes on until the end or a full buffer.
    while (got < capacity) {
        const ssize_t n = ::read(fd, into + got, capacity - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got;
}

// Gives the value of the first line that starts with the whole key, in bytes. "MemTotal:  2048 kB"
// loses key, colon and unit and gives 2048 * 1024 = 2097152; a line without the unit is taken as
// it stands.
std::uint64_t MemoryFileField(std::string_view text, std::string_view key)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        // "MemAvailable:" is followed by its colon; "inactive_file" by a space.
        if (!line.empty() && line.front() == ':')
            line.remove_prefix(1);
        // Without a blank here the key was only the start of a longer name: "Active" must not
        // match "Active(anon):".
        if (line.empty() || (line.front() != ' ' && line.front() != '\t'))
            continue;
        line = TrimmedSpaces(line);
        const bool kilobytes = line.size() > 3 && line.substr(line.size() - 3) == " kB";
        if (kilobytes)
            line.remove_suffix(3);
        std::uint64_t value = 0;
        if (!WholeNumber(line, value))
            return 0;
        return kilobytes ? value * 1024u : value;
    }
    return 0;
}

// The word "max", version 2's way to write "no limit", is not a whole number and so gives 0 too.
std::uint64_t ParseControlGroupLimit(std::string_view text)
{
    std::uint64_t value = 0;
    // Version 1 writes "no limit" as the largest page-rounded number.
    if (!WholeNumber(text, value) || value >= (std::uint64_t{1} << 60))
        return 0;
    return value;
}

// Takes the second field: "500 120 30" with pages of 4096 bytes gives 120 * 4096 = 491520.
std::uint64_t ParseStatmResident(std::string_view text, std::uint64_t pageBytes)
{
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return 0;
    text.remove_prefix(space + 1);
    std::uint64_t pages = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), pages).ec != std::errc())
        return 0;
    return pages * pageBytes;
}

ControlGroupFolder ControlGroupAt(std::string path, bool unified)
{
    ControlGroupFolder folder;
    folder.limitFile = path + (unified ? "/memory.max" : "/memory.limit_in_bytes");
    folder.usageFile = path + (unified ? "/memory.current" : "/memory.usage_in_bytes");
    folder.statFile = path + "/memory.stat";
    // Moved only now, since the three file names above are built from it.
    folder.path = std::move(path);
    folder.unified = unified;
    return folder;
}

// Lists the process's own group and then each parent up to the root, because a parent's limit
// binds its children as well. "0::/a/b" gives the folders for /a/b, /a and the root, in that
// order.
std::vector<ControlGroupFolder> ControlGroupMemoryFolders(std::string_view procSelfCgroup)
{
    std::vector<ControlGroupFolder> folders;
    std::size_t at = 0;
    while (at < procSelfCgroup.size()) {
        const std::size_t end = std::min(procSelfCgroup.find('\n', at), procSelfCgroup.size());
        const std::string_view line = procSelfCgroup.substr(at, end - at);
        at = end + 1;
        // hierarchy:controllers:path
        const auto first = line.find(':');
        const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string controllers(line.substr(first + 1, second - first - 1));
        std::string path(line.substr(second + 1));
        // The climb below ends at "/", so a path has to begin with one.
        if (path.empty() || path.front() != '/' || path.find("..") != std::string::npos)
            continue;
        const bool unified = controllers.empty();
        // The added commas make this a match of whole names: "cpu,memory" is searched as
        // ",cpu,memory,".
        if (!unified && ("," + controllers + ",").find(",memory,") == std::string::npos)
            continue;
        const std::string root = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        for (;;) {
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            folders.push_back(ControlGroupAt(path == "/" ? root : root + path, unified));
            if (path == "/")
                break;
            // Keeps at least the leading slash: "/a" becomes "/", which the next round lists
            // before it stops.
            path.erase(std::max<std::size_t>(path.rfind('/'), 1));
        }
    }
    return folders;
}

ComputerMemory ReadComputerMemory(const MemoryFileReader& read, const std::vector<ControlGroupFolder>& groups)
{
    ComputerMemory memory;
    {
        char text[kMemoryFileBytes];
        const std::string_view info(text, read("/proc/meminfo", text, sizeof text));
        memory.total = MemoryFileField(info, "MemTotal");
        memory.available = MemoryFileField(info, "MemAvailable");
    }
    for (const ControlGroupFolder& group : groups) {
        const std::uint64_t limit = ReadLimitFile(read, group.limitFile);
        if (limit == 0)
            continue;
        bool known = false;
        const std::uint64_t used = ReadNumberFile(read, group.usageFile, known);
        // The group's file cache, active and inactive alike, is given back
        // when programs ask for memory: only the rest (anonymous memory,
        // shared memory, the kernel's own) is held.
        char text[kMemoryFileBytes];
        const std::string_view stat(text, read(group.statFile.c_str(), text, sizeof text));
        const std::uint64_t cache =
            group.unified ? MemoryFileField(stat, "active_file") + MemoryFileField(stat, "inactive_file")
                          : MemoryFileField(stat, "total_active_file") + MemoryFileField(stat, "total_inactive_file");
        // The files are read one after another and may disagree, so min keeps the unsigned
        // subtraction from wrapping below 0. With a limit of 1000, 700 used and 200 of cache, 500
        // is held and 500 is room. Unknown usage counts as nothing held.
        const std::uint64_t held = known ? used - std::min(used, cache) : 0;
        const std::uint64_t room = limit - std::min(limit, held);
        memory.total = memory.total == 0 ? limit : std::min(memory.total, limit);
        // The system's own figure may be unknown (an old kernel): the group's stands.
        memory.available = memory.available == 0 ? room : std::min(memory.available, room);
    }
    return memory;
}

} // namespace bv
