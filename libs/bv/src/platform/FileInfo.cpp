/*
 * Looks paths up with stat and gives modification times as unsigned 32-bit seconds; 0 stands for a
 * null path, a failed stat or a time out of range.
 */
#include "bv/platform/FileInfo.h"

#include <sys/stat.h>

#include <spdlog/spdlog.h>

#include "bv/str.h"

namespace {

// Seconds from the epoch of the stored times to 1970-01-01: 89 days.
constexpr std::int64_t kEpochOffset = 7689600;

}  // namespace

bool FileExists(const wchar_t* path)
{
    struct stat st {};
    return path && ::stat(WStringToString(path).c_str(), &st) == 0;
}

std::uint32_t GetFileModTime(const wchar_t* path)
{
    struct stat st {};
    if (!path || ::stat(WStringToString(path).c_str(), &st) != 0)
        return 0;
    const std::int64_t t = static_cast<std::int64_t>(st.st_mtim.tv_sec) + kEpochOffset;
    // A stored time of -7689600 becomes 0 and still passes; one second earlier is refused rather
    // than wrapped.
    if (t < 0 || t > 0xFFFFFFFFLL) {
        spdlog::warn("GetFileModTime: the time of {} is out of range", WStringToString(path));
        return 0;
    }
    return static_cast<std::uint32_t>(t);
}

std::uint32_t GetFileModTime(std::wstring path) { return GetFileModTime(path.c_str()); }
